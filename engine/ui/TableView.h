// TableView: a scroll view that shows a row (or column) of cells supplied by a data source, builds only
// the cells in view, and reuses the ones that scroll out.
//
// Layout. Horizontal tables lay cell 0 at the container's left edge and the others to its right;
// vertical ones from the top down (TOP_DOWN, the default) or from the bottom up. Cell sizes come from
// the data source (tableCellSizeForIndex, by default cellSizeForTable for every cell). The container is
// as long as all cells together and as deep as the view; its offset starts at the first cell.
//
// Cells. After reloadData() and after every change of the offset, the cells that overlap the view are
// present in the container and no others: a cell that leaves the view goes to a queue of free cells
// (tableCellWillRecycle first), and the data source is asked (tableCellAtIndex) for each index that
// came into view, where it takes a free cell with dequeueCell() or makes a new one. The table sets
// the cell's index and position. A cell in the container is never asked for twice.
//
// Touch. A touch that goes down on a cell highlights it (tableCellHighlight). If it becomes a drag
// (ScrollView.h), the cell is unhighlighted and the table scrolls; if it is lifted without having
// dragged, still inside the same cell, the cell is unhighlighted and the delegate's tableCellTouched
// runs: only a tap touches a cell. A touch on the view between or past the cells touches nothing.
//
// The data source and the delegate are not owned and must outlive the table (or be cleared first).
// Depends on: ScrollView, TableViewCell.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

namespace stage {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of every cell, unless tableCellSizeForIndex says otherwise.
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size{0.0f, 0.0f}; }
    virtual Size tableCellSizeForIndex(TableView* table, std::ptrdiff_t /*idx*/) { return cellSizeForTable(table); }
    // The cell for an index: a reused one from table->dequeueCell() or a new one. Null shows nothing.
    virtual RefPtr<TableViewCell> tableCellAtIndex(TableView* table, std::ptrdiff_t idx) = 0;
    virtual std::ptrdiff_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A cell was tapped.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    // A finger went down on the cell / left it without tapping it.
    virtual void tableCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    // The cell leaves the container for the queue of free cells.
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // A horizontal table of `viewSize`; it loads its data at once when it has a data source.
    static RefPtr<TableView> create(TableViewDataSource* dataSource, Size viewSize);

    TableView();
    ~TableView() override;
    bool initWithViewSize(Size viewSize, TableViewDataSource* dataSource);

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    // The table's delegate is also its scroll view delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return tableDelegate_; }

    // Changes the layout; takes effect at the next reloadData().
    void setVerticalFillOrder(VerticalFillOrder order) { fillOrder_ = order; }
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Asks the data source again for the count, the sizes and the cells in view; every cell in use is
    // recycled first. The offset goes back to the first cell.
    void reloadData();
    // Rebuilds the cell at `idx` if it is in view.
    void updateCellAtIndex(std::ptrdiff_t idx);
    // The cell in the container for an index, or null.
    TableViewCell* cellAtIndex(std::ptrdiff_t idx) const;
    // A free cell to refill, or null when none is waiting.
    RefPtr<TableViewCell> dequeueCell();

    // The number of cells the data source gave at the last reloadData().
    std::ptrdiff_t getCellCount() const { return static_cast<std::ptrdiff_t>(cellStarts_.size()) - 1; }
    // The index of the cell under a point of the container's space, or kInvalidIndex. Safe for any
    // point (NaN and infinities give kInvalidIndex) and any cell sizes the data source gave.
    std::ptrdiff_t indexAtContainerPoint(Vec2 point) const;
    // Where the table puts a cell (its bottom-left corner) in the container.
    Vec2 cellPosition(std::ptrdiff_t idx) const;
    size_t getUsedCellCount() const { return usedCells_.size(); }
    size_t getFreeCellCount() const { return freeCells_.size(); }

    std::string getDescription() const override { return "TableView"; }

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void contentOffsetDidChange() override;

private:
    bool isHorizontal() const { return getDirection() != Direction::VERTICAL; }
    // The length of the run of cells before `idx` and the size of cell `idx`, along the scroll axis.
    float cellStart(std::ptrdiff_t idx) const { return cellStarts_[static_cast<size_t>(idx)]; }
    float cellLength(std::ptrdiff_t idx) const { return cellStart(idx + 1) - cellStart(idx); }
    // The index whose run along the axis holds `distance`, or kInvalidIndex.
    std::ptrdiff_t indexAtDistance(float distance) const;
    // Makes the cells in view present and recycles the others.
    void updateVisibleCells();
    void recycleCell(std::ptrdiff_t idx);
    void showCell(std::ptrdiff_t idx);
    // The touched cell loses its highlight.
    void dropTouchedCell();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TOP_DOWN;
    // cellStarts_[i]: distance along the axis from the start of the table to cell i (TOP_DOWN: from
    // the top); the last entry is the length of all cells. Holds {0} for an empty table.
    std::vector<float> cellStarts_{0.0f};
    std::vector<Size> cellSizes_;  // by index, as the data source gave them
    std::map<std::ptrdiff_t, RefPtr<TableViewCell>> usedCells_;  // in the container, by index
    std::deque<RefPtr<TableViewCell>> freeCells_;                 // out of the container, oldest first
    RefPtr<TableViewCell> touchedCell_;  // highlighted under the claimed touch
    bool updating_ = false;              // inside updateVisibleCells (the data source may scroll)
};

}  // namespace stage
