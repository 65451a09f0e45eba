// BiHuaLayer: the four buttons' states, the whole sequence, stroke by stroke, refresh, and characters
// whose stroke boundaries do not fit their sequence. Driven by taps on the real buttons and time.
#include "Classes/BiHuaLayer.h"

#include "engine/assets/AnimationCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "tests/game/PageModeTestSupport.h"

namespace {

using pagemodetest::character;
using stage::Vec2;
using Strings = std::vector<std::string>;

// A snapshot of the four buttons, so that one EXPECT_EQ checks them together. The defaulted
// comparison goes field by field and the tables fill it by position: {false, true, true, false}
// means refresh off, all on, step on, next off. Reordering the fields would silently change what
// the tables expect.
struct Enables {
    bool refresh, all, step, next;
    bool operator==(const Enables&) const = default;
};
// GoogleTest finds this operator by argument lookup and prints a failed comparison with named
// flags instead of raw bytes. It has to stay in the same namespace as Enables.
std::ostream& operator<<(std::ostream& out, const Enables& e) {
    return out << "{refresh " << e.refresh << ", all " << e.all << ", step " << e.step << ", next " << e.next << "}";
}

class BiHuaLayerTest : public pagemodetest::PageModeTest {
protected:
    // init() takes the character after create() and runs before the layer is shown. Tests that
    // need odd boundaries change a copy of character() and pass it in.
    BiHuaLayer* open(const config_zi& zi = character()) {
        stage::RefPtr<BiHuaLayer> layer = BiHuaLayer::create();
        layer->init(zi);
        return show(layer);
    }
    static Enables enables(const BiHuaLayer* layer) {
        auto on = [layer](int tag) {
            // A tag without a menu item gives null and reads as disabled, so a missing button
            // looks the same here as one switched off.
            auto* item = dynamic_cast<stage::MenuItem*>(layer->getButtons()->getChildByTag(tag));
            return item && item->isEnabled();
        };
        // The order must match the fields of Enables.
        return {on(BiHuaLayer::kTagRefresh), on(BiHuaLayer::kTagAllStep), on(BiHuaLayer::kTagSubStep),
                on(BiHuaLayer::kTagNextStep)};
    }
    // Taps the button and runs the frame after the release, which shows what the press started.
    void press(BiHuaLayer* layer, int tag) {
        tapButton(layer->getButtons(), tag);
        frames(1);
    }
};

// The literal zeros in "deng00%d.png" are not padding, so 10 gives "deng0010.png". In "f%-3d|" the
// minus pads on the right to width 3, and "%%" comes out as a single percent sign.
TEST(AniFrameName, FillsTheFirstIntegerConversionAndKeepsEverythingElseAsWritten) {
    const struct {
        const char* pattern;
        int index;
        const char* name;
    } table[] = {
        {"page1_zi1_bihua%d.png", 19, "page1_zi1_bihua19.png"},
        {"deng00%d.png", 10, "deng0010.png"},
        {"f%03d.png", 7, "f007.png"},
        {"f%-3d|", 7, "f7  |"},
        {"f%i.png", -2, "f-2.png"},
        {"100%%_%d.png", 5, "100%_5.png"},
        {"still.png", 3, "still.png"},
        {"x%s%d.png", 2, "x%s2.png"},    // a string conversion is not handed to printf
        {"x%d_%d.png", 1, "x1_%d.png"},  // only the first is filled
        {"x%999d.png", 1, "x%999d.png"}, // a width past two digits is not a conversion
        {"x%", 1, "x%"},
    };
    for (const auto& row : table) EXPECT_EQ(aniFrameName(row.pattern, row.index), row.name) << row.pattern;
}

TEST_F(BiHuaLayerTest, OpensOnTheWholeCharacterWithTheButtonsInPlace) {
    BiHuaLayer* layer = open();
    EXPECT_EQ(layer->getContentSize(), stage::Size(500, 250));
    EXPECT_EQ(shown(layer->getZiSprite()), "bh9.png");
    EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(265, 115));
    EXPECT_EQ(layer->getPlayMode(), 0);
    EXPECT_EQ(layer->getCurrentStep(), 1);
    const struct {
        int tag;
        const char* picture;
        Vec2 at;
    } buttons[] = {{1002, "refresh_page4_1.png", {560, 230}},
                   {1003, "anniu4_page4_1.png", {488, 135}},
                   {1004, "anniu5_page4_1.png", {488, 70}},
                   {1005, "anniu6_page4_1.png", {488, 5}}};
    // The tags are written as numbers, so renumbering the layer's constants fails here even though
    // the other tests, which use the constants, would still pass.
    for (const auto& b : buttons) {
        auto* item = dynamic_cast<stage::MenuItemImage*>(layer->getButtons()->getChildByTag(b.tag));
        ASSERT_NE(item, nullptr) << b.tag;
        EXPECT_EQ(item->getPosition(), b.at) << b.tag;
        EXPECT_EQ(item->getNormalImage()->getResourceName(), b.picture) << b.tag;
    }
    EXPECT_EQ(enables(layer), (Enables{false, true, true, false}));
}

