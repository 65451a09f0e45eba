// The lesson tables of the main scene: their description file (and one that asks for too many
// character cells), the slides and the buttons' bobbing, presses during a slide, the lock and "new"
// marks, and the lessons a cell opens with their tutorial side effects; a touched cell outside its
// table, or on a table that is not out, opens nothing.
#include "Classes/MainScene.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "Classes/TeachLayer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "tests/game/HubTestSupport.h"

using ::testing::ElementsAre;
using stage::Rect;

namespace {

// Rest positions of the two buttons in world points. A bobbing button is moved off them, and the
// tests also compare against them once it has stopped.
constexpr stage::Vec2 kShiZiButton{74, 89};
constexpr stage::Vec2 kStoryButton{944, 93};
// Left edge of the character board when it is out: it waits at x -644 and slides 765 points to the
// right, which gives 121.
constexpr float kShiZiOut = -644.0f + 765.0f;  // 121
// Left edge of the story board when it is out: it waits at x 1024 and slides 738 points to the
// left, which gives 286. The formula holds for the default five cells of 108 points; a test that
// changes count or width must work out its own value.
constexpr float kStoryOut = 1024.0f - 738.0f;  // (5 + 1) x 108 + 90

// Fixture for the table tests. Its helpers turn a cell index into a world point and press a button
// for the length of a whole slide, so a test can tap a cell straight after press(). The cell
// points hold only for the default cell sizes and only while the table is at rest in its out
// position.
class TablesTest : public hubtest::HubTest {
protected:
    // The tutorial is off by default, because its overlay stops taps outside the spot and would
    // swallow the button presses. The tutorial tests switch it on again themselves, before
    // showRoom().
    TablesTest() { game()->teach = false; }

