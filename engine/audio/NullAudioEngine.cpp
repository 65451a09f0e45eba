#include "engine/audio/NullAudioEngine.h"

namespace stage {

unsigned NullAudioEngine::doPlayEffect(const std::string&, bool, float, float, float) {
    if (++lastId_ == NO_EFFECT) ++lastId_;  // skip 0 when the counter wraps
    return lastId_;
}

}  // namespace stage
