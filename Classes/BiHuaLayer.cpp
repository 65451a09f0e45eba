// BiHuaLayer: the stroke-order player (see the header).
#include "Classes/BiHuaLayer.h"

#include "Classes/PageModeParts.h"

#include "engine/actions/Animate.h"
#include "engine/assets/Animation.h"
#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace pagemode;

// Plays a character's writing sequence, whole or stroke by stroke, from four menu buttons built
// out of one table. A button action sets which buttons are enabled, starts a sound and runs a
// frame range from getAnimation on the one character sprite. currentStep carries the position from
// one press to the next and selects both the stroke's sound and its frames. init() has to build
// the menu before init(zi) brings the character, because setting the button states reaches into
// that menu.
struct ButtonPlace {
    int tag;
    const char* pictures;
    stage::Vec2 position;
};
const ButtonPlace kButtons[] = {
    {BiHuaLayer::kTagRefresh, kRefreshPictures, kRefreshPosition},
    {BiHuaLayer::kTagAllStep, "anniu4_page%d_%d.png", {488.0f, 135.0f}},
    {BiHuaLayer::kTagSubStep, "anniu5_page%d_%d.png", {488.0f, 70.0f}},
    {BiHuaLayer::kTagNextStep, "anniu6_page%d_%d.png", {488.0f, 5.0f}},
};

}  // namespace

stage::RefPtr<BiHuaLayer> BiHuaLayer::create() { return stage::createWithInit<BiHuaLayer>(); }

BiHuaLayer::~BiHuaLayer() = default;

bool BiHuaLayer::init() {
    if (!initWithColor(stage::Color4B(255, 0, 0, 0), kWidth, kHeight)) return false;
    setContentSize(stage::Size(kWidth, kHeight));
    setAnchorPoint(stage::Vec2(0.5f, 0.5f));

    std::vector<stage::RefPtr<stage::MenuItem>> items;
    for (const ButtonPlace& place : kButtons) {
        items.push_back(button(place.pictures, place.position, place.tag, [this, tag = place.tag](stage::Ref*) {
            switch (tag) {
                case kTagRefresh: restart(); break;
                case kTagAllStep: allstep(); break;
                case kTagSubStep: substep(); break;
                case kTagNextStep: nextstep(); break;
                default: break;
            }
        }));
    }
    buttons = addMenu(this, std::move(items));
    return true;
}

bool BiHuaLayer::init(const config_zi& zi) {
    config = zi;
    setClickState(STATE_START);
    const config_ani& sequence = config.ani[kSequenceSlot];
    // Frame indexes start at 0, so a sequence of 24 frames shows frame 23, the finished character.
    setZi(frameName(sequence.ani_num - 1));
    return true;
}

std::string BiHuaLayer::frameName(int index) const { return aniFrameName(config.ani[kSequenceSlot].ani_path, index); }

void BiHuaLayer::setZi(const std::string& frameName) {
    readyZiSprite(this, ziSprite, kZiZ)->setSpriteFrame(frameName);
}

void BiHuaLayer::setClickState(bool refresh, bool all, bool step, bool next) {
    const std::pair<int, bool> enables[] = {
        {kTagRefresh, refresh}, {kTagAllStep, all}, {kTagSubStep, step}, {kTagNextStep, next}};
    for (const auto& [tag, on] : enables) {
        // A tag with no menu item behind it gives null here and is skipped.
        if (auto* item = dynamic_cast<stage::MenuItem*>(buttons->getChildByTag(tag))) item->setEnabled(on);
    }
}

// STATE_SUBSTEP alone enables next step, so nextstep is pressed only after substep has set
// currentStep.
void BiHuaLayer::setClickState(StateType state) {
    switch (state) {
        case STATE_START: setClickState(false, true, true, false); break;
        case STATE_SUBSTEP: setClickState(true, true, false, true); break;
        case STATE_NORMAL: setClickState(true, true, true, false); break;
        default: break;
    }
}

