// KdAnimation: the animation registry, which builds the episodes' frame animations by name.
//
// A scene registers its animation XML files while it initialises (addAnimationData); afterwards an
// animation is asked for by registry name or by KdAnimationType. The first request builds it from
// the sprite frames the loading scene has put into the sprite-frame cache (frame i of an entry is
// "<path><i>.png", no leading zeros) and stores it in the engine's animation cache under its name;
// later requests return that same animation. A frame missing from the cache is reported and left out,
// so a running animation never shows a frame that does not exist. clean(), called by the loading
// scene at every scene change, removes the registry's animations from the cache and forgets every
// entry.
// Not here: playing the animation (callers wrap it in an Animate action), loading the sprite sheets.
// Depends on: engine/assets (Animation, AnimationCache, SpriteFrameCache), GameXml (the registry file
// reader).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/assets/Animation.h"
#include "engine/base/Ref.h"

// One registry entry.
struct KdAnimationData {
    std::string name;    // also the key in the engine's animation cache
    std::string path;    // frame-name prefix
    std::string path2;   // a second prefix; kept with the entry, used by nothing
    float delay = 0.0f;  // seconds per frame
    int count = 0;       // frames 0 .. count-1
    int restore = 0;     // non-zero: the sprite gets its earlier frame back when the animation ends
};

// The animations the code asks for by number; each value names the entry of its enumerator. 1 and
// values from 22 up resolve to "DEFAULTANIMATION" as well.
enum KdAnimationType : int {
    DEFAULTANIMATION = 0,
    MENTOR_APPEAR = 2,
    MENTOR_DISAPPER = 3,
    MENTOR_WAIT = 4,
    LONG_RUN = 5,
    LONG_RUN2 = 6,
    LONG_WAKE = 7,
    PAOPAO = 8,
    PLANT1 = 9,
    PLANT2 = 10,
    PLANT3 = 11,
    PLANT4 = 12,
    PLANT5 = 13,
    PLANT6 = 14,
    BOY_APPEAR = 15,
    BOY_HUG_LONG = 16,
    BOY_HUG_LONG_RUN = 17,
    MOUSE_RUN = 18,
    MOUSE_WAIT = 19,
    MOUSE_MOVE = 20,
    MOUSE_ALARM = 21,
};

class KdAnimation {
public:
    // The most frames an entry may have (a damaged count is cut to this, with a log line): some ten
    // seconds of frames at the game's rates, far beyond any animation it plays.
    static constexpr int kMaxFrames = 256;

    // The registry, empty until a scene registers its files.
    static KdAnimation* getInstance();
    // Tests only: drops the registry (the engine's animation cache is left as it is).
    static void destroyInstance();

    // Reads an animation XML file and registers its entries; a name registered already, by this file
    // or an earlier one, keeps its first entry. A missing file or one without a root adds nothing.
    void addAnimationData(const char* file);

    // The registry name of a value (table above).
    static const char* getAnimationName(KdAnimationType value);

    // The animation of a registered name, built on the first request and then fetched from the
    // engine's animation cache; null (with the failed-check pair) for a name not registered. The
    // animation belongs to the cache: wrap it in an Animate action, do not keep it past clean().
    stage::RefPtr<stage::Animation> getAnimation(KdAnimationType value);
    stage::RefPtr<stage::Animation> getAnimation(const char* name);

    // Removes the registry's animations from the engine's cache, then every entry.
    void clean();

    // The registered entry of a name, or null.
    const KdAnimationData* findAnimationData(const std::string& name) const;

private:
    KdAnimation() = default;

    // Line labels of the failed checks ("FUNCTION:getAnimation LINE:<n>"): a name not registered, and
    // a frame missing from the sprite-frame cache.
    static constexpr int kUnknownNameLine = 51;
    static constexpr int kMissingFrameLine = 69;

    std::map<std::string, KdAnimationData, std::less<>> animations_;
    static std::unique_ptr<KdAnimation> instance_;
};
