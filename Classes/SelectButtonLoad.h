// SelectButtonLoad: the layout reader's loader for the class name "SelectButton"; it makes a new
// SelectButton (initialised) for the node the file names so, and sets the file's layer properties.
// Depends on: engine/layout (LayerLoader), SelectButton.
#pragma once

#include "engine/layout/NodeLoader.h"

class SelectButtonLoad : public stage::LayerLoader {
public:
    static stage::RefPtr<SelectButtonLoad> loader();
    stage::RefPtr<stage::Node> createNode(const stage::NodeDescription& description) override;
};
