// Doctor2Load: the layout reader's loader for the class name "Doctor2"; it makes a new Doctor2
// (initialised) for the root of "Doctor2.ccbi", and sets the file's layer properties.
// Depends on: engine/layout (LayerLoader), Doctor2.
#pragma once

#include "engine/layout/NodeLoader.h"

class Doctor2Load : public stage::LayerLoader {
public:
    static stage::RefPtr<Doctor2Load> loader();
    stage::RefPtr<stage::Node> createNode(const stage::NodeDescription& description) override;
};