// The range is half open: 10 to 20 means frames 10 to 19. With ani_num 15 it is cut to 10 to 14,
// yet the cache name remains "10to20", built from the arguments as given.
stage::RefPtr<stage::Animation> BiHuaLayer::getAnimation(int from, int to) {
    const config_ani& sequence = config.ani[kSequenceSlot];
    // Only frames of the sequence: a range beyond it (a step past ani_num in the data) is cut to it.
    const int first = std::max(from, 0);
    const int last = std::min(to, sequence.ani_num);
    if (first >= last) {
        stage::log("BiHuaLayer: frames %d to %d hold no frame of the %d-frame sequence", from, to - 1, sequence.ani_num);
        return nullptr;
    }
    const std::string name = stage::formatString("%dto%d", from, to);
    stage::AnimationCache& cache = stage::AnimationCache::getInstance();
    if (stage::RefPtr<stage::Animation> cached = cache.getAnimation(name)) return cached;

    std::vector<stage::RefPtr<stage::SpriteFrame>> frames;
    for (int i = first; i < last; ++i) {
        const std::string frame = frameName(i);
        if (stage::RefPtr<stage::SpriteFrame> found = stage::SpriteFrameCache::getInstance().getSpriteFrameByName(frame)) {
            frames.push_back(found);
        } else {
            stage::log("BiHuaLayer: no sprite frame %s", frame.c_str());
        }
    }
    // Nothing is cached when no frame was found, so a later call looks them up again.
    if (frames.empty()) return nullptr;
    stage::RefPtr<stage::Animation> animation = stage::Animation::create(std::move(frames), sequence.ani_delay / kDelayUnit);
    cache.addAnimation(animation, name);
    return animation;
}

void BiHuaLayer::playeSound(SoundType type) {
    if (type == ALLSTEPSOUND) {
        stage::log("ALLSTEPSOUND");
        playEffect(config.end_voice);
    } else if (type == SUBSTEPSOUND) {
        // Both limits matter: stroke_count is what the character claims, kMaxStrokes bounds the
        // index whatever the data says.
        if (currentStep < 0 || currentStep >= std::min(config.stroke_count, config_zi::kMaxStrokes)) {
            stage::log("BiHuaLayer: stroke %d has no sound", currentStep);
            return;
        }
        const std::string& sound = config.strokes[currentStep].sound;
        stage::log("%s", sound.c_str());
        stage::log("SUBSTEPSOUND %d", currentStep);
        playEffect(sound);
    }
}

// A null animation still stops the running one, leaving the sprite on its current picture.
void BiHuaLayer::playOnce(stage::RefPtr<stage::Animation> animation) {
    if (!ziSprite) return;
    ziSprite->stopAllActions();
    if (animation) ziSprite->runAction(stage::Animate::create(std::move(animation)));
}

void BiHuaLayer::allstep() {
    stage::log("allstep");
    playeSound(ALLSTEPSOUND);
    // The buttons change as playback starts, not when it ends, so another press can cut the
    // animation short.
    setClickState(STATE_NORMAL);
    playMode = 1;
    playOnce(getAnimation(0, config.ani[kSequenceSlot].ani_num));
}

void BiHuaLayer::substep() {
    stage::log("substep");
    // Must come before nextstep, which switches to STATE_NORMAL when there is just one stroke; the
    // other way round, next step would stay enabled with nothing left to play.
    setClickState(STATE_SUBSTEP);
    playMode = 2;
    currentStep = 0;
    nextstep();
}

// allstepnum counts boundaries, one more than the strokes. With 4 boundaries 0, 8, 15, 24 the
// presses play frames 0 to 7, 8 to 14 and 15 to 23; the third raises currentStep to 3, which
// resets it to 0 and disables next step.
void BiHuaLayer::nextstep() {
    stage::log("nextstep");
    const int boundaries = std::min(config.allstepnum, config_zi::kMaxSteps);
    if (currentStep < 0 || currentStep + 1 >= boundaries) {
        // No stroke left between two boundaries (a character with fewer than two): nothing to play.
        currentStep = 0;
        setClickState(STATE_NORMAL);
        return;
    }
    // Played before currentStep moves on, since playeSound reads it to choose the stroke.
    playeSound(SUBSTEPSOUND);
    if (ziSprite) ziSprite->stopAllActions();
    stage::RefPtr<stage::Animation> animation = getAnimation(config.step[currentStep], config.step[currentStep + 1]);
    currentStep += 1;
    if (currentStep >= boundaries - 1) {
        currentStep = 0;
        setClickState(STATE_NORMAL);
    }
    playOnce(std::move(animation));
}

void BiHuaLayer::restart() {
    playEffect(kClickSound);
    setClickState(STATE_NORMAL);
    // Brings back the whole character in place of a half-drawn one. currentStep is left alone, as
    // substep sets it to 0 before the next run.
    setZi(frameName(config.ani[kSequenceSlot].ani_num - 1));
}
