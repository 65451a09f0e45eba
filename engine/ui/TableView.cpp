// TableView: layout from running totals, cell reuse, and taps on cells; the behaviour is in
// TableView.h. cellStarts_ holds the running total of the cell lengths along the axis (one entry more
// than there are cells), so the cells in view and the cell under a point are binary searches. A cell
// that leaves the view is removed with cleanup (a cell waiting for reuse runs no actions or timers) and
// queued. updating_ stops an offset change made by the data source while it fills a cell from starting
// a nested fill. The touched cell is held by reference, and the table keeps itself alive while the
// delegate hears a tap.
#include "engine/ui/TableView.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"

namespace stage {

TableView::TableView() = default;

TableView::~TableView() = default;

RefPtr<TableView> TableView::create(TableViewDataSource* dataSource, Size viewSize) {
    RefPtr<TableView> table(new TableView());
    if (!table->initWithViewSize(viewSize, dataSource)) return nullptr;
    return table;
}

bool TableView::initWithViewSize(Size viewSize, TableViewDataSource* dataSource) {
    if (!ScrollView::initWithViewSize(viewSize)) return false;
    setDirection(Direction::HORIZONTAL);
    dataSource_ = dataSource;
    if (dataSource_) reloadData();
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

// ---------------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------------
std::ptrdiff_t TableView::indexAtDistance(float distance) const {
    const float total = cellStarts_.back();
    // Written so that a NaN distance (or a NaN total) fails it: every comparison with NaN is false.
    if (!(distance >= 0.0f && distance < total)) return TableViewCell::kInvalidIndex;
    // The last cell starting at or before the distance (a boundary belongs to the later cell). Cell
    // sizes from the data source may be negative or NaN, which leaves the running totals unsorted;
    // the search then still ends inside the array, and the clamp keeps it on a cell.
    auto it = std::upper_bound(cellStarts_.begin(), cellStarts_.end(), distance);
    const std::ptrdiff_t idx = static_cast<std::ptrdiff_t>(it - cellStarts_.begin()) - 1;
    return std::clamp<std::ptrdiff_t>(idx, 0, getCellCount() - 1);
}

Vec2 TableView::cellPosition(std::ptrdiff_t idx) const {
    if (idx < 0 || idx >= getCellCount()) return Vec2::ZERO;
    if (isHorizontal()) return {cellStart(idx), 0.0f};
    if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) return {0.0f, cellStart(idx)};
    return {0.0f, cellStarts_.back() - cellStart(idx + 1)};
}

std::ptrdiff_t TableView::indexAtContainerPoint(Vec2 point) const {
    float distance = point.x;
    if (!isHorizontal()) distance = fillOrder_ == VerticalFillOrder::BOTTOM_UP ? point.y : cellStarts_.back() - point.y;
    std::ptrdiff_t idx = indexAtDistance(distance);
    if (idx == TableViewCell::kInvalidIndex) return idx;
    // Across the axis a cell covers its own size, which may be less than the view's.
    Size size = cellSizes_[static_cast<size_t>(idx)];
    Vec2 corner = cellPosition(idx);
    bool inside = isHorizontal() ? point.y >= corner.y && point.y <= corner.y + size.height
                                 : point.x >= corner.x && point.x <= corner.x + size.width;
    return inside ? idx : TableViewCell::kInvalidIndex;
}

void TableView::reloadData() {
    dropTouchedCell();
    while (!usedCells_.empty()) recycleCell(usedCells_.begin()->first);

    std::ptrdiff_t count = dataSource_ ? std::max<std::ptrdiff_t>(dataSource_->numberOfCellsInTableView(this), 0) : 0;
    cellStarts_.assign(1, 0.0f);
    cellSizes_.clear();
    cellStarts_.reserve(static_cast<size_t>(count) + 1);
    cellSizes_.reserve(static_cast<size_t>(count));
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        Size size = dataSource_->tableCellSizeForIndex(this, i);
        cellSizes_.push_back(size);
        cellStarts_.push_back(cellStarts_.back() + (isHorizontal() ? size.width : size.height));
    }

    Size view = getViewSize();
    const float total = cellStarts_.back();
    if (Node* container = getContainer()) {
        container->setContentSize(isHorizontal() ? Size{total, view.height} : Size{view.width, total});
    }
    Vec2 start = Vec2::ZERO;
    if (!isHorizontal()) {
        start.y = fillOrder_ == VerticalFillOrder::TOP_DOWN ? minContainerOffset().y : maxContainerOffset().y;
    }
    // Sets the offset (a glide in progress ends) and fills the view through contentOffsetDidChange.
    setContentOffset(start);
}

// ---------------------------------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------------------------------
TableViewCell* TableView::cellAtIndex(std::ptrdiff_t idx) const {
    auto it = usedCells_.find(idx);
    return it == usedCells_.end() ? nullptr : it->second.get();
}

