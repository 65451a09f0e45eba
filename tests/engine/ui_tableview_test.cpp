// TableView on a headless host: which cells are built for an offset, the reuse of the cells that
// scroll out, horizontal and top-down layouts, reloading, and the delegate's cell touch, which only a
// tap on a cell gives (never a drag, a touch between or past the cells, or a lift on another cell).
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"
#include "platform/headless/HeadlessHost.h"

using namespace stage;

namespace {

// Cells of 100 x 60 (or per-index sizes), counting what the table asks for.
struct Source : TableViewDataSource, TableViewDelegate {
    // The tests change count and cellSize and then reload the table or make a new one, so that its
    // layout is worked out again from the new values.
    std::ptrdiff_t count = 10;
    Size cellSize{100, 60};
    std::vector<std::ptrdiff_t> asked;  // tableCellAtIndex, in order
    int made = 0;                       // cells created (not reused)
    // Indexes are recorded at the moment of the call, not cell pointers, because a recycled cell
    // later comes back under another index.
    std::vector<std::ptrdiff_t> touched, highlighted, unhighlighted, recycled;

    Size cellSizeForTable(TableView*) override { return cellSize; }
    std::ptrdiff_t numberOfCellsInTableView(TableView*) override { return count; }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, std::ptrdiff_t idx) override {
        asked.push_back(idx);
        // A recycled cell is taken first and a new one made only when there is none, so `made`
        // staying at 3 while `asked` grows proves reuse.
        RefPtr<TableViewCell> cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++made;
        }
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { highlighted.push_back(cell->getIdx()); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override { unhighlighted.push_back(cell->getIdx()); }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override { recycled.push_back(cell->getIdx()); }
};

// Walks the container's children instead of asking the table, so it sees what is really in the
// scene. A set hides two cells with the same index; comparing with getUsedCellCount() brings such
// a duplicate to light.
std::set<std::ptrdiff_t> cellsIn(const TableView& table) {
    std::set<std::ptrdiff_t> found;
    for (const auto& child : table.getContainer()->getChildren()) {
        if (auto* cell = dynamic_cast<TableViewCell*>(child.get())) found.insert(cell->getIdx());
    }
    return found;
}

// A horizontal 250 x 80 table at (0, 0) of ten 100 x 60 cells: cells 0 to 2 in view at first.
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        host.director()->runWithScene(scene);
        makeTable({250, 80});
    }
    // The old table leaves the scene first so that it cannot take touches meant for the new one.
    // `asked` is cleared before create() so that it holds the requests of the new table alone; the
    // other records are kept.
    void makeTable(Size view) {
        if (table) table->removeFromParent();
        source.asked.clear();
        table = TableView::create(&source, view);
        table->setDelegate(&source);
        scene->addChild(table);
        host.step();
    }

    // Members are destroyed in reverse order, so the fixture's references to the table and the
    // scene are dropped while the host still exists.
    HeadlessHost host;
    Source source;
    RefPtr<Scene> scene;
    RefPtr<TableView> table;
};

TEST_F(TableViewTest, BuildsOnlyTheCellsInViewInARow) {
    // Cells start at 0, 100 and 200 within the 250-point view, and cell 3 at 300 lies outside. The
    // vector also checks the order and that no index is asked for twice.
    EXPECT_EQ(source.asked, (std::vector<std::ptrdiff_t>{0, 1, 2}));
    EXPECT_EQ(cellsIn(*table), (std::set<std::ptrdiff_t>{0, 1, 2}));
    // The length is the sum of the cells, 10 x 100, but across the row the container takes the
    // view's 80, not the cells' 60.
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(1000, 80));
    for (std::ptrdiff_t i = 0; i < 3; ++i) {
        ASSERT_NE(table->cellAtIndex(i), nullptr);
        EXPECT_EQ(table->cellAtIndex(i)->getPosition(), Vec2(100.0f * static_cast<float>(i), 0.0f));
    }
    EXPECT_EQ(table->cellAtIndex(3), nullptr);
}

TEST_F(TableViewTest, TheCellsPresentFollowTheOffset) {
    struct Case {
        float offset;
        std::set<std::ptrdiff_t> cells;
    } cases[] = {
        {0, {0, 1, 2}},
        {-50, {0, 1, 2}},  // view 50..300: cell 3 starts exactly at the end of the view
        {-100, {1, 2, 3}},
        {-160, {1, 2, 3, 4}},
        {-750, {7, 8, 9}},  // the last position
        {30, {0, 1, 2}},    // pulled past the start
        {-2000, {}},        // nothing in view
    };
    // One table goes through all the cases, so each starts from the cells the previous one left.
    // The view begins at minus the offset: -160 shows 160..410, which cuts cells 1 to 4. The empty
    // result at -2000 also shows that setContentOffset does not pull the offset back into range.
    for (const Case& c : cases) {
        table->setContentOffset({c.offset, 0});
        EXPECT_EQ(cellsIn(*table), c.cells) << c.offset;
        EXPECT_EQ(table->getUsedCellCount(), c.cells.size()) << c.offset;
    }
}