    // The centre of cell `i` of a table that is out, in world points.
    stage::Vec2 shiZiCell(int i) { return {kShiZiOut + 20.0f + 140.0f * static_cast<float>(i) + 70.0f, 80.0f}; }
    // Board edge, plus the table's offset of 70 on the board, plus the cells before this one, plus
    // half a cell: cell 0 is centred at 286 + 70 + 54 = 410 and cell 4 at 842.
    stage::Vec2 storyCell(int i) { return {kStoryOut + 70.0f + 108.0f * static_cast<float>(i) + 54.0f, 80.0f}; }
    void tapAt(stage::Vec2 at) { host().tap(at.x, at.y); }
    // Presses a button and lets the slide finish.
    void press(stage::Vec2 button) {
        tapAt(button);
        // A slide lasts 0.5 s, and a press during it is ignored. The extra 0.05 s makes sure the
        // buttons are ready again when press() returns, so two calls in a row both count.
        host().advance(0.55);
    }
    // Counts one name instead of comparing the whole list, for tests where the newly opened scene
    // may play effects of its own. The cast gives the unsigned type the tests compare with 1u.
    size_t count(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
};

// Checks what is read from the default description. The type, 0 for characters and 1 for stories,
// is what later tells which table getCurrentTable() serves.
TEST_F(TablesTest, TheTablesComeFromTheDescriptionFile) {
    MainScene* room = showRoom();
    const TableData& shiZi = room->getShiZiTableData();
    const TableData& story = room->getStoryTableData();
    EXPECT_EQ(shiZi.type, 0);
    EXPECT_EQ(shiZi.count, 5);
    EXPECT_EQ(shiZi.cellWidth, 140.0f);
    EXPECT_EQ(shiZi.cellHeight, 116.0f);
    EXPECT_EQ(shiZi.name, "shizi_cell");
    EXPECT_EQ(story.type, 1);
    EXPECT_EQ(story.count, 5);
    EXPECT_EQ(story.cellWidth, 108.0f);
    EXPECT_EQ(story.cellHeight, 120.0f);
    EXPECT_EQ(story.name, "story_cell");
    EXPECT_EQ(room->getCurrentTable().count, 0) << "nothing is served before a button is pressed";
}

// The character table is cut to five cells, one for each lock and opened flag the game keeps, and
// the excess is logged. Without the cut, cells 5 and 6 would ask for flags of pages that do not
// exist.
TEST_F(TablesTest, ACharacterTableOfMoreThanFiveCellsShowsOneCellPerPage) {
    writeResource("main/main_scene.xml",
                  "<scene><resources resourceCount='0'/><tables>"
                  "<table count='7' height='116' width='140' name='shizi_cell'/>"
                  "<table count='5' height='120' width='108' name='story_cell'/></tables></scene>");
    // Pictures for cells 5 and 6 are supplied as well, so the count of 5 below cannot be the
    // result of missing pictures.
    for (int i = 5; i < 7; ++i) frame(stage::formatString("shizi_cell%d.png", i), 140, 116);
    MainScene* room = showRoom();
    EXPECT_EQ(room->getShiZiTableData().count, 5);
    EXPECT_FALSE(newLinesWith("the character table asks for 7 cells").empty());
    press(kShiZiButton);
    EXPECT_EQ(room->getShiZiTable()->getCellCount(), 5);
}

// Two kinds of damage end differently: a count that is too large is cut to five and the table
// stays usable, while a cell size that is not a finite number drops the table, leaving it with no
// cells.
TEST_F(TablesTest, ADamagedStoryTableCountOrSizeLeavesATableTheRoomCanShow) {
    struct Case {
        const char* label;
        const char* story;    // the story table's description
        int count;            // cells shown
        const char* logLine;  // what the room says about it
    };
    // 2147483647 is the largest int, so adding one cell for the slide's length would overflow if
    // the count were not cut first. The three size cases spell nan, inf and -inf, which can be
    // parsed as floats and yet are no usable size.
    const Case cases[] = {
        {"count 2147483647", "count='2147483647' height='120' width='108'", 5, "the story table asks for 2147483647 cells"},
        {"count 6", "count='6' height='120' width='108'", 5, "the story table asks for 6 cells"},
        {"width nan", "count='5' height='120' width='nan'", 0, "lacks the story table"},
        {"width inf", "count='5' height='120' width='inf'", 0, "lacks the story table"},
        {"height -inf", "count='5' height='-inf' width='108'", 0, "lacks the story table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeResource("main/main_scene.xml", std::string("<scene><resources resourceCount='0'/><tables>"
                                                         "<table count='5' height='116' width='140' name='shizi_cell'/>"
                                                         "<table ") +
                                                 c.story + " name='story_cell'/></tables></scene>");
        MainScene* room = showRoom();
        // Exactly one line per case: the last three cases share the same text, so this also relies
        // on newLinesWith() leaving out the lines of earlier rounds.
        EXPECT_EQ(newLinesWith(c.logLine).size(), 1u);
        EXPECT_EQ(room->getStoryTableData().count, c.count);
        press(kStoryButton);
        EXPECT_EQ(room->getStoryTable()->getCellCount(), c.count);
        // A drag far past the end and a tap anywhere touch no cell that is not there.
        host().touchDown(600, 80);
        host().advance(0.05);
        // -1e30 is still a finite float, so the table gets a real but absurd drag distance and has
        // to keep its offset and cell indices within range.
        host().touchMove(-1e30f, 80);
        host().advance(0.05);
        host().touchUp(-1e30f, 80);
        // Gives the released table time to settle before the tap. Nothing is asserted after the
        // drag: the check is that these calls run through, also for a table with no cells.
        host().advance(1.0);
        tapAt(storyCell(0));
        host().advance(0.1);
    }
}

TEST_F(TablesTest, ADescriptionWithoutTheTablesLeavesThemEmpty) {
    // The only table entry has a count but no name or size, so it can stand for neither table.
    // Both are reported, hence two log lines.
    writeResource("main/main_scene.xml", "<scene><resources resourceCount='0'/><tables><table count='5'/></tables></scene>");
    MainScene* room = showRoom();
    EXPECT_EQ(room->getShiZiTableData().count, 0);
    EXPECT_EQ(room->getStoryTableData().count, 0);
    EXPECT_EQ(newLinesWith("lacks the").size(), 2u);
    // Pressing the button of an empty table still builds a board and a table view; the view simply
    // has no cells.
    press(kStoryButton);
    EXPECT_EQ(room->getStoryTable()->getCellCount(), 0);
}

TEST_F(TablesTest, EachTableSlidesOutFromBehindItsButton) {
    MainScene* room = showRoom();
    // Reading the effects also empties the list. This call throws away what was played while the
    // room was being shown, so that the next reading holds the press alone.
    effectsPlayed();
    tapAt(kShiZiButton);
    EXPECT_THAT(effectsPlayed(), ElementsAre("s5.wav"));
    stage::Sprite* board = room->getShiZiTableNode();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getResourceName(), "shizi_table_bg.png");
    // With the anchor on the left edge, the board's x is its left side. The positions -644, 121,
    // 286 and 1024 in these tests are all left edges.
    EXPECT_EQ(board->getAnchorPoint(), stage::Vec2(0.0f, 0.5f));
    EXPECT_EQ(board->getPosition(), stage::Vec2(-644, 80));
    EXPECT_EQ(room->getShiZiTable()->getViewSize(), stage::Size(1024, 116));
    EXPECT_EQ(room->getShiZiTable()->getPosition(), stage::Vec2(20, 6));
    auto* clipper = dynamic_cast<stage::ClippingNode*>(board->getParent());
    ASSERT_NE(clipper, nullptr);
    EXPECT_EQ(clipper->getLocalZOrder(), MainScene::kTableZ);
    // Inverted, the clipper leaves out the board where the stencil lies, so the board seems to
    // come from behind the button. The stencil sits at this button's end of the screen, x 30, but
    // uses the picture of the other button; the story table does the same the other way round at x
    // 994.
    EXPECT_TRUE(clipper->isInverted());
    EXPECT_EQ(clipper->getAlphaThreshold(), 0.0f);
    EXPECT_EQ(clipper->getStencil()->getResourceName(), "button/button_story.png");
    EXPECT_EQ(clipper->getStencil()->getPosition(), stage::Vec2(30, 80));
    // The table counts as shown from the moment of the press, while the buttons become ready only
    // when the slide ends. Code that needs the board at rest must ask for both.
    EXPECT_TRUE(room->isShiZiTableShown());
    EXPECT_FALSE(room->areButtonsReady());
    // The two waits bracket the slide's length: not finished after 0.49 s, finished after 0.51 s.
    host().advance(0.49);
    EXPECT_FALSE(room->areButtonsReady());
    host().advance(0.02);
    EXPECT_TRUE(room->areButtonsReady());
    EXPECT_EQ(board->getPosition(), stage::Vec2(kShiZiOut, 80));

