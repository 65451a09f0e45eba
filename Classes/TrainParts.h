// TrainParts: what the three train scenes (Cdongwu, Czashibei, Cbackhome) share.
//
// The train scenes are plain layers, not story episodes: they play every sound directly as an engine
// effect (pitch 1.0, pan 0, gain 1.0), build their pictures from sprite frames the loading scene put
// into the cache, and count the frames of the 1/60 s clock for their smoke puffs. These helpers make
// the sprites, the frame animations of the numbered frame names ("xiong_shuo000%d.png" with 10 gives
// "xiong_shuo00010.png"), the car bounce and the smoke puff, and handle the back key.
// Not here: any scene's own layout, state or timing.
// Depends on: engine/scene, engine/actions, engine/assets (sprite-frame cache), engine/audio, Game.
#pragma once

#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace train {

// The train's locomotive, wheels, boy, bear, go sign and smoke, named alike in all three scenes.
inline constexpr const char* kTrainFrame = "huoche_0001.png";
inline constexpr const char* kWheelsFrame = "gulou_0001.png";
inline constexpr const char* kWheelsFormat = "gulou_000%d.png";
inline constexpr const char* kBoyFrame = "xiaohai_1.png";
inline constexpr const char* kBoyFormat = "xiaohai_000%d.png";
inline constexpr const char* kBearFrame = "xiong_chu001.png";
inline constexpr const char* kBearOutFormat = "xiong_chu00%d.png";
inline constexpr const char* kBearTalkFormat = "xiong_shuo000%d.png";
inline constexpr const char* kBearInFormat = "xiong_ru00%d.png";
inline constexpr const char* kGoFrame = "go.png";
inline constexpr const char* kPuffFrame = "yan.png";
inline constexpr stage::Vec2 kBearHome{940.0f, 530.0f};
inline constexpr stage::Vec2 kBearTalkAt{940.0f, 470.0f};
inline constexpr stage::Vec2 kBoyInTrain{100.0f, 182.0f};
inline constexpr stage::Vec2 kWheelsInTrain{120.0f, 30.0f};
inline constexpr float kBearFrameSeconds = 0.13f;
inline constexpr float kBoyFrameSeconds = 0.2f;
inline constexpr float kWheelFrameSeconds = 0.05f;
inline constexpr float kBearJumpHeight = 100.0f;
inline constexpr float kPuffScale = 0.8f;
// The whistle repeats while it is on, every 2 s of the per-frame clock.
inline constexpr float kWhistleSeconds = 2.0f;
inline constexpr const char* kWhistle = "t2.WAV";
inline constexpr const char* kBounceSound = "t1.wav";
inline constexpr const char* kBearOutSound = "s9.wav";
inline constexpr const char* kBearInSound = "s10.mp3";
inline constexpr const char* kLeaveSound = "s1.wav";

// Plays `file` directly as an engine effect, once unless `loop`.
void playEffect(const std::string& file, bool loop = false);
void stopEffects();

// A sprite of the cached frame `frame` at `at`; an empty sprite (logged) when the frame is missing,
// so a scene never holds a null where it expects a picture.
stage::RefPtr<stage::Sprite> frameSprite(const std::string& frame, stage::Vec2 at);
// Adds frameSprite(frame, at) to `parent` at `z` and returns it (owned by `parent`).
stage::Sprite* addFrameSprite(stage::Node* parent, const std::string& frame, stage::Vec2 at, int z);

// Adds a sprite of the picture file `file` at `at` to `parent` at `z` and returns it; an empty sprite
// when the file cannot be loaded (logged by the engine), so the scene goes on without the picture.
stage::Sprite* addPicture(stage::Node* parent, const std::string& file, stage::Vec2 at, int z);

// A new scene holding a new layer L (L::create()); the scene stays empty when the layer fails.
template <class L>
stage::RefPtr<stage::Scene> sceneWith() {
    stage::RefPtr<stage::Scene> scene = stage::Scene::create();
    if (auto layer = L::create()) scene->addChild(layer);
    return scene;
}

// One run of the frames `format` first..last, `seconds` each (missing frames are left out).
stage::RefPtr<stage::Animate> frames(const char* format, int first, int last, float seconds);
// The same, repeated forever.
stage::RefPtr<stage::RepeatForever> framesForever(const char* format, int first, int last, float seconds);

// A car tapped: plays "t1.wav", squashes to (1.1, 0.9) in 0.3 s and back to (1, 1) in 0.3 s.
stage::RefPtr<stage::Sequence> huochescale();
// The departure: 3000 points to the right in 20 s (150 points per second).
stage::RefPtr<stage::MoveBy> moveby();
// A pulse forever: scale to `big` in 0.5 s (`half`), then to `small`.
stage::RefPtr<stage::RepeatForever> pulse(float big, float small, float half);

// A puff's drift: it rises by `rise`, scales by 2 and fades out in `seconds`, then removes itself with
// clean-up.
stage::RefPtr<stage::Sequence> puffDrift(float rise, float seconds);
// A puff of smoke "yan.png" at scale 0.8 added to `parent` at `at`, z `z`, running `drift`.
void addPuff(stage::Node* parent, stage::Vec2 at, int z, stage::RefPtr<stage::Sequence> drift);

// The back key of every train scene: any released key but the menu key returns to the main scene.
void backKey(int key);

}  // namespace train
