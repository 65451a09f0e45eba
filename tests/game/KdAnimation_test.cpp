// The animation registry: animation XML files in, frame animations from the sprite-frame cache out.
#include "Classes/KdAnimation.h"

#include <gmock/gmock.h>

#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Strings.h"
#include "tests/game/GameTestSupport.h"

using ::testing::ElementsAre;
using stage::Animation;
using stage::AnimationCache;
using stage::RefPtr;
using stage::SpriteFrame;
using stage::SpriteFrameCache;

namespace {

// The entries cover one edge each. MENTOR_APPEAR stands twice with different path, delay and
// count, so any field read back tells which entry was kept. EMPTY has a count of 0, while NO_COUNT
// has no count attribute at all. The count of 11 takes the frame index to 10, which shows whether
// two-digit numbers are named correctly.
constexpr const char* kMentorXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<animations>
  <animation name="MENTOR_APPEAR" path="mentor/appear" path2="mentor/appear_b" delay="0.1" count="11" restore="1"/>
  <animation name="MENTOR_WAIT" path="mentor/wait" path2="" delay="0.2" count="4" restore="0"/>
  <animation name="MENTOR_APPEAR" path="mentor/other" path2="" delay="9" count="1" restore="0"/>
  <animation name="EMPTY" path="nothing/" path2="" delay="0.5" count="0" restore="0"/>
  <animation name="NO_COUNT" path="mentor/wait" path2="" delay="0.5" restore="0"/>
</animations>)";

// The root and element names differ from those in kMentorXml, yet the entries are expected to
// register, so the reader must go by attributes. MENTOR_WAIT clashes with the entry in kMentorXml,
// and MOUSE_RUN is new.
constexpr const char* kMouseXml = R"(<list>
  <a name="MENTOR_WAIT" path="mouse/wait" path2="" delay="1" count="1" restore="1"/>
  <a name="MOUSE_RUN" path="mouse/run" path2="x" delay="0.05" count="2" restore="0"/>
</list>)";

// Animations are compared by frame identity: addFrames() hands back the same objects it put into
// the cache, and framesOf() and raw() turn both sides into plain pointer lists. An equal picture
// in a different frame object would therefore not pass.
class KdAnimationTest : public gametest::GameTest {
protected:
    // Puts frames PREFIX0.png .. PREFIX(count-1).png into the sprite-frame cache, except `skip`.
    std::vector<RefPtr<SpriteFrame>> addFrames(const std::string& prefix, int count, int skip = -1) {
        std::vector<RefPtr<SpriteFrame>> added;
        for (int i = 0; i < count; ++i) {
            // The skipped index leaves no gap in the result. With count 4 and skip 2 the vector
            // holds frames 0, 1 and 3, which is exactly what an animation without the missing
            // frame should contain.
            if (i == skip) continue;
            // A 2 x 2 picture with four channels needs 2 * 2 * 4 = 16 bytes. Every frame gets a
            // texture of its own under its own key.
            RefPtr<stage::Texture2D> texture = stage::Texture2D::createWithImage(
                stage::Image::fromStraightRgba(2, 2, std::vector<uint8_t>(16, 255)), prefix + std::to_string(i));
            RefPtr<SpriteFrame> frame = SpriteFrame::createWithTexture(texture, stage::Rect(0, 0, 2, 2));
            // This name has to match the one getAnimation() looks up: the path, the plain decimal
            // index and ".png". "mentor/appear" with 10 gives "mentor/appear10.png", and "big/"
            // with 0 gives "big/0.png".
            SpriteFrameCache::getInstance().addSpriteFrame(frame, stage::formatString("%s%d.png", prefix.c_str(), i));
            // The returned references keep the frames alive when a test empties the sprite-frame
            // cache, so the pointers stay valid for comparing.
            added.push_back(frame);
        }
        return added;
    }

