// Animation: the data of a frame animation (frames, time per frame, loops), and AnimationCache, the
// animations by name.
//
// Data only: the Animate action that plays an Animation on a sprite lives with the actions. One loop
// lasts frames * delayPerUnit seconds (getDuration()); getLoops() says how many loops one run plays.
// restoreOriginalFrame asks the player to put back the sprite's earlier frame when the run ends.
// An animation holds its frames (and so their textures).
// Main thread only. Depends on: SpriteFrame, engine/base.
#pragma once

#include "engine/assets/SpriteFrame.h"
#include "engine/base/Ref.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class Animation : public Ref {
public:
    static RefPtr<Animation> create(std::vector<RefPtr<SpriteFrame>> frames = {}, float delayPerUnit = 0.0f,
                                    unsigned loops = 1);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    void addSpriteFrame(RefPtr<SpriteFrame> frame);

    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    // Seconds of one loop: frame count * delay per frame.
    float getDuration() const { return static_cast<float>(frames_.size()) * delayPerUnit_; }

    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }

    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

private:
    Animation() = default;

    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0.0f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class AnimationCache {
public:
    static AnimationCache& getInstance();
    // Drops every animation and the instance; the next getInstance() starts empty.
    static void destroyInstance();

    // Stores the animation under `name`, replacing one stored there before.
    void addAnimation(RefPtr<Animation> animation, const std::string& name);
    // nullptr when nothing is stored under `name`.
    RefPtr<Animation> getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations();
    size_t getAnimationCount() const { return animations_.size(); }

private:
    AnimationCache() = default;

    std::map<std::string, RefPtr<Animation>, std::less<>> animations_;
    static std::unique_ptr<AnimationCache> instance_;
};

}  // namespace stage
