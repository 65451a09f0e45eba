// The sound lines of zigarden-sim, from the recorded audio calls.
#include "tools/sim/SoundLines.h"

namespace sim {

// The position in read_ outlasts the call: with read_ at 3 and five calls in the list, only
// indices 3 and 4 become lines and read_ ends at 5.
std::vector<std::string> SoundLines::take(const std::vector<stage::AudioCall>& calls) {
    std::vector<std::string> lines;
    for (; read_ < calls.size(); ++read_) addLines(calls[read_], lines);
    return lines;
}

// Leaves read_ alone, so a batch passed twice is reported twice. The effect and music state
// carries over, so a stop can name a sound from an earlier batch.
std::vector<std::string> SoundLines::takeBatch(const std::vector<stage::AudioCall>& calls) {
    std::vector<std::string> lines;
    for (const stage::AudioCall& call : calls) addLines(call, lines);
    return lines;
}

void SoundLines::addLines(const stage::AudioCall& call, std::vector<std::string>& lines) {
    using Kind = stage::AudioCall::Kind;
    switch (call.kind) {
        case Kind::PlayEffect:
            lines.push_back("sound: " + call.name);
            effects_[call.id] = call.name;
            break;
        case Kind::PlayMusic:
            lines.push_back("sound: " + call.name);
            // Music started over other music replaces its name with no stop line for the old one.
            music_ = call.name;
            musicState_ = Music::Playing;
            break;
        case Kind::StopEffect:
            if (auto it = effects_.find(call.id); it != effects_.end()) {
                lines.push_back("stop: " + it->second);
                // Erased only after the line is built, because the name lives in the map entry.
                effects_.erase(it);
            }
            break;
        case Kind::StopAllEffects:
            lines.emplace_back("stopall");
            effects_.clear();
            break;
        case Kind::PauseAllEffects:
            // The entries stay in effects_, so a paused effect can still be stopped by its id.
            lines.emplace_back("pauseall");
            break;
        case Kind::ResumeAllEffects:
            lines.emplace_back("resumeall");
            break;
        case Kind::UnloadEffect:
            lines.push_back("unload: " + call.name);
            // Several ids can share one name: if 4 and 7 both play it, both go under the single
            // unload line.
            std::erase_if(effects_, [&call](const auto& effect) { return effect.second == call.name; });
            break;
        case Kind::StopMusic:
            // Paused music counts as cut too.
            if (musicState_ != Music::Stopped) lines.push_back("stop: " + music_);
            musicState_ = Music::Stopped;
            break;
        case Kind::PauseMusic:
            if (musicState_ == Music::Playing) {
                lines.push_back("pause: " + music_);
                musicState_ = Music::Paused;
            }
            break;
        case Kind::ResumeMusic:
            if (musicState_ == Music::Paused) {
                lines.push_back("resume: " + music_);
                musicState_ = Music::Playing;
            }
            break;
        case Kind::SetMusicVolume:
        case Kind::PreloadEffect:
        case Kind::SetEffectsVolume:
            break;
    }
}

}  // namespace sim