    // The pointers are borrowed from the animation, which has to outlive the list.
    std::vector<SpriteFrame*> framesOf(const Animation& animation) {
        std::vector<SpriteFrame*> frames;
        for (const auto& f : animation.getFrames()) frames.push_back(f.get());
        return frames;
    }
    std::vector<SpriteFrame*> raw(const std::vector<RefPtr<SpriteFrame>>& frames) {
        std::vector<SpriteFrame*> out;
        for (const auto& f : frames) out.push_back(f.get());
        return out;
    }
};

TEST_F(KdAnimationTest, NamesOfTheNumberedAnimations) {
    struct Case {
        int value;
        const char* name;
    };
    // The values tried from 2 to 21 have names of their own. Those below and above, negative ones
    // included, share DEFAULTANIMATION. The spelling matters, because a numbered request finds its
    // XML entry through this string.
    const Case cases[] = {
        {0, "DEFAULTANIMATION"}, {1, "DEFAULTANIMATION"},  {2, "MENTOR_APPEAR"},     {3, "MENTOR_DISAPPER"},
        {4, "MENTOR_WAIT"},      {5, "LONG_RUN"},          {6, "LONG_RUN2"},         {7, "LONG_WAKE"},
        {8, "PAOPAO"},           {9, "PLANT1"},            {14, "PLANT6"},           {15, "BOY_APPEAR"},
        {16, "BOY_HUG_LONG"},    {17, "BOY_HUG_LONG_RUN"}, {18, "MOUSE_RUN"},        {19, "MOUSE_WAIT"},
        {20, "MOUSE_MOVE"},      {21, "MOUSE_ALARM"},      {22, "DEFAULTANIMATION"}, {25, "DEFAULTANIMATION"},
        {-3, "DEFAULTANIMATION"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(KdAnimation::getAnimationName(static_cast<KdAnimationType>(c.value)), c.name) << c.value;
    }
}

TEST_F(KdAnimationTest, BuildsFromTheNumberedFramesOnceAndStoresItInTheCache) {
    writeResource("mentor/mentor_animation.xml", kMentorXml);
    // Eleven frames match count="11" of the first MENTOR_APPEAR entry. The ignored second entry
    // would ask for one frame under another path.
    std::vector<RefPtr<SpriteFrame>> frames = addFrames("mentor/appear", 11);
    KdAnimation* registry = KdAnimation::getInstance();
    registry->addAnimationData("mentor/mentor_animation.xml");

    RefPtr<Animation> built = registry->getAnimation(MENTOR_APPEAR);
    ASSERT_TRUE(built);
    EXPECT_EQ(framesOf(*built), raw(frames)) << "frames 0..10 in order, named without leading zeros";
    EXPECT_FLOAT_EQ(built->getDelayPerUnit(), 0.1f);
    EXPECT_TRUE(built->getRestoreOriginalFrame());
    EXPECT_EQ(built->getLoops(), 1u);
    // Comparing the references checks that the cache holds this very object and not a copy.
    EXPECT_EQ(AnimationCache::getInstance().getAnimation("MENTOR_APPEAR"), built);

    // The second request fetches the stored animation: frames that changed since do not matter.
    SpriteFrameCache::getInstance().removeSpriteFrames();
    // The sprite frames are gone by now, so a rebuild could not find them and would report each
    // one. Getting the same object back, with no getAnimation report in the log, shows that
    // nothing was built again.
    EXPECT_EQ(registry->getAnimation("MENTOR_APPEAR"), built);
    EXPECT_EQ(Game::getInstance()->getAnimation(MENTOR_APPEAR), built);
    EXPECT_EQ(Game::getInstance()->getAnimation("MENTOR_APPEAR"), built);
    EXPECT_FALSE(host().logContains("FUNCTION:getAnimation"));
}

TEST_F(KdAnimationTest, AMissingFrameIsReportedAndLeftOut) {
    writeResource("a.xml", kMentorXml);
    std::vector<RefPtr<SpriteFrame>> frames = addFrames("mentor/wait", 4, /*skip=*/2);
    KdAnimation::getInstance()->addAnimationData("a.xml");
    // Dropping the lines logged so far ties the report below to getAnimation(). Frames are looked
    // up when the animation is built, not when its entry is registered.
    host().takeNewLogLines();

    RefPtr<Animation> wait = KdAnimation::getInstance()->getAnimation(MENTOR_WAIT);
    ASSERT_TRUE(wait);
    EXPECT_EQ(framesOf(*wait), raw(frames)) << "frames 0, 1 and 3";
    EXPECT_FALSE(wait->getRestoreOriginalFrame());
    // One missing frame logs one pair of lines: the place of the failed check, then its condition.
    // The number in the text is part of the comparison.
    EXPECT_THAT(host().takeNewLogLines(), ElementsAre("FUNCTION:getAnimation LINE:69", "ERROR !frame"));
}

// BIG asks for the largest 32-bit int and is cut to 256, while MOST sits exactly on the limit and
// must pass unchanged. Without the cut, one damaged number would make the build loop run about two
// billion times.
TEST_F(KdAnimationTest, ADamagedCountIsCutToTheMostFramesAnAnimationHas) {
    writeResource("a.xml", R"(<a><e name="BIG" path="big/" path2="" delay="0.1" count="2147483647" restore="0"/>
<e name="MOST" path="most/" path2="" delay="0.1" count="256" restore="0"/></a>)");
    std::vector<RefPtr<SpriteFrame>> frames = addFrames("big/", 3);
    host().takeNewLogLines();
    KdAnimation::getInstance()->addAnimationData("a.xml");
    // The cut happens at registration and logs a single line, so a count equal to the limit is not
    // reported.
    EXPECT_THAT(host().takeNewLogLines(), ElementsAre("KdAnimation: BIG asks for 2147483647 frames; it plays at most 256"));
    ASSERT_NE(KdAnimation::getInstance()->findAnimationData("BIG"), nullptr);
    EXPECT_EQ(KdAnimation::getInstance()->findAnimationData("BIG")->count, KdAnimation::kMaxFrames);
    EXPECT_EQ(KdAnimation::getInstance()->findAnimationData("MOST")->count, 256);

    RefPtr<Animation> big = KdAnimation::getInstance()->getAnimation("BIG");
    ASSERT_TRUE(big);
    EXPECT_EQ(framesOf(*big), raw(frames));
    // 256 - 3 = 253 frames are missing, which makes 506 lines.
    EXPECT_EQ(host().takeNewLogLines().size(), 2u * (KdAnimation::kMaxFrames - 3)) << "two lines per missing frame";
}

TEST_F(KdAnimationTest, ACountOfZeroGivesAnEmptyAnimationThatIsStillStored) {
    writeResource("a.xml", kMentorXml);
    KdAnimation::getInstance()->addAnimationData("a.xml");
    // A count of 0 looks up no frame, so the result is an animation without frames. That differs
    // from an unregistered name, which gives null.
    RefPtr<Animation> empty = KdAnimation::getInstance()->getAnimation("EMPTY");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->getFrames().empty());
    EXPECT_EQ(AnimationCache::getInstance().getAnimation("EMPTY"), empty);
}

