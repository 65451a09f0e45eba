// BianXing: the glyph transformation (see the header).
#include "Classes/BianXing.h"

#include "Classes/PageModeParts.h"

#include "engine/actions/Actions.h"
#include "engine/assets/Animation.h"
#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace pagemode;

}  // namespace

stage::RefPtr<BianXing> BianXing::create() { return stage::createWithInit<BianXing>(); }

BianXing::~BianXing() = default;

bool BianXing::init() {
    if (!initWithColor(stage::Color4B(255, 0, 0, 0), kWidth, kHeight)) return false;
    setContentSize(stage::Size(kWidth, kHeight));

    buttons = addMenu(this, {button(kRefreshPictures, kRefreshPosition, kTagRefresh, [this](stage::Ref*) { restar(); }),
                             button("anniu7_page%d_%d.png", {488.0f, 135.0f}, kTagTransform,
                                    [this](stage::Ref*) { transform(); })});

    touchListener = stage::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](stage::Touch* touch, stage::Event* event) { return begint(touch, event); };
    touchListener->onTouchMoved = [this](stage::Touch* touch, stage::Event* event) { move(touch, event); };
    touchListener->onTouchEnded = [this](stage::Touch* touch, stage::Event* event) { end(touch, event); };
    touchListener->onTouchCancelled = [this](stage::Touch* touch, stage::Event* event) { cancle(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
    return true;
}

bool BianXing::init(const config_zi& zi) {
    config = zi;
    setZi(aniFrameName(config.ani[kOpeningSlot].ani_path, 0));
    begin();
    return true;
}

void BianXing::onExit() {
    LayerColor::onExit();
    if (touchListener) getEventDispatcher()->removeEventListener(touchListener.get());
    // Taken away in the middle of a drag (the page chose another mode): the loop must not outlive it.
    stopTouchVoice();
}

void BianXing::setZi(const std::string& frameName) {
    readyZiSprite(this, ziSprite, kZiZ)->setSpriteFrame(frameName);
}

stage::RefPtr<stage::Animation> BianXing::getAnimation(int slot) {
    if (slot < 0 || slot >= config_zi::kAnimationSlots) return nullptr;
    const config_ani& entry = config.ani[slot];
    stage::AnimationCache& cache = stage::AnimationCache::getInstance();
    if (stage::RefPtr<stage::Animation> cached = cache.getAnimation(entry.ani_path)) return cached;

    stage::log("BianXing: slot %d has %d frames", slot, entry.ani_num);
    std::vector<stage::RefPtr<stage::SpriteFrame>> frames;
    for (int i = 0; i < entry.ani_num; ++i) {
        const std::string name = aniFrameName(entry.ani_path, i);
        stage::log("%s", name.c_str());
        if (stage::RefPtr<stage::SpriteFrame> frame = stage::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
            frames.push_back(frame);
        } else {
            stage::log("BianXing: no sprite frame %s", name.c_str());
        }
    }
    const float delay = entry.ani_delay / kDelayUnit;
    stage::log("delay %f", delay);
    if (frames.empty()) return nullptr;
    stage::RefPtr<stage::Animation> animation = stage::Animation::create(std::move(frames), delay);
    // The pull stops in the middle; the character then shows again what it showed before.
    animation->setRestoreOriginalFrame(slot == kPullSlot);
    cache.addAnimation(animation, entry.ani_path);
    return animation;
}

void BianXing::playeSound(SoundType type) {
    if (type == TOUCHSOUND) {
        stopTouchVoice();
        touchVoice = playEffect(config.touch_voice, true);
    } else if (type == ZISOUND) {
        stage::log("ZISOUND");
        playEffect(config.end_voice);
    }
}

void BianXing::stopTouchVoice() {
    if (touchVoice == stage::AudioEngine::NO_EFFECT) return;
    stage::AudioEngine::getInstance()->stopEffect(touchVoice);
    touchVoice = stage::AudioEngine::NO_EFFECT;
}

// ---- what the character does -------------------------------------------------------------------

void BianXing::begin() {
    bxState = STATE_READY;
    ziSprite->stopAllActions();
    if (stage::RefPtr<stage::Animation> opening = getAnimation(kOpeningSlot)) ziSprite->runAction(stage::Animate::create(opening));
    playeSound(ZISOUND);
}

void BianXing::rest() {
    ziSprite->stopAllActions();
    ziSprite->setSpriteFrame(config.zi_end);
}

void BianXing::pull() {
    rest();
    if (stage::RefPtr<stage::Animation> pulling = getAnimation(kPullSlot)) {
        ziSprite->runAction(stage::RepeatForever::create(stage::Animate::create(pulling)));
    }
}

void BianXing::tap() {
    rest();
    if (stage::RefPtr<stage::Animation> pulling = getAnimation(kPullSlot)) ziSprite->runAction(stage::Animate::create(pulling));
}

void BianXing::callBack() {
    // Stopping every effect ends the looped touch voice.
    stage::AudioEngine::getInstance()->stopAllEffects();
    touchVoice = stage::AudioEngine::NO_EFFECT;
    playeSound(ZISOUND);
    rest();
    busy = false;
}

void BianXing::transform() {
    if (busy) return;
    // Pressed with a second finger while the first pulls the character: the pull and its looped
    // voice end here, since no glide back will stop them.
    stopTouchVoice();
    playeSound(ZISOUND);
    ziSprite->setPosition(kZiPosition);
    ziSprite->stopAllActions();
    if (stage::RefPtr<stage::Animation> change = getAnimation(kTransformSlot)) ziSprite->runAction(stage::Animate::create(change));
    bxState = STATE_TRANSFORMED;
    busy = false;
}

void BianXing::restar() {
    playEffect(kClickSound);
    if (busy) return;
    bxState = STATE_READY;
    rest();
}

// ---- touches ------------------------------------------------------------------------------------

bool BianXing::begint(stage::Touch* touch, stage::Event* /*event*/) {
    if (busy || bxState == STATE_TRANSFORMED) return false;
    bxState = STATE_PRESSED;
    return ziSprite->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
}

void BianXing::move(stage::Touch* touch, stage::Event* /*event*/) {
    if (bxState == STATE_TRANSFORMED) return;  // transformed under the finger: it stays in place
    if (bxState == STATE_PRESSED) {
        pull();
        playeSound(TOUCHSOUND);
    }
    bxState = STATE_DRAGGING;
    ziSprite->setPosition(convertToNodeSpace(touch->getLocation()));
}

void BianXing::end(stage::Touch* /*touch*/, stage::Event* /*event*/) {
    stage::log("BianXing::end");
    // A pull under way (its touch voice loops until the glide back) ends in the glide back even when
    // a second finger or refresh changed the state meanwhile; taken for a tap, it left the voice
    // looping and the character where the finger had been.
    const bool pulling = touchVoice != stage::AudioEngine::NO_EFFECT;
    if (busy) {
        // Already gliding back: that glide ends the pull.
    } else if (bxState == STATE_DRAGGING || pulling) {
        busy = true;
        ziSprite->runAction(stage::Sequence::create(stage::MoveTo::create(kGlideSeconds, kZiPosition),
                                                    stage::CallFunc::create([this] { callBack(); })));
    } else if (bxState == STATE_PRESSED) {
        tap();
    }
    // A touch that began before the transformation does not lift its lock when it ends.
    if (bxState != STATE_TRANSFORMED) bxState = STATE_RELEASED;
}

void BianXing::cancle(stage::Touch* touch, stage::Event* event) {
    // A touch the system takes away ends like a lifted finger: a drag glides back and its looped
    // voice stops, instead of looping until the next touch.
    end(touch, event);
}