    press(kShiZiButton);  // and back
    // The same board node is read again after the way back, so the table is moved behind its
    // button and not destroyed.
    EXPECT_EQ(board->getPosition(), stage::Vec2(-644, 80));
    EXPECT_FALSE(room->isShiZiTableShown());

    press(kStoryButton);
    stage::Sprite* storyBoard = room->getStoryTableNode();
    ASSERT_NE(storyBoard, nullptr);
    EXPECT_EQ(storyBoard->getPosition(), stage::Vec2(kStoryOut, 80));
    EXPECT_EQ(room->getStoryTable()->getViewSize(), stage::Size(1024, 120));
    EXPECT_EQ(room->getStoryTable()->getPosition(), stage::Vec2(70, 3));
    auto* storyClipper = dynamic_cast<stage::ClippingNode*>(storyBoard->getParent());
    ASSERT_NE(storyClipper, nullptr);
    EXPECT_EQ(storyClipper->getStencil()->getResourceName(), "button/button_shizi.png");
    EXPECT_EQ(storyClipper->getStencil()->getPosition(), stage::Vec2(994, 80));
}

// The slide is (count + 1) x width + 90: 6 x 108 + 90 = 738, 6 x 150 + 90 = 990 and 4 x 100 + 90 =
// 490. The board then rests at 1024 less the slide, so at 286, 34 and 534.
TEST_F(TablesTest, TheStoryTableSlidesOneCellMoreThanItHoldsAndNinetyPoints) {
    struct Case {
        int count;
        float width;
        float slide;
    } cases[] = {{5, 108, 738}, {5, 150, 990}, {3, 100, 490}};
    for (const Case& c : cases) {
        // The outer elements are named r and t here instead of resources and tables, and the
        // expected slides can only come out if the two tables are read all the same.
        writeResource("main/main_scene.xml",
                      stage::formatString("<scene><r resourceCount='0'/><t>"
                                          "<table count='5' height='116' width='140' name='shizi_cell'/>"
                                          "<table count='%d' height='120' width='%g' name='story_cell'/></t></scene>",
                                          c.count, static_cast<double>(c.width)));
        MainScene* room = showRoom();
        press(kStoryButton);
        EXPECT_EQ(room->getStoryTableNode()->getPositionX(), 1024.0f - c.slide) << c.width;
        press(kStoryButton);
        // The way back has to cover the same distance as the way out. If it used a fixed length,
        // the boards with other cell sizes would not end at 1024 again.
        EXPECT_EQ(room->getStoryTableNode()->getPositionX(), 1024.0f) << c.width;
    }
}

// A press on the other button moves both boards at once: one goes in while the other comes out,
// and a single slide time covers both. The shown flags switch at the press, before either board
// has arrived.
TEST_F(TablesTest, TheOtherButtonSwapsTheTablesInOneSlide) {
    MainScene* room = showRoom();
    press(kShiZiButton);
    tapAt(kStoryButton);
    EXPECT_FALSE(room->isShiZiTableShown());
    EXPECT_TRUE(room->isStoryTableShown());
    host().advance(0.55);
    EXPECT_EQ(room->getShiZiTableNode()->getPosition(), stage::Vec2(-644, 80));
    EXPECT_EQ(room->getStoryTableNode()->getPosition(), stage::Vec2(kStoryOut, 80));
    EXPECT_TRUE(room->areButtonsReady());
    // The current table follows the button pressed last, so the cells are now served from the
    // story description.
    EXPECT_EQ(room->getCurrentTable().type, 1);

    press(kStoryButton);
    EXPECT_EQ(room->getStoryTableNode()->getPosition(), stage::Vec2(1024, 80));
    EXPECT_FALSE(room->isStoryTableShown());
    EXPECT_FALSE(room->isShiZiTableShown());
}

TEST_F(TablesTest, APressDuringASlideDoesNothing) {
    MainScene* room = showRoom();
    tapAt(kShiZiButton);
    host().advance(0.2);
    // Drops the sound of the first press, so that the empty list below speaks for the two presses
    // made in the middle of the slide.
    effectsPlayed();
    tapAt(kStoryButton);
    tapAt(kShiZiButton);
    EXPECT_TRUE(effectsPlayed().empty());
    // The story board is built on its first accepted press. That it does not exist proves that the
    // press was dropped and not kept for later.
    EXPECT_EQ(room->getStoryTableNode(), nullptr);
    // Together with the 0.2 s above this makes 0.55 s from the first press: the slide ends on
    // time, neither restarted nor turned back by the ignored presses.
    host().advance(0.35);
    EXPECT_TRUE(room->isShiZiTableShown());
    EXPECT_EQ(room->getShiZiTableNode()->getPosition(), stage::Vec2(kShiZiOut, 80));
}