TEST_F(KdAnimationTest, TheFirstRegistrationOfANameWinsAcrossFiles) {
    writeResource("mentor.xml", kMentorXml);
    writeResource("mouse.xml", kMouseXml);
    KdAnimation* registry = KdAnimation::getInstance();
    registry->addAnimationData("mentor.xml");
    registry->addAnimationData("mouse.xml");

    struct Case {
        const char* name;
        const char* path;  // null: not registered
        float delay;
    };
    const Case cases[] = {
        {"MENTOR_APPEAR", "mentor/appear", 0.1f},  // its second entry in the same file is ignored
        {"MENTOR_WAIT", "mentor/wait", 0.2f},      // the later file's entry is ignored
        {"MOUSE_RUN", "mouse/run", 0.05f},
        {"NO_COUNT", nullptr, 0.0f},               // lacks "count": skipped
    };
    for (const Case& c : cases) {
        const KdAnimationData* data = registry->findAnimationData(c.name);
        if (!c.path) {
            EXPECT_EQ(data, nullptr) << c.name;
            // The checks below read through the pointer, so a case that expects null has to end
            // here.
            continue;
        }
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(data->path, c.path) << c.name;
        EXPECT_FLOAT_EQ(data->delay, c.delay) << c.name;
    }
    EXPECT_EQ(registry->findAnimationData("MENTOR_APPEAR")->path2, "mentor/appear_b");
    EXPECT_EQ(registry->findAnimationData("MENTOR_APPEAR")->count, 11);
}