// The rows run in order on one layer. The STATE_DEMO row expects the buttons that STATE_START
// left, so it has to stay right after that row.
TEST_F(BiHuaLayerTest, EachStateSetsItsFourButtons) {
    BiHuaLayer* layer = open();
    const struct {
        StateType state;
        Enables expected;
    } table[] = {
        {STATE_SUBSTEP, {true, true, false, true}},
        {STATE_NORMAL, {true, true, true, false}},
        {STATE_START, {false, true, true, false}},
        {STATE_DEMO, {false, true, true, false}},  // not one of the player's states: nothing changes
    };
    for (const auto& row : table) {
        layer->setClickState(row.state);
        EXPECT_EQ(enables(layer), row.expected) << "state " << row.state;
    }
    // A disabled button does nothing when tapped: refresh is off at the start.
    effects();
    press(layer, BiHuaLayer::kTagRefresh);
    EXPECT_EQ(effects(), Strings{});
}

// Strokes lie between neighbouring boundaries, the end one excluded: 0, 3, 6, 10 give bh0 to bh2,
// bh3 to bh5 and bh6 to bh9. The cached animation is named after both boundaries, as in "3to6".
TEST_F(BiHuaLayerTest, StepByStepPlaysEachStrokeWithItsSoundThenDisablesNextStep) {
    BiHuaLayer* layer = open();
    const struct {
        int button;
        const char* sound;
        const char* firstFrame;
        const char* lastFrame;
        const char* cached;
        bool nextAfter;
    } presses[] = {{BiHuaLayer::kTagSubStep, "b0.mp3", "bh0.png", "bh2.png", "0to3", true},
                   {BiHuaLayer::kTagNextStep, "b1.mp3", "bh3.png", "bh5.png", "3to6", true},
                   {BiHuaLayer::kTagNextStep, "b2.mp3", "bh6.png", "bh9.png", "6to10", false}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.sound);
        // Reading the effects also empties the list, so the check after the press sees that press
        // alone.
        effects();
        press(layer, p.button);
        EXPECT_EQ(effects(), Strings{p.sound});
        EXPECT_EQ(shown(layer->getZiSprite()), p.firstFrame);
        EXPECT_NE(stage::AnimationCache::getInstance().getAnimation(p.cached), nullptr);
        // Checked while the stroke is still playing: next step goes off as the last stroke starts,
        // not when it ends.
        EXPECT_EQ(enables(layer).next, p.nextAfter);
        // Long enough for the longest stroke, four frames at about 0.1 s.
        wait(0.5);
        EXPECT_EQ(shown(layer->getZiSprite()), p.lastFrame) << "the stroke's last frame stays";
    }
    EXPECT_EQ(enables(layer), (Enables{true, true, true, false}));
    EXPECT_EQ(layer->getPlayMode(), 2);
    // The log counts strokes from 0, like the sound names.
    EXPECT_EQ(newLinesWith("SUBSTEPSOUND"), (Strings{"SUBSTEPSOUND 0", "SUBSTEPSOUND 1", "SUBSTEPSOUND 2"}));
    // Next step is disabled now: a tap on it plays nothing.
    press(layer, BiHuaLayer::kTagNextStep);
    EXPECT_EQ(effects(), Strings{});
}