TEST_F(TablesTest, ATouchBesideAnOpenTableSlidesItAway) {
    MainScene* room = showRoom();
    press(kShiZiButton);
    // x 500 lies within the third cell, which spans 421 to 561. Its page is locked in a new game,
    // so the tap opens nothing, and being on the board it does not close the table either.
    tapAt({500, 100});  // on the table's board
    EXPECT_TRUE(room->isShiZiTableShown());
    tapAt({700, 300});
    EXPECT_FALSE(room->isShiZiTableShown());
    host().advance(0.55);
    EXPECT_EQ(room->getShiZiTableNode()->getPosition(), stage::Vec2(-644, 80));
}

TEST_F(TablesTest, TheButtonsBobUntilTheirTableIsOut) {
    MainScene* room = showRoom();
    stage::MenuItem* shiZi = room->getShiZiButton();
    stage::MenuItem* story = room->getStoryButton();
    // The two readings lie 0.5 s apart and give the same height, 5 points above rest, once on the
    // way up and once on the way down. One frame is taken off the first wait to hit that moment.
    host().advance(0.25 - stage::HeadlessHost::kFrameSeconds);
    EXPECT_NEAR(shiZi->getPositionY(), 89.0f + 5.0f, 0.01f);
    EXPECT_NEAR(story->getPositionY(), 93.0f + 5.0f, 0.01f);
    host().advance(0.5);
    EXPECT_NEAR(shiZi->getPositionY(), 89.0f + 5.0f, 0.01f);  // on its way down again

    // Taps the button where it is now, 5 points above its rest position. The press must stop the
    // bobbing and put the button back exactly on its rest position, or it would stay off its place
    // while the table is out.
    tapAt(shiZi->getPosition());
    EXPECT_EQ(shiZi->getPosition(), kShiZiButton);
    EXPECT_EQ(shiZi->getNumberOfRunningActions(), 0u);
    // Only the pressed button stops; the story button goes on bobbing because its own table is not
    // out.
    EXPECT_GT(story->getNumberOfRunningActions(), 0u);
    host().advance(0.55);
    EXPECT_EQ(shiZi->getPosition(), kShiZiButton);
    press(kShiZiButton);  // the table goes back: the button bobs again
    EXPECT_GT(shiZi->getNumberOfRunningActions(), 0u);
}

// ---- cells -----------------------------------------------------------------------------------------

TEST_F(TablesTest, LockedPagesAreGreyWithALockAndUnopenedOnesSayNew) {
    // The five pages cover the combinations of locked and opened that matter: 0 and 3 are locked,
    // 1 and 4 are open and already visited, and 2 is open but not yet visited.
    game()->lock = {true, false, false, true, false};
    game()->in = {false, true, false, false, true};
    MainScene* room = showRoom();
    press(kShiZiButton);
    // Grey and the lock mark follow the lock flag. The new mark needs a page that is both unlocked
    // and unopened, so pages 0 and 3 do not get it although they were never opened; lock and new
    // mark never appear together.
    struct Cell {
        bool grey, lockMark, newMark;
    } expected[] = {{true, true, false}, {false, false, false}, {false, false, true}, {true, true, false}, {false, false, false}};
    for (int i = 0; i < 5; ++i) {
        stage::TableViewCell* cell = room->getShiZiTable()->cellAtIndex(i);
        ASSERT_NE(cell, nullptr) << i;
        stage::Node* picture = cell->getChildByTag(MainScene::kCellPictureTag);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getResourceName(), stage::formatString("shizi_cell%d.png", i));
        EXPECT_EQ(picture->getAnchorPoint(), stage::Vec2(0, 0));
        EXPECT_EQ(picture->getColor(), expected[i].grey ? stage::Color3B(175, 175, 175) : stage::Color3B::WHITE) << i;
        stage::Node* lock = cell->getChildByTag(MainScene::kLockTag);
        stage::Node* fresh = cell->getChildByTag(MainScene::kNewTag);
        EXPECT_EQ(lock != nullptr, expected[i].lockMark) << i;
        EXPECT_EQ(fresh != nullptr, expected[i].newMark) << i;
        if (lock) {
            EXPECT_EQ(lock->getResourceName(), "main_lock.png");
            EXPECT_EQ(lock->getPosition(), stage::Vec2(111, 67));
            EXPECT_EQ(lock->getLocalZOrder(), 1);
        }
        if (fresh) {
            EXPECT_EQ(fresh->getResourceName(), "main_tanhao.png");
            EXPECT_EQ(fresh->getPosition(), stage::Vec2(111, 67));
            EXPECT_EQ(fresh->getLocalZOrder(), 3);
        }
    }

    // Opened: the mark is gone the next time the cell is built (and the cell is built afresh once).
    game()->in[2] = true;
    game()->lock[3] = false;
    // A built cell keeps the marks it was built with, so changing the flags is not enough: the
    // cells concerned have to be updated before they are read again.
    room->getShiZiTable()->updateCellAtIndex(2);
    room->getShiZiTable()->updateCellAtIndex(3);
    stage::TableViewCell* opened = room->getShiZiTable()->cellAtIndex(2);
    EXPECT_EQ(opened->getChildByTag(MainScene::kNewTag), nullptr);
    // Exactly one picture means the update cleared the old content first. If it only added to the
    // cell, a second picture would lie over the first and the old mark would remain.
    EXPECT_EQ(std::count_if(opened->getChildren().begin(), opened->getChildren().end(),
                            [](const auto& c) { return c->getTag() == MainScene::kCellPictureTag; }),
              1);
    stage::TableViewCell* unlocked = room->getShiZiTable()->cellAtIndex(3);
    EXPECT_EQ(unlocked->getChildByTag(MainScene::kLockTag), nullptr);
    // Page 3 was never opened, so unlocking it replaces the lock with the new mark and gives the
    // picture its full colour back.
    EXPECT_NE(unlocked->getChildByTag(MainScene::kNewTag), nullptr);
    EXPECT_EQ(unlocked->getChildByTag(MainScene::kCellPictureTag)->getColor(), stage::Color3B::WHITE);
}