TEST_F(KdAnimationTest, AnUnregisteredNameIsReportedAndGivesNull) {
    // Neither a file that is absent nor one that is not well-formed may stop the registry. Both
    // leave it without entries, and the requests below then fail in the ordinary way.
    writeResource("broken.xml", "<not closed");
    KdAnimation* registry = KdAnimation::getInstance();
    registry->addAnimationData("missing.xml");
    registry->addAnimationData("broken.xml");
    host().takeNewLogLines();

    EXPECT_FALSE(registry->getAnimation(MOUSE_ALARM));
    EXPECT_FALSE(registry->getAnimation(static_cast<KdAnimationType>(25)));
    // The cast selects the overload that takes a name, so this covers a null name and not a
    // number.
    EXPECT_FALSE(registry->getAnimation(static_cast<const char*>(nullptr)));
    EXPECT_THAT(newLinesWith(""), ElementsAre("FUNCTION:getAnimation LINE:51", "ERROR 1",  //
                                              "FUNCTION:getAnimation LINE:51", "ERROR 1",  //
                                              "FUNCTION:getAnimation LINE:51", "ERROR 1"));
}

TEST_F(KdAnimationTest, CleanForgetsTheEntriesAndRemovesOnlyTheirAnimations) {
    writeResource("mouse.xml", kMouseXml);
    addFrames("mouse/run", 2);
    // This animation goes straight into the shared cache without passing through the registry, so
    // clean() must leave it there.
    RefPtr<Animation> foreign = Animation::create();
    AnimationCache::getInstance().addAnimation(foreign, "loading/dengdai");

    KdAnimation* registry = KdAnimation::getInstance();
    registry->addAnimationData("mouse.xml");
    // The animation has to be built before clean(), or there would be nothing in the cache to
    // remove. Holding the reference also keeps the old object alive, so its address cannot be
    // reused and the comparison with the rebuilt one further down means something.
    RefPtr<Animation> run = registry->getAnimation(MOUSE_RUN);
    ASSERT_TRUE(run);

    registry->clean();
    EXPECT_FALSE(AnimationCache::getInstance().getAnimation("MOUSE_RUN"));
    EXPECT_EQ(AnimationCache::getInstance().getAnimation("loading/dengdai"), foreign);
    host().takeNewLogLines();
    // The sprite frames are still cached, so the null result comes from the missing entry alone.
    EXPECT_FALSE(registry->getAnimation(MOUSE_RUN));
    EXPECT_THAT(host().takeNewLogLines(), ElementsAre("FUNCTION:getAnimation LINE:51", "ERROR 1"));

    // Registered again, the name builds a fresh animation.
    registry->addAnimationData("mouse.xml");
    RefPtr<Animation> again = registry->getAnimation(MOUSE_RUN);
    ASSERT_TRUE(again);
    EXPECT_NE(again, run);
    // clean() left the sprite frames in their cache, so both are found again without another
    // addFrames().
    EXPECT_EQ(again->getFrames().size(), 2u);
}

}  // namespace