TEST_F(BiHuaLayerTest, OneStrokeReturnsToNormalAtOnceSoNextStepIsNeverEnabled) {
    config_zi zi = character();
    zi.allstepnum = 2;
    // Two boundaries, 0 and 10, make a single stroke out of the whole ten-frame sequence, hence
    // the cached name "0to10".
    zi.step[1] = 10;
    BiHuaLayer* layer = open(zi);
    press(layer, BiHuaLayer::kTagSubStep);
    EXPECT_EQ(effects(), Strings{"b0.mp3"});
    EXPECT_FALSE(enables(layer).next);
    EXPECT_EQ(layer->getCurrentStep(), 0);
    wait(1.1);
    EXPECT_EQ(shown(layer->getZiSprite()), "bh9.png");
    EXPECT_NE(stage::AnimationCache::getInstance().getAnimation("0to10"), nullptr);
}

// Two strokes are played first, so the stroke position is past the start when the whole sequence
// is asked for.
TEST_F(BiHuaLayerTest, AllStepsMidWayPlaysTheWholeSequenceAndStepByStepStartsOver) {
    BiHuaLayer* layer = open();
    press(layer, BiHuaLayer::kTagSubStep);
    press(layer, BiHuaLayer::kTagNextStep);
    effects();
    press(layer, BiHuaLayer::kTagAllStep);
    EXPECT_EQ(effects(), Strings{"zi.mp3"});
    EXPECT_EQ(newLinesWith("ALLSTEPSOUND").size(), 1u);
    EXPECT_EQ(enables(layer), (Enables{true, true, true, false}));
    EXPECT_EQ(layer->getPlayMode(), 1);
    EXPECT_EQ(shown(layer->getZiSprite()), "bh0.png");
    // At about 0.1 s a frame, 0.45 s falls inside the fifth frame, bh4. The next wait passes 1.0
    // s, where the ten frames end.
    wait(0.45);
    EXPECT_EQ(shown(layer->getZiSprite()), "bh4.png");
    wait(0.6);
    EXPECT_EQ(shown(layer->getZiSprite()), "bh9.png");
    EXPECT_NE(stage::AnimationCache::getInstance().getAnimation("0to10"), nullptr);

    // b0.mp3 rather than b2.mp3 shows that playing the whole sequence reset the stroke position.
    press(layer, BiHuaLayer::kTagSubStep);
    EXPECT_EQ(effects(), Strings{"b0.mp3"});
    EXPECT_EQ(shown(layer->getZiSprite()), "bh0.png");
}

TEST_F(BiHuaLayerTest, RefreshInStepModeShowsTheWholeCharacterAndKeepsTheStep) {
    BiHuaLayer* layer = open();
    press(layer, BiHuaLayer::kTagSubStep);
    // Refresh comes in the middle of the first stroke, which lasts about 0.3 s.
    wait(0.1);
    effects();
    press(layer, BiHuaLayer::kTagRefresh);
    EXPECT_EQ(effects(), Strings{"s1.wav"});
    EXPECT_EQ(shown(layer->getZiSprite()), "bh9.png");
    // A stroke action left running would replace the whole character with its own frames again.
    EXPECT_EQ(layer->getZiSprite()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(enables(layer), (Enables{true, true, true, false}));
    EXPECT_EQ(layer->getCurrentStep(), 1);
}

TEST_F(BiHuaLayerTest, BoundariesThatDoNotFitTheSequencePlayOnlyFramesThatExist) {
    // Fewer than two boundaries: there is no stroke to play.
    for (int boundaries : {0, 1}) {
        config_zi zi = character();
        // With n boundaries there are n - 1 strokes, so 0 and 1 both leave nothing to play. The
        // press still moves the buttons from the opening state to the normal one, which turns
        // refresh on.
        zi.allstepnum = boundaries;
        BiHuaLayer* layer = open(zi);
        effects();
        press(layer, BiHuaLayer::kTagSubStep);
        EXPECT_EQ(effects(), Strings{}) << boundaries;
        EXPECT_EQ(shown(layer->getZiSprite()), "bh9.png") << boundaries;
        EXPECT_EQ(enables(layer), (Enables{true, true, true, false})) << boundaries;
    }
    // A last boundary past the sequence: the stroke ends with the sequence's last frame.
    config_zi zi = character();
    zi.allstepnum = 2;
    // The sequence has ten frames, so a boundary of 40 reaches far past bh9.
    zi.step[1] = 40;
    BiHuaLayer* layer = open(zi);
    press(layer, BiHuaLayer::kTagSubStep);
    // Twice the time the ten existing frames need, so the stroke has ended when the picture is
    // checked.
    wait(2.0);
    EXPECT_EQ(shown(layer->getZiSprite()), "bh9.png");
}

}  // namespace