TEST_F(TablesTest, StoryCellsCarryNoMarks) {
    MainScene* room = showRoom();  // every page locked, none opened
    press(kStoryButton);
    for (int i = 0; i < 5; ++i) {
        stage::TableViewCell* cell = room->getStoryTable()->cellAtIndex(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getChildByTag(MainScene::kCellPictureTag)->getResourceName(), stage::formatString("story_cell%d.png", i));
        EXPECT_EQ(cell->getChildByTag(MainScene::kLockTag), nullptr);
        EXPECT_EQ(cell->getChildByTag(MainScene::kNewTag), nullptr);
    }
}

// ---- opening a lesson ------------------------------------------------------------------------------

TEST_F(TablesTest, EachStoryCellOpensItsStory) {
    const SceneType expected[] = {SCENE_CHAMELEON1, SCENE_DONGWU, SCENE_DOCTOR1, SCENE_APPLE1, SCENE_MOUSE1};
    for (int i = 0; i < 5; ++i) {
        // Reset in each round, so that the scene left by the previous cell cannot be taken for the
        // result of this one.
        game()->currentScene = SCENE_MAIN;
        showRoom();
        press(kStoryButton);
        // Drops the button's slide sound before the cell is tapped.
        effectsPlayed();
        tapAt(storyCell(i));
        EXPECT_EQ(game()->currentScene, expected[i]) << i;
        EXPECT_EQ(count(effectsPlayed(), "s1.wav"), 1u) << i;
        EXPECT_EQ(saved().size(), Game::kSaveDataSize) << "saved after the cell";
    }
}

TEST_F(TablesTest, EachOpenCharacterCellOpensItsPageAndRemembersIt) {
    const SceneType expected[] = {SCENE_PAGE1, SCENE_PAGE2, SCENE_PAGE3, SCENE_PAGE4, SCENE_PAGE5};
    // A locked page opens nothing, so the five locks come off before the cells are tried.
    game()->lock.fill(false);
    for (int i = 0; i < 5; ++i) {
        game()->currentScene = SCENE_MAIN;
        showRoom();
        press(kShiZiButton);
        effectsPlayed();
        tapAt(shiZiCell(i));
        EXPECT_EQ(game()->currentScene, expected[i]) << i;
        EXPECT_EQ(count(effectsPlayed(), "s1.wav"), 1u) << i;
        EXPECT_TRUE(game()->in[static_cast<size_t>(i)]);
        std::vector<uint8_t> bytes = saved();
        ASSERT_EQ(bytes.size(), Game::kSaveDataSize);
        // The opened flags are saved one byte per page from byte 15 on: page 0 in byte 15, page 4
        // in byte 19.
        EXPECT_EQ(bytes[15 + static_cast<size_t>(i)], 1) << i;
    }
}

TEST_F(TablesTest, ALockedPageGivesNoSoundAndOpensNothing) {
    game()->currentScene = SCENE_MAIN;
    showRoom();  // every page locked
    press(kShiZiButton);
    effectsPlayed();
    tapAt(shiZiCell(1));
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);
    EXPECT_FALSE(game()->in[1]);
    // No savedata file exists at all: a refused tap must not save either, since nothing has
    // changed.
    EXPECT_FALSE(gametest::fs::exists(saveDataFile()));
}

TEST_F(TablesTest, ACellOutsideItsTableOrOnATableThatIsNotOutOpensNothing) {
    game()->currentScene = SCENE_MAIN;
    // With the pages unlocked, a lock cannot be the reason why nothing opens below.
    game()->lock.fill(false);
    MainScene* room = showRoom();
    press(kStoryButton);
    effectsPlayed();
    struct Case {
        const char* name;
        stage::TableView* table;
        std::ptrdiff_t idx;
    } cases[] = {
        {"past the last story", room->getStoryTable(), 5},
        {"far past it", room->getStoryTable(), 1000},
        {"no index", room->getStoryTable(), stage::TableViewCell::kInvalidIndex},
    };
    // No tap can reach a cell with such an index, so the cells are made by hand and passed
    // straight to the touch handler. The story table is out here, which leaves the index as the
    // only reason to refuse them.
    for (const Case& c : cases) {
        stage::RefPtr<stage::TableViewCell> cell = stage::TableViewCell::create();
        cell->setIdx(c.idx);
        room->tableCellTouched(c.table, cell.get());
        EXPECT_TRUE(effectsPlayed().empty()) << c.name;
        EXPECT_EQ(game()->currentScene, SCENE_MAIN) << c.name;
    }

    // The character button swaps the tables; while the story table slides away a tap on one of its
    // cells opens nothing (it would be served from the character table's description).
    tapAt(kShiZiButton);
    host().advance(0.1);
    // How far the story board has moved by the time of the tap: 0.1 s plus two frames of 1/60 s,
    // as a share of the 0.5 s slide, times 738 points, about 197. The first cell is then centred
    // near x 607 instead of 410.
    const float moved = 738.0f * (0.1f + 2.0f / 60.0f) / 0.5f;
    tapAt({storyCell(0).x + moved, 80.0f});
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);
    // The only sound is that of the button press; the cell tap adds no s1.wav.
    EXPECT_THAT(effectsPlayed(), ElementsAre("s5.wav"));
    EXPECT_FALSE(game()->in[0]);
    host().advance(0.5);
    // Put back behind its button, the character table opens nothing either.
    press(kShiZiButton);
    effectsPlayed();
    // The index is valid and the page is unlocked, so the table not being out is what has to stop
    // this call.
    room->tableCellTouched(room->getShiZiTable(), room->getShiZiTable()->cellAtIndex(4));
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);
    EXPECT_FALSE(game()->in[4]);
    EXPECT_TRUE(effectsPlayed().empty());
}