RefPtr<TableViewCell> TableView::dequeueCell() {
    if (freeCells_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = std::move(freeCells_.front());
    freeCells_.pop_front();
    return cell;
}

void TableView::recycleCell(std::ptrdiff_t idx) {
    auto it = usedCells_.find(idx);
    if (it == usedCells_.end()) return;
    RefPtr<TableViewCell> cell = std::move(it->second);
    usedCells_.erase(it);
    if (touchedCell_ == cell) dropTouchedCell();
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell.get());
    // With clean-up: a cell waiting for reuse runs no actions or timers.
    if (cell->getParent()) cell->removeFromParentAndCleanup(true);
    cell->reset();
    freeCells_.push_back(std::move(cell));
}

void TableView::showCell(std::ptrdiff_t idx) {
    if (!dataSource_ || usedCells_.count(idx)) return;
    RefPtr<TableViewCell> cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) {
        log("TableView: the data source gave no cell for index %ld", static_cast<long>(idx));
        return;
    }
    // A data source that hands back a cell without dequeuing it, or one still in use elsewhere.
    freeCells_.erase(std::remove(freeCells_.begin(), freeCells_.end(), cell), freeCells_.end());
    for (auto it = usedCells_.begin(); it != usedCells_.end(); ++it) {
        if (it->second == cell) {
            usedCells_.erase(it);
            break;
        }
    }
    cell->setIdx(idx);
    cell->setPosition(cellPosition(idx));
    Node* container = getContainer();
    if (cell->getParent() != container) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(true);
        container->addChild(cell);
    }
    usedCells_[idx] = std::move(cell);
}

void TableView::updateCellAtIndex(std::ptrdiff_t idx) {
    if (!usedCells_.count(idx)) return;
    recycleCell(idx);
    updating_ = true;
    showCell(idx);
    updating_ = false;
}

void TableView::updateVisibleCells() {
    if (!getContainer()) return;
    const std::ptrdiff_t count = getCellCount();
    const Size view = getViewSize();
    const Vec2 offset = getContentOffset();
    const Node* container = getContainer();
    const float total = cellStarts_.back();

    // The stretch of the axis the view shows, as distances from the start of the table.
    float from = 0.0f, to = 0.0f;
    if (isHorizontal()) {
        const float scale = container->getScaleX() != 0.0f ? container->getScaleX() : 1.0f;
        from = -offset.x / scale;
        to = from + view.width / scale;
    } else {
        const float scale = container->getScaleY() != 0.0f ? container->getScaleY() : 1.0f;
        const float bottom = -offset.y / scale, top = bottom + view.height / scale;
        from = fillOrder_ == VerticalFillOrder::BOTTOM_UP ? bottom : total - top;
        to = fillOrder_ == VerticalFillOrder::BOTTOM_UP ? top : total - bottom;
    }
    // First cell ending after `from`, last cell starting before `to`.
    std::ptrdiff_t first =
        std::max<std::ptrdiff_t>((std::upper_bound(cellStarts_.begin(), cellStarts_.end(), from) - cellStarts_.begin()) - 1, 0);
    std::ptrdiff_t last =
        std::min<std::ptrdiff_t>((std::lower_bound(cellStarts_.begin(), cellStarts_.end(), to) - cellStarts_.begin()) - 1, count - 1);

    std::vector<std::ptrdiff_t> leaving;
    for (const auto& [idx, cell] : usedCells_) {
        if (idx < first || idx > last) leaving.push_back(idx);
    }
    for (std::ptrdiff_t idx : leaving) recycleCell(idx);

    updating_ = true;
    for (std::ptrdiff_t idx = first; idx <= last; ++idx) showCell(idx);
    updating_ = false;
}

void TableView::contentOffsetDidChange() {
    // The data source may move the table while it fills a cell; the fill in progress goes on.
    if (!updating_) updateVisibleCells();
}

// ---------------------------------------------------------------------------------------------------
// Touch
// ---------------------------------------------------------------------------------------------------
void TableView::dropTouchedCell() {
    if (!touchedCell_) return;
    RefPtr<TableViewCell> cell = std::move(touchedCell_);
    if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell.get());
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event)) return false;
    std::ptrdiff_t idx = indexAtContainerPoint(getContainer()->convertToNodeSpace(touch->getLocation()));
    if (TableViewCell* cell = cellAtIndex(idx)) {
        touchedCell_ = cell;
        if (tableDelegate_) tableDelegate_->tableCellHighlight(this, cell);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    if (isTouchMoved()) dropTouchedCell();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    RefPtr<TableView> keepAlive(this);  // the delegate may remove the table
    RefPtr<TableViewCell> cell = std::move(touchedCell_);
    const bool tapped = cell && !isTouchMoved();
    ScrollView::onTouchEnded(touch, event);
    if (!cell) return;
    if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell.get());
    if (!tapped || !isInsideView(touch->getLocation())) return;
    // Lifted on the cell it went down on, and the cell still shows that index.
    std::ptrdiff_t idx = indexAtContainerPoint(getContainer()->convertToNodeSpace(touch->getLocation()));
    if (idx != cell->getIdx() || cellAtIndex(idx) != cell.get()) return;
    if (tableDelegate_) tableDelegate_->tableCellTouched(this, cell.get());
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    dropTouchedCell();
    ScrollView::onTouchCancelled(touch, event);
}

}  // namespace stage
