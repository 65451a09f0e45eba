// Doctor3Load: the layout reader's loader for the class name "Doctor3"; it makes a new Doctor3
// (initialised) for the root of "Doctor3.ccbi", and sets the file's layer properties.
// Depends on: engine/layout (LayerLoader), Doctor3.
#pragma once

#include "engine/layout/NodeLoader.h"

class Doctor3Load : public stage::LayerLoader {
public:
    static stage::RefPtr<Doctor3Load> loader();
    stage::RefPtr<stage::Node> createNode(const stage::NodeDescription& description) override;
};
