// Scene: the root of a scene graph the Director runs. Layer: a full-screen node to group a scene's
// content. Both fill the design space and ignore their anchor for their position (their position is
// their bottom-left corner), while scaling and rotating about their centre.
#pragma once

#include "engine/scene/Node.h"

namespace stage {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    Scene();
    bool init() override;
    std::string getDescription() const override { return "Scene"; }
};

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    Layer();
    bool init() override;
    std::string getDescription() const override { return "Layer"; }
};

}  // namespace stage
