// The loader library: a name -> loader map with the engine's defaults.
#include "engine/layout/NodeLoaderLibrary.h"

#include <cassert>

namespace stage {

// Maps class names to loaders and fills the map with one default per base class. Registering under
// a name already taken replaces its loader, so game loaders that are to override a default must be
// registered after the defaults. Lookup hands out a borrowed pointer, which the map's reference
// keeps alive until that name is replaced or removed.
RefPtr<NodeLoaderLibrary> NodeLoaderLibrary::newDefaultNodeLoaderLibrary() {
    RefPtr<NodeLoaderLibrary> library = create();
    library->registerDefaultNodeLoaders();
    return library;
}

void NodeLoaderLibrary::registerDefaultNodeLoaders() {
    using namespace NodeGraphClass;
    registerNodeLoader(std::string(kNode), PlainNodeLoader::loader());
    registerNodeLoader(std::string(kLayer), LayerLoader::loader());
    registerNodeLoader(std::string(kLayerColor), LayerColorLoader::loader());
    registerNodeLoader(std::string(kSprite), SpriteLoader::loader());
    registerNodeLoader(std::string(kMenu), MenuLoader::loader());
    registerNodeLoader(std::string(kMenuItemImage), MenuItemImageLoader::loader());
    registerNodeLoader(std::string(kLabel), LabelLoader::loader());
}

void NodeLoaderLibrary::registerNodeLoader(const std::string& className, RefPtr<NodeLoader> loader) {
    assert(loader && "registerNodeLoader needs a loader; use unregisterNodeLoader to remove one");
    assert(!className.empty() && "a loader needs a class name to be found by");
    // The asserts vanish when NDEBUG is defined; this test then still keeps null loaders and empty
    // names out.
    if (!loader || className.empty()) return;
    loaders_[className] = std::move(loader);
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) { loaders_.erase(className); }

NodeLoader* NodeLoaderLibrary::getNodeLoader(std::string_view className) const {
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
    auto it = loaders_.find(className);
    return it == loaders_.end() ? nullptr : it->second.get();
}

}  // namespace stage
