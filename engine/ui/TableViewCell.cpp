// The table cell: nothing but its index.
#include "engine/ui/TableViewCell.h"

namespace stage {

RefPtr<TableViewCell> TableViewCell::create() { return createWithInit<TableViewCell>(); }

}  // namespace stage
