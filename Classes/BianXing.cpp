// BianXing: the glyph transformation (see the header).
#include "Classes/BianXing.h"

#include "engine/actions/Actions.h"
#include "engine/assets/Animation.h"
#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr float kWidth = 500.0f;
constexpr float kHeight = 250.0f;
const stage::Vec2 kZiPosition{265.0f, 115.0f};
constexpr int kButtonPage = 4;  // the button pictures are always the fourth page's
constexpr const char* kClickSound = "s1.wav";
constexpr float kDelayUnit = 10.0f;  // frame delays are given in tenths of a second

stage::RefPtr<stage::MenuItemImage> button(const char* pattern, stage::Vec2 at, int tag, stage::MenuItem::Callback action) {
    auto picture = [pattern](int look) { return stage::formatString(pattern, kButtonPage, look); };
    stage::RefPtr<stage::MenuItemImage> item = stage::MenuItemImage::create(picture(1), picture(2), picture(3), std::move(action));
    item->setTag(tag);
    item->setPosition(at);
    return item;
}

stage::AudioEngine& audio() { return *stage::AudioEngine::getInstance(); }

}  // namespace

stage::RefPtr<BianXing> BianXing::create() { return stage::createWithInit<BianXing>(); }

BianXing::~BianXing() = default;

bool BianXing::init() {
    if (!initWithColor(stage::Color4B(255, 0, 0, 0), kWidth, kHeight)) return false;
    setContentSize(stage::Size(kWidth, kHeight));

    stage::RefPtr<stage::Menu> menu = stage::Menu::create(
        button("refresh_page%d_%d.png", {560.0f, 230.0f}, kTagRefresh, [this](stage::Ref*) { restar(); }),
        button("anniu7_page%d_%d.png", {488.0f, 135.0f}, kTagTransform, [this](stage::Ref*) { transform(); }));
    menu->setContentSize(getContentSize());
    menu->setPosition(stage::Vec2(0.0f, 0.0f));
    buttons = menu.get();
    addChild(menu);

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

void BianXing::onEnter() { LayerColor::onEnter(); }

void BianXing::onExit() {
    LayerColor::onExit();
    if (touchListener) getEventDispatcher()->removeEventListener(touchListener.get());
    // Taken away in the middle of a drag (the page chose another mode): the loop must not outlive it.
    stopTouchVoice();
}

void BianXing::setZi(const std::string& frameName) {
    if (!ziSprite) {
        stage::RefPtr<stage::Sprite> sprite = stage::Sprite::create();
        sprite->setPosition(kZiPosition);
        ziSprite = sprite.get();
        addChild(sprite, kZiZ);
    }
    ziSprite->stopAllActions();
    ziSprite->setSpriteFrame(frameName);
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
        touchVoice = audio().playEffect(config.touch_voice, true, 1.0f, 0.0f, 1.0f);
    } else if (type == ZISOUND) {
        stage::log("ZISOUND");
        audio().playEffect(config.end_voice, false, 1.0f, 0.0f, 1.0f);
    }
}

void BianXing::stopTouchVoice() {
    if (touchVoice == stage::AudioEngine::NO_EFFECT) return;
    audio().stopEffect(touchVoice);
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
    audio().stopAllEffects();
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
    audio().playEffect(kClickSound, false, 1.0f, 0.0f, 1.0f);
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
    if (bxState == STATE_PRESSED) {
        tap();
    } else if (bxState == STATE_DRAGGING) {
        busy = true;
        ziSprite->runAction(stage::Sequence::create(stage::MoveTo::create(kGlideSeconds, kZiPosition),
                                                    stage::CallFunc::create([this] { callBack(); })));
    }
    // A touch that began before the transformation does not lift its lock when it ends.
    if (bxState != STATE_TRANSFORMED) bxState = STATE_RELEASED;
}

void BianXing::cancle(stage::Touch* touch, stage::Event* event) {
    // A touch the system takes away ends like a lifted finger: a drag glides back and its looped
    // voice stops, instead of looping until the next touch.
    end(touch, event);
}