// ---- the tutorial ----------------------------------------------------------------------------------

TEST_F(TablesTest, TheTutorialLeadsThroughTheStoryTableToTheFirstStory) {
    game()->teach = true;
    game()->teachStep = 0;
    MainScene* room = showRoom();
    TeachLayer* overlay = TeachLayer::getInstance();
    ASSERT_EQ(overlay->getParent(), room);
    EXPECT_EQ(overlay->getSpotlight()->getPosition(), stage::Vec2(972, 52));

    // The overlay passes touches on to the room only within the spot's area. The spot is at the
    // story button, so the character button is out of reach.
    tapAt(kShiZiButton);  // outside the spot: stopped by the overlay
    EXPECT_FALSE(room->isShiZiTableShown());
    tapAt({972, 52});
    EXPECT_TRUE(room->isStoryTableShown());
    // The spot disappears for the length of the slide and returns on the first cell once the board
    // is at rest, because the cell is not at that place before.
    EXPECT_FALSE(overlay->getSpotlight()->isVisible());
    host().advance(0.55);
    EXPECT_TRUE(overlay->getSpotlight()->isVisible());
    EXPECT_EQ(overlay->getSpotlight()->getPosition(), stage::Vec2(410, 57));

    tapAt({410, 57});
    EXPECT_EQ(game()->currentScene, SCENE_CHAMELEON1);
    // The saved step goes from 0 to 2: the button and the cell are two hints, but they count as
    // one stage that is saved only when the story opens.
    EXPECT_EQ(game()->teachStep, 2);
    std::vector<uint8_t> bytes = saved();
    ASSERT_EQ(bytes.size(), Game::kSaveDataSize);
    // Byte 21 is the tutorial switch and byte 24 the lowest byte of the step. The tutorial is
    // still on, waiting at the character stage.
    EXPECT_EQ(bytes[21], 1);
    EXPECT_EQ(bytes[24], 2);
}

TEST_F(TablesTest, TheFirstCharacterPageEndsTheTutorial) {
    game()->teach = true;
    game()->teachStep = 2;
    game()->lock[0] = false;  // the Chameleon story is finished
    MainScene* room = showRoom();
    TeachLayer* overlay = TeachLayer::getInstance();
    EXPECT_EQ(overlay->getSpotlight()->getPosition(), stage::Vec2(53, 61));
    tapAt({53, 61});
    host().advance(0.55);
    ASSERT_TRUE(room->isShiZiTableShown());
    EXPECT_EQ(overlay->getSpotlight()->getPosition(), stage::Vec2(163, 49));
    // (163, 49) is not the centre of the first cell, which is at x 211, but it lies within its
    // span of 141 to 281.
    tapAt({163, 49});
    EXPECT_EQ(game()->currentScene, SCENE_PAGE1);
    EXPECT_FALSE(game()->teach);
    // Opening the first character page switches the tutorial off and sets the step back to 0, and
    // both are saved along with the page's opened flag.
    EXPECT_EQ(game()->teachStep, 0);
    std::vector<uint8_t> bytes = saved();
    ASSERT_EQ(bytes.size(), Game::kSaveDataSize);
    EXPECT_EQ(bytes[21], 0);
    EXPECT_EQ(bytes[24], 0);
    EXPECT_EQ(bytes[15], 1);
}

