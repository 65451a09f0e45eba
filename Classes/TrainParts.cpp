// TrainParts: the train scenes' shared sprites, frame animations, actions, sounds and back key.
#include "Classes/TrainParts.h"

#include <utility>

#include "Classes/Game.h"
#include "Classes/MenuKey.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

namespace train {

// The caller gets no handle to the sound, so a looping effect started here is ended through
// stopEffects(), which silences all other effects too.
void playEffect(const std::string& file, bool loop) {
    stage::AudioEngine::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void stopEffects() { stage::AudioEngine::getInstance()->stopAllEffects(); }

stage::RefPtr<stage::Sprite> frameSprite(const std::string& frame, stage::Vec2 at) {
    stage::RefPtr<stage::Sprite> sprite = stage::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        stage::log("train: no sprite frame %s", frame.c_str());
        sprite = stage::Sprite::create();
    }
    sprite->setPosition(at);
    return sprite;
}

stage::Sprite* addFrameSprite(stage::Node* parent, const std::string& frame, stage::Vec2 at, int z) {
    stage::RefPtr<stage::Sprite> sprite = frameSprite(frame, at);
    // The raw pointer stays valid only while the parent keeps the child, because the local
    // reference ends with this function.
    stage::Sprite* raw = sprite.get();
    parent->addChild(sprite, z);
    return raw;
}

stage::Sprite* addPicture(stage::Node* parent, const std::string& file, stage::Vec2 at, int z) {
    stage::RefPtr<stage::Sprite> sprite = stage::Sprite::create(file);
    if (!sprite) sprite = stage::Sprite::create();
    sprite->setPosition(at);
    stage::Sprite* raw = sprite.get();
    parent->addChild(sprite, z);
    return raw;
}

stage::RefPtr<stage::Animate> frames(const char* format, int first, int last, float seconds) {
    stage::RefPtr<stage::Animation> animation = stage::Animation::create({}, seconds, 1);
    stage::SpriteFrameCache& cache = stage::SpriteFrameCache::getInstance();
    // Both ends are included, and first > last gives an animation without frames. A missing frame
    // shortens the run: four frames at 0.05 s with one missing last 0.15 s, not 0.2 s.
    for (int n = first; n <= last; ++n) {
        const std::string name = stage::formatString(format, n);
        stage::RefPtr<stage::SpriteFrame> frame = cache.getSpriteFrameByName(name);
        if (frame) {
            animation->addSpriteFrame(frame);
        } else {
            stage::log("train: no sprite frame %s", name.c_str());
        }
    }
    return stage::Animate::create(animation);
}

stage::RefPtr<stage::RepeatForever> framesForever(const char* format, int first, int last, float seconds) {
    return stage::RepeatForever::create(frames(format, first, last, seconds));
}

stage::RefPtr<stage::Sequence> huochescale() {
    // The sound starts when the action is built, not when it runs, so build a new one for each
    // tap.
    playEffect(kBounceSound);
    // ScaleTo sets absolute scales, so repeated taps do not add up, but a node with another
    // resting scale ends at 1.
    return stage::Sequence::create(stage::ScaleTo::create(0.3f, 1.1f, 0.9f), stage::ScaleTo::create(0.3f, 1.0f, 1.0f));
}

stage::RefPtr<stage::MoveBy> moveby() { return stage::MoveBy::create(20.0f, stage::Vec2{3000.0f, 0.0f}); }

stage::RefPtr<stage::RepeatForever> pulse(float big, float small, float half) {
    return stage::RepeatForever::create(
        stage::Sequence::create(stage::ScaleTo::create(half, big), stage::ScaleTo::create(half, small)));
}

stage::RefPtr<stage::Sequence> puffDrift(float rise, float seconds) {
    // The three effects run together and removal waits for them. ScaleBy multiplies the current
    // scale, so a puff at 0.8 ends at 1.6.
    return stage::Sequence::create(
        stage::Spawn::create(stage::MoveBy::create(seconds, stage::Vec2{0.0f, rise}), stage::ScaleBy::create(seconds, 2.0f),
                             stage::FadeOut::create(seconds)),
        stage::RemoveSelf::create(true));
}

void addPuff(stage::Node* parent, stage::Vec2 at, int z, stage::RefPtr<stage::Sequence> drift) {
    stage::Sprite* puff = addFrameSprite(parent, kPuffFrame, at, z);
    puff->setScale(kPuffScale);
    // The drift holds the state of one running puff, so each puff needs its own from puffDrift().
    puff->runAction(std::move(drift));
}

void backKey(int key) {
    if (key == MENU_KEY) return;
    Game::getInstance()->loadingScene(SCENE_MAIN);
}

}  // namespace train