TEST_F(TableViewTest, CellsThatLeaveAreRecycledAndReused) {
    TableViewCell* first = table->cellAtIndex(0);
    source.asked.clear();
    // The view is now 100..350: cell 0 ends exactly at its start and leaves, cell 3 enters at 300.
    // The leaving cell must be recycled before the new one is asked for, or dequeueCell() would
    // find nothing and a fourth cell would be made.
    table->setContentOffset({-100, 0});
    EXPECT_EQ(source.recycled, (std::vector<std::ptrdiff_t>{0}));
    EXPECT_EQ(source.asked, (std::vector<std::ptrdiff_t>{3}));  // cells in use are never asked for again
    EXPECT_EQ(table->cellAtIndex(3), first);
    EXPECT_EQ(first->getPosition(), Vec2(300, 0));

    // A jump to 700..950 shares no cell with the view before it, so all three are recycled and
    // taken again at once, leaving none free.
    table->setContentOffset({-700, 0});
    EXPECT_EQ(cellsIn(*table), (std::set<std::ptrdiff_t>{7, 8, 9}));
    EXPECT_EQ(source.made, 3);  // three cells serve the whole row
    EXPECT_EQ(table->getFreeCellCount(), 0u);
}

TEST_F(TableViewTest, ADragAcrossTheCellsScrollsWithoutTouchingOne) {
    // The finger lands on cell 2 (x 200..300), which is highlighted until the movement turns into
    // a drag. The frames after the lift let any remaining motion play out, so the offset is
    // checked against a bound and not an exact value.
    host.drag({240, 30}, {40, 30}, 0.2);
    host.step(120);
    EXPECT_TRUE(source.touched.empty());
    EXPECT_EQ(source.highlighted, (std::vector<std::ptrdiff_t>{2}));
    EXPECT_EQ(source.unhighlighted, (std::vector<std::ptrdiff_t>{2}));
    EXPECT_LT(table->getContentOffset().x, -150.0f);
}

TEST_F(TableViewTest, OnlyATapOnACellTouchesIt) {
    source.count = 2;  // cells at x 0..200 of the 250-point view
    // SetUp already built a table of ten cells; a new one is needed for the count of 2 to take
    // effect.
    makeTable({250, 80});
    // The moves are only 5 to 7 points long. The wobble still counts as a tap, so the two lifts
    // elsewhere are refused for where they end: x 103 is in cell 1, and y 62 is above the 60-point
    // cell.
    struct Case {
        const char* name;
        Vec2 down, up;
        std::vector<std::ptrdiff_t> touched;
    } cases[] = {
        {"first cell", {50, 30}, {50, 30}, {0}},
        {"second cell, small wobble", {150, 30}, {154, 33}, {1}},
        {"past the last cell", {225, 30}, {225, 30}, {}},
        {"above the cells, inside the view", {50, 70}, {50, 70}, {}},
        {"lifted on the next cell", {98, 30}, {103, 30}, {}},
        {"lifted above the cell", {50, 56}, {50, 62}, {}},
    };
    for (const Case& c : cases) {
        source.touched.clear();
        host.touchDown(c.down.x, c.down.y);
        host.step();
        host.touchMove(c.up.x, c.up.y);
        host.step();
        host.touchUp(c.up.x, c.up.y);
        EXPECT_EQ(source.touched, c.touched) << c.name;
        EXPECT_EQ(table->getContentOffset(), Vec2(0, 0)) << c.name;
    }
    // Every highlight was taken back.
    EXPECT_EQ(source.highlighted, source.unhighlighted);
}

TEST_F(TableViewTest, ATapAfterScrollingTouchesTheCellUnderTheFinger) {
    table->setContentOffset({-330, 0});
    host.tap(20, 30);  // container x 350: cell 3
    EXPECT_EQ(source.touched, (std::vector<std::ptrdiff_t>{3}));
}

TEST_F(TableViewTest, ReloadingAsksAgainAndStartsOver) {
    table->setContentOffset({-400, 0});
    // Scrolling to 400..650 recycled the first cells; clearing here leaves just those that the
    // reload gives back.
    source.recycled.clear();
    source.count = 1;
    source.cellSize = {80, 60};
    table->reloadData();
    EXPECT_EQ(source.recycled, (std::vector<std::ptrdiff_t>{4, 5, 6}));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(cellsIn(*table), (std::set<std::ptrdiff_t>{0}));
    EXPECT_EQ(table->getCellCount(), 1);
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(80, 80));

    source.count = 0;
    table->reloadData();
    EXPECT_TRUE(cellsIn(*table).empty());
    // This point was inside the one cell of the previous layout, so a cell left behind would show
    // up as a touch.
    host.tap(40, 30);
    EXPECT_TRUE(source.touched.empty());
}

TEST_F(TableViewTest, UpdatingACellRebuildsOnlyThatOne) {
    source.asked.clear();
    table->updateCellAtIndex(1);
    table->updateCellAtIndex(7);  // not in view: nothing
    EXPECT_EQ(source.asked, (std::vector<std::ptrdiff_t>{1}));
    EXPECT_EQ(cellsIn(*table), (std::set<std::ptrdiff_t>{0, 1, 2}));
}

