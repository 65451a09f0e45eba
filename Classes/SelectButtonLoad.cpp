// The layout reader's loader of the selector overlay.
#include "Classes/SelectButtonLoad.h"

#include "Classes/SelectButton.h"

stage::RefPtr<SelectButtonLoad> SelectButtonLoad::loader() { return stage::makeRef<SelectButtonLoad>(); }

stage::RefPtr<stage::Node> SelectButtonLoad::createNode(const stage::NodeDescription& /*description*/) {
    return SelectButton::create();
}
