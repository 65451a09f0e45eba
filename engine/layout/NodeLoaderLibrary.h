// NodeLoaderLibrary: the loaders a reader may use, by class name.
//
// The reader asks for the loader of a node's custom class first and falls back to the loader of its
// base class, so a library holds the default loaders under the base class names ("Node", "Layer",
// "LayerColor", "Sprite", "Menu", "MenuItemImage", "Label") and the game's loaders under its own class
// names ("SelectButton", "Doctor1"). The library keeps its loaders alive; readers keep the library
// alive. Not thread-safe: use it on the main thread, like the nodes it makes.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/base/Ref.h"
#include "engine/layout/NodeLoader.h"

namespace stage {

class NodeLoaderLibrary : public Ref {
public:
    // An empty library.
    static RefPtr<NodeLoaderLibrary> create() { return makeRef<NodeLoaderLibrary>(); }
    // A library holding the default loader of every base class.
    static RefPtr<NodeLoaderLibrary> newDefaultNodeLoaderLibrary();

    // Adds the default loaders (replacing any registered under the base class names).
    void registerDefaultNodeLoaders();

    // Registers `loader` under `className`, replacing an earlier one of that name.
    void registerNodeLoader(const std::string& className, RefPtr<NodeLoader> loader);
    void unregisterNodeLoader(const std::string& className);
    // The loader registered under `className`, or null.
    NodeLoader* getNodeLoader(std::string_view className) const;

    NodeLoaderLibrary() = default;

private:
    std::map<std::string, RefPtr<NodeLoader>, std::less<>> loaders_;
};

}  // namespace stage