TEST_F(TableViewTest, AVerticalTableFillsFromTheTopDown) {
    table->removeFromParent();
    source.count = 5;
    source.cellSize = {100, 100};
    source.asked.clear();
    // Created without a data source, which makeTable() cannot do, so that the direction is set
    // before any cell is laid out.
    table = TableView::create(nullptr, {100, 250});
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setDataSource(&source);
    table->setDelegate(&source);
    table->reloadData();
    scene->addChild(table);
    host.step();

    EXPECT_EQ(table->getContentOffset(), Vec2(0, -250));  // the top of the 500-point column in view
    EXPECT_EQ(cellsIn(*table), (std::set<std::ptrdiff_t>{0, 1, 2}));
    // The y axis points up, so the first cell sits at the top of the column: 500 - 100 = 400. With
    // the offset at -250, a tap at y 240 is container y 490, in cell 0, and one at y 10 is 260, in
    // cell 2.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 400));
    EXPECT_EQ(table->cellAtIndex(2)->getPosition(), Vec2(0, 200));
    host.tap(50, 240);
    host.tap(50, 10);
    EXPECT_EQ(source.touched, (std::vector<std::ptrdiff_t>{0, 2}));
}

TEST_F(TableViewTest, TheCellUnderAPointIsACellOrNoneForAnyPoint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        Size cellSize;  // of every cell
        Vec2 point;
        std::ptrdiff_t expected;  // -2: any cell index, or none
    };
    const Case cases[] = {
        {"inside cell 3", {100, 60}, {350, 30}, 3},
        {"NaN along the axis", {100, 60}, {nan, 30}, TableViewCell::kInvalidIndex},
        {"NaN across", {100, 60}, {350, nan}, TableViewCell::kInvalidIndex},
        {"infinity", {100, 60}, {inf, 30}, TableViewCell::kInvalidIndex},
        {"minus infinity", {100, 60}, {-inf, 30}, TableViewCell::kInvalidIndex},
        {"just past the end", {100, 60}, {1000, 30}, TableViewCell::kInvalidIndex},
        // Sizes from a damaged description: the running totals are NaN or unsorted.
        {"NaN cell widths", {nan, 60}, {350, 30}, TableViewCell::kInvalidIndex},
        {"infinite cell widths", {inf, 60}, {350, 30}, -2},
        {"negative cell widths", {-100, 60}, {-350, 30}, TableViewCell::kInvalidIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        source.cellSize = c.cellSize;
        // The new cell size enters the running totals here; without the reload the lookup would
        // use those of the previous case.
        table->reloadData();
        const std::ptrdiff_t idx = table->indexAtContainerPoint(c.point);
        if (c.expected == -2) {
            EXPECT_TRUE(idx == TableViewCell::kInvalidIndex || (idx >= 0 && idx < table->getCellCount())) << idx;
        } else {
            EXPECT_EQ(idx, c.expected);
        }
    }
    // Unsorted totals from sizes of mixed signs: every point along the table lands on a cell or none.
    struct Mixed : Source {
        // Each group of three adds -250 + 120 + 120 = -10, so the totals run 0, -250, -130, -10,
        // -260 and so on, never in order. The points tried below reach well beyond both ends of
        // that range.
        Size tableCellSizeForIndex(TableView*, std::ptrdiff_t idx) override {
            return {idx % 3 == 0 ? -250.0f : 120.0f, 60};
        }
    } mixed;
    table->setDataSource(&mixed);
    table->reloadData();
    for (float x = -1000; x <= 2000; x += 7.5f) {
        const std::ptrdiff_t idx = table->indexAtContainerPoint({x, 30});
        EXPECT_TRUE(idx == TableViewCell::kInvalidIndex || (idx >= 0 && idx < table->getCellCount())) << x << " " << idx;
    }
    // `mixed` dies at the end of this test while the fixture's table lives on, so the table must
    // not keep pointing to it.
    table->setDataSource(&source);
}

TEST_F(TableViewTest, ACellTheDataSourceCannotMakeIsLoggedAndLeftOut) {
    struct Failing : Source {
        RefPtr<TableViewCell> tableCellAtIndex(TableView* table, std::ptrdiff_t idx) override {
            if (idx == 1) return nullptr;
            return Source::tableCellAtIndex(table, idx);
        }
    } failing;
    table->removeFromParent();
    table = TableView::create(&failing, {250, 80});
    scene->addChild(table);
    // The failure at index 1 does not stop the filling: cell 2 is still built, and a gap stays
    // between the two.
    EXPECT_EQ(cellsIn(*table), (std::set<std::ptrdiff_t>{0, 2}));
    EXPECT_TRUE(host.logContains("TableView: the data source gave no cell for index 1"));
    // `failing` is local, so the table that uses it is taken out of the scene and released before
    // it goes out of scope.
    table->removeFromParent();
    table = nullptr;
}

}  // namespace