// Leaving the room half way through a step and coming back through the opening scene's disc: the
// spot is back on the button of the step the child has reached, and that button works.
TEST_F(TablesTest, LeavingTheRoomDuringTheTutorialAndComingBackStartsTheStepAgain) {
    constexpr stage::Vec2 kBackButton{52, 524};  // the selector's, in its main form
    constexpr stage::Vec2 kDisc{522, 196};
    struct Road {
        const char* name;
        int32_t step;
        bool tableOut;  // left with the step's table out (its second spot showing)
        bool byBackButton;
        stage::Vec2 button;  // the step's button, where the spot starts
        stage::Vec2 cellSpot;
    };
    const Road roads[] = {
        {"story step, back key at once", 0, false, false, {972, 52}, {410, 57}},
        {"story step, back key with the table out", 0, true, false, {972, 52}, {410, 57}},
        {"story step, back button with the table out", 0, true, true, {972, 52}, {410, 57}},
        {"character step, back key with the table out", 2, true, false, {53, 61}, {163, 49}},
        {"character step, back button at once", 2, false, true, {53, 61}, {163, 49}},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        // The overlay is a single shared instance that outlives the room, so it is destroyed
        // between rounds; otherwise a round would start with the hint position the last one left
        // behind.
        TeachLayer::destroyInstance();
        game()->teach = true;
        game()->teachStep = r.step;
        // Unlocked as it would be after the first story; the story rounds do not depend on it.
        game()->lock[0] = false;
        showRoom();
        TeachLayer* overlay = TeachLayer::getInstance();
        if (r.tableOut) {
            tapAt(r.button);
            host().advance(0.55);
            ASSERT_EQ(overlay->getSpotlight()->getPosition(), r.cellSpot);
        }
        if (r.byBackButton) {
            tapAt(kBackButton);
        } else {
            host().keyReleased(stage::KeyCode::BACK);
        }
        // Enough time for the change of scene to finish. The disc can be tapped only once the
        // KaiChang layer is on show.
        host().advance(1.5);
        ASSERT_NE(firstLayer<KaiChang>(shownScene()), nullptr);
        tapAt(kDisc);
        host().advance(1.2);
        MainScene* room = firstLayer<MainScene>(shownScene());
        ASSERT_NE(room, nullptr);
        // The overlay pointer was taken before leaving: the same overlay must have been attached
        // to the newly built room.
        ASSERT_EQ(overlay->getParent(), room);

        EXPECT_EQ(overlay->getSpotlight()->getPosition(), r.button);
        EXPECT_TRUE(overlay->getSpotlight()->isVisible());
        // The button under the spot opens its table, and the next spot lies on its first cell.
        tapAt(r.button);
        host().advance(0.55);
        EXPECT_TRUE(r.step == 0 ? room->isStoryTableShown() : room->isShiZiTableShown());
        EXPECT_EQ(overlay->getSpotlight()->getPosition(), r.cellSpot);
        // The step is still the one the round began with, so a return starts again at the button,
        // even when the spot had already moved on to the cell.
        EXPECT_EQ(game()->teachStep, r.step) << "leaving saves no step";
    }
}

// A tap through the spot that does not move the tutorial on never leaves the child without a spot:
// one that opens nothing leaves the spot where it is; one that slides the step's table back (beside
// the table, or on its button) brings the spot back to the button once the table is in. Either way
// the tutorial then goes on to its end as before.
TEST_F(TablesTest, ATapThroughTheSpotThatDoesNotMoveTheTutorialOnLeavesASpotToTap) {
    struct Road {
        const char* name;
        int32_t step;
        bool tableOut;      // the step's table is out (the cell's spot showing) before the tap
        stage::Vec2 tap;    // inside the spot's touch area
        bool tableGoesBack;
    };
    // The points are chosen by the boards' geometry: story cells begin at x 286 + 70 = 356, so
    // (300, 80) is on the board's margin, while on the character board the same point is in the
    // second cell, which spans 281 to 421. Taps at y 200 or 10 miss the board and slide it back.
    const Road roads[] = {
        {"story cell's spot, above the table", 0, true, {410, 200}, true},
        {"story cell's spot, below the table", 0, true, {410, 10}, true},
        {"story cell's spot, on the board beside the cells", 0, true, {300, 80}, false},
        {"story button's spot, beside the button", 0, false, {1000, 200}, false},
        {"character cell's spot, on the character button", 2, true, {74, 89}, true},
        {"character cell's spot, above the table", 2, true, {163, 200}, true},
        {"character cell's spot, on the locked second cell", 2, true, {300, 80}, false},
        {"character button's spot, beside the button", 2, false, {170, 10}, false},
    };
    // Plays one road to its end. It is a lambda without a return value because the ASSERT macros
    // need that; a failed one leaves only this road, and the loop below goes on with the next.
    auto follow = [&](const Road& r) {
        TeachLayer::destroyInstance();
        game()->teach = true;
        game()->teachStep = r.step;
        game()->lock.fill(true);
        // For the character roads only the first page is open, which keeps the second cell locked
        // as its road needs. For the story roads the first page stays locked too.
        game()->lock[0] = r.step != 2;  // the character step comes once the first story is finished
        game()->currentScene = SCENE_MAIN;
        MainScene* room = showRoom();
        TeachLayer* overlay = TeachLayer::getInstance();
        stage::Sprite* spot = overlay->getSpotlight();
        // Hint number step lies on the stage's button and step + 1 on its first cell, so stage 0
        // uses hints 0 and 1, and stage 2 uses hints 2 and 3.
        const stage::Vec2 buttonSpot = overlay->getHintPosition(r.step);
        const stage::Vec2 cellSpot = overlay->getHintPosition(r.step + 1);
        auto stepTableOut = [&] { return r.step == 0 ? room->isStoryTableShown() : room->isShiZiTableShown(); };
        if (r.tableOut) {
            tapAt(buttonSpot);
            host().advance(0.55);
            ASSERT_TRUE(stepTableOut());
        }
        const stage::Vec2 before = spot->getPosition();
        // Confirms that the overlay lets the tap through. Otherwise a tap stopped by the overlay
        // would also open nothing, and the road would pass without testing the room.
        const Rect area = spot->getBoundingBox();
        ASSERT_TRUE(area.containsPoint(r.tap)) << "the tap lies inside the spot's touch area";

        tapAt(r.tap);
        EXPECT_EQ(game()->currentScene, SCENE_MAIN) << "nothing opened";
        if (r.tableGoesBack) {
            EXPECT_FALSE(stepTableOut());
            EXPECT_FALSE(spot->isVisible()) << "no spot while the table slides";
        } else {
            EXPECT_TRUE(spot->isVisible()) << "a tap that opened nothing leaves the spot";
            EXPECT_EQ(spot->getPosition(), before);
        }
        host().advance(0.55);
        EXPECT_TRUE(spot->isVisible());
        // After the wait the spot is either back on the button, if the table went in, or still
        // where it was. Hint and table have to agree: a spot on a cell whose table is away would
        // leave nothing to tap.
        EXPECT_EQ(spot->getPosition(), r.tableGoesBack ? buttonSpot : before);
        EXPECT_EQ(stepTableOut(), r.tableOut && !r.tableGoesBack);

        // And on to the end of the step, each tap under the spot.
        if (!stepTableOut()) {
            tapAt(spot->getPosition());
            host().advance(0.55);
            ASSERT_TRUE(stepTableOut());
        }
        ASSERT_EQ(spot->getPosition(), cellSpot);
        EXPECT_TRUE(spot->isVisible());
        tapAt(cellSpot);
        EXPECT_EQ(game()->currentScene, r.step == 0 ? SCENE_CHAMELEON1 : SCENE_PAGE1);
        EXPECT_EQ(game()->teachStep, r.step == 0 ? 2 : 0);
        // The story stage leaves the tutorial on for the character stage; the character stage ends
        // it.
        EXPECT_EQ(game()->teach, r.step == 0);
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        follow(r);
    }
}

