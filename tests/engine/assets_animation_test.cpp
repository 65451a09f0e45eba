// Animation data and the AnimationCache: store, fetch, replace, remove, destroy.
#include <gtest/gtest.h>

#include "engine/assets/Animation.h"
#include "engine/base/Log.h"

using namespace stage;

namespace {

// Four bytes a pixel make 4 * 4 * 4 = 64, the length of the vector. With every byte 255 the
// picture is opaque white, which reads the same premultiplied or not.
RefPtr<Texture2D> tinyTexture() {
    return Texture2D::createWithImage(Image::fromPremultipliedRgba(4, 4, std::vector<uint8_t>(64, 255)), "t.png");
}

// The frames share one texture and differ only in the x of their 1 x 1 rects. The texture is 4
// pixels wide, so n = 4 (x from 0 to 3) is the largest count that stays inside it.
std::vector<RefPtr<SpriteFrame>> frames(int n) {
    RefPtr<Texture2D> texture = tinyTexture();
    std::vector<RefPtr<SpriteFrame>> out;
    for (int i = 0; i < n; ++i) out.push_back(SpriteFrame::createWithTexture(texture, Rect(float(i), 0, 1, 1)));
    return out;
}

// The cache is one shared instance, so it is dropped on both sides of a test: before, to shed what
// other code left in it, and after, to leave nothing for the next test.
class AnimationCacheTest : public ::testing::Test {
protected:
    void SetUp() override { AnimationCache::destroyInstance(); }
    void TearDown() override { AnimationCache::destroyInstance(); }
    AnimationCache& cache() { return AnimationCache::getInstance(); }
};

}  // namespace

TEST(Animation, HoldsFramesDelayLoopsAndTheRestoreFlag) {
    std::vector<RefPtr<SpriteFrame>> f = frames(4);
    RefPtr<Animation> a = Animation::create(f, 0.1f, 3);
    ASSERT_EQ(a->getFrames().size(), 4u);
    EXPECT_EQ(a->getFrames()[2], f[2]);
    EXPECT_FLOAT_EQ(a->getDelayPerUnit(), 0.1f);
    EXPECT_FLOAT_EQ(a->getDuration(), 0.4f) << "one loop: frames * delay";
    EXPECT_EQ(a->getLoops(), 3u);
    EXPECT_FALSE(a->getRestoreOriginalFrame());
    a->setRestoreOriginalFrame(true);
    EXPECT_TRUE(a->getRestoreOriginalFrame());

    // Built step by step, as the game's animation registry does; a missing frame is refused.
    RefPtr<Animation> b = Animation::create();
    EXPECT_EQ(b->getLoops(), 1u);
    EXPECT_FLOAT_EQ(b->getDuration(), 0.0f);
    b->addSpriteFrame(f[0]);
    // Capturing starts after the good frame went in, so a line found below comes from adding the
    // null one.
    ScopedLogCapture capture;
    b->addSpriteFrame(nullptr);
    EXPECT_TRUE(capture.contains("missing frame"));
    // The delay is set after the frame was added and still counts, and the refused frame does not:
    // 1 * 0.25 = 0.25, where two frames would give 0.5.
    b->setDelayPerUnit(0.25f);
    EXPECT_EQ(b->getFrames().size(), 1u);
    EXPECT_FLOAT_EQ(b->getDuration(), 0.25f);
}

TEST_F(AnimationCacheTest, StoresFetchesReplacesAndRemovesByName) {
    RefPtr<Animation> appear = Animation::create(frames(2), 0.1f);
    RefPtr<Animation> wait = Animation::create(frames(3), 0.2f);
    cache().addAnimation(appear, "MENTOR_APPEAR");
    cache().addAnimation(wait, "MENTOR_WAIT");
    EXPECT_EQ(cache().getAnimation("MENTOR_APPEAR"), appear);
    EXPECT_EQ(cache().getAnimation("MENTOR_WAIT"), wait);
    EXPECT_EQ(cache().getAnimation("mentor_appear"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(cache().getAnimation("NOPE"), nullptr);

    RefPtr<Animation> replacement = Animation::create(frames(1), 0.5f);
    cache().addAnimation(replacement, "MENTOR_APPEAR");
    EXPECT_EQ(cache().getAnimation("MENTOR_APPEAR"), replacement);
    // One reference is the local variable's own; a cache that still held the old entry would make
    // it 2.
    EXPECT_EQ(appear->getReferenceCount(), 1u) << "the replaced animation is released by the cache";

    cache().removeAnimation("MENTOR_APPEAR");
    EXPECT_EQ(cache().getAnimation("MENTOR_APPEAR"), nullptr);
    EXPECT_EQ(cache().getAnimation("MENTOR_WAIT"), wait);
    // Removing an unknown name must pass quietly.
    cache().removeAnimation("NOPE");

    cache().removeAllAnimations();
    EXPECT_EQ(cache().getAnimationCount(), 0u);
    EXPECT_EQ(wait->getFrames().size(), 3u) << "a held animation survives the cache";

    cache().addAnimation(wait, "W");
    // The next cache() call asks for the instance again and gets a new one, so no reference to the
    // destroyed cache is used.
    AnimationCache::destroyInstance();
    EXPECT_EQ(cache().getAnimation("W"), nullptr) << "a destroyed cache comes back empty";
    EXPECT_EQ(wait->getReferenceCount(), 1u);

    ScopedLogCapture capture;
    // A null animation is refused rather than stored under its name, and the log line names the
    // entry.
    cache().addAnimation(nullptr, "NULL");
    EXPECT_EQ(cache().getAnimationCount(), 0u);
    EXPECT_TRUE(capture.contains("NULL"));
}
