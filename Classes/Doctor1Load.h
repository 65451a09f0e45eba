// Doctor1Load: the layout reader's loader for the class name "Doctor1"; it makes a new Doctor1
// (initialised) for the root of "Doctor1.ccbi", and sets the file's layer properties.
// Depends on: engine/layout (LayerLoader), Doctor1.
#pragma once

#include "engine/layout/NodeLoader.h"

class Doctor1Load : public stage::LayerLoader {
public:
    static stage::RefPtr<Doctor1Load> loader();
    stage::RefPtr<stage::Node> createNode(const stage::NodeDescription& description) override;
};