// While the step's table slides out the spot is gone and nothing gets through where it was: not even
// the cells passing under that place, which would open a lesson the child was not shown.
TEST_F(TablesTest, WhileTheTutorialsTableSlidesNoTapGetsThrough) {
    game()->teach = true;
    game()->teachStep = 0;
    game()->currentScene = SCENE_MAIN;
    MainScene* room = showRoom();
    TeachLayer* overlay = TeachLayer::getInstance();
    tapAt({972, 52});
    // Stops in the middle of the 0.5 s slide, while the cells are moving past the place of the
    // spot.
    host().advance(0.2);
    ASSERT_FALSE(overlay->getSpotlight()->isVisible());
    effectsPlayed();
    tapAt({960, 25});  // below the button, in the spot's place: the train cell on its way out
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);
    EXPECT_TRUE(effectsPlayed().empty());
    // Lets the slide finish, to show that the swallowed tap neither stopped it nor kept the spot
    // from coming back.
    host().advance(0.35);
    EXPECT_TRUE(room->isStoryTableShown());
    EXPECT_TRUE(overlay->getSpotlight()->isVisible());
    EXPECT_EQ(overlay->getSpotlight()->getPosition(), stage::Vec2(410, 57));
}

// A savedata whose step the game never writes (here the largest int) starts the tutorial at the
// character table's step, the spot on its button, and counts on from there.
TEST_F(TablesTest, ACorruptSavedStepStillLeadsTheTutorialToAButton) {
    std::vector<uint8_t> record(28, 0);
    record[20] = 1;  // music
    record[21] = 1;  // teach
    // Three bytes of 0xFF and a last one of 0x7F give 0x7FFFFFFF, lowest byte first, which is
    // 2147483647. Adding one to it as an int would overflow, so the step must be brought into
    // range before it is counted on.
    for (size_t b = 24; b < 27; ++b) record[b] = 0xFF;
    record[27] = 0x7F;
    gametest::writeBytes(saveDataFile(), record);
    game()->loadSaveData();
    MainScene* room = showRoom();
    TeachLayer* overlay = TeachLayer::getInstance();
    ASSERT_EQ(overlay->getParent(), room);
    EXPECT_EQ(overlay->getSpotlight()->getPosition(), stage::Vec2(53, 61));
    tapAt({53, 61});
    host().advance(0.55);
    EXPECT_TRUE(room->isShiZiTableShown());
    EXPECT_EQ(overlay->getSpotlight()->getPosition(), stage::Vec2(163, 49));
    // The spot shown is hint 3, so the index is already one past it: counting began at 2 and two
    // hints have been shown.
    EXPECT_EQ(overlay->getHintIndex(), 4);
}

TEST_F(TablesTest, WithoutTheTutorialASlideShowsNoHint) {
    MainScene* room = showRoom();
    press(kStoryButton);
    EXPECT_TRUE(room->isStoryTableShown());
    // With the tutorial off the overlay is not attached to the room at all, so there is nothing
    // that could stop touches or show a spot.
    EXPECT_EQ(firstLayer<TeachLayer>(room), nullptr);
}

}  // namespace
