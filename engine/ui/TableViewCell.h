// TableViewCell: one cell of a TableView, a plain node that the table places, recycles and hands back
// to its data source for reuse.
//
// The data source fills a cell with whatever it shows (its children) and the table sets its index and
// position: the cell's position is its bottom-left corner inside the table's container. A cell that
// scrolls out of view is taken out of the container and kept for TableView::dequeueCell(); its index
// is then kInvalidIndex and its children stay as the data source left them, so a reused cell is
// refilled, not rebuilt.
// Depends on: Node.
#pragma once

#include <cstddef>

#include "engine/scene/Node.h"

namespace stage {

class TableViewCell : public Node {
public:
    static constexpr std::ptrdiff_t kInvalidIndex = -1;

    static RefPtr<TableViewCell> create();

    // The index the cell shows, or kInvalidIndex while it waits for reuse.
    std::ptrdiff_t getIdx() const { return idx_; }
    void setIdx(std::ptrdiff_t idx) { idx_ = idx; }
    // Forgets the index (the table does this when it recycles the cell).
    void reset() { idx_ = kInvalidIndex; }

    std::string getDescription() const override { return "TableViewCell"; }

private:
    std::ptrdiff_t idx_ = kInvalidIndex;
};

}  // namespace stage
