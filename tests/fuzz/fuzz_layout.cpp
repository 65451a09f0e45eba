// Fuzzes the node-graph (layout) reader: any bytes must be refused or read without a crash, a read
// past the input or undefined behaviour. Two promises are checked as well: the format has one byte
// sequence per tree, so whatever the parser accepts the writer must give back byte for byte; and a tree
// that parses builds and binds through the default loaders (with an owner that takes every member and
// resolves every handler, and every item pressed once).
// Picture files are the one thing taken out before building: a name from the input would send the
// texture cache to whatever file it names on this machine, which makes runs slow and machine-bound
// and fuzzes the PNG reader (fuzz_png does that). Sprite-frame names stay: they only ask a cache.
#include "engine/base/Log.h"
#include "engine/layout/NodeGraphFormat.h"
#include "engine/layout/NodeGraphReader.h"
#include "engine/layout/NodeGraphWriter.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace stage;

namespace {

class Owner : public Ref, public MemberVariableAssigner, public SelectorResolver {
public:
    bool onAssignMember(Ref*, const std::string&, Node* node) override {
        if (!node) std::abort();
        ++assigned;
        return true;
    }
    std::function<void(Ref*)> onResolveMenuItemSelector(Ref*, const std::string&) override {
        return [this](Ref* sender) {
            if (!sender) std::abort();
            ++pressed;
        };
    }
    int assigned = 0;
    int pressed = 0;
};

void dropPictureFiles(NodeDescription& d) {
    if (d.imageSource == ImageSource::File) {
        d.image.clear();
        d.selectedImage.clear();
        d.disabledImage.clear();
    }
    for (NodeDescription& child : d.children) dropPictureFiles(child);
}

void pressEveryItem(Node* node) {
    if (auto* item = dynamic_cast<MenuItem*>(node)) item->activate();
    for (const RefPtr<Node>& child : node->getChildren()) pressEveryItem(child.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so the sanitizer sees any read past the end.
    std::vector<uint8_t> input(data, data + size);
    std::optional<NodeDescription> tree = parseNodeGraph(input.data(), input.size());
    if (!tree) return 0;

    std::vector<uint8_t> again;
    if (!NodeGraphWriter::writeToBytes(*tree, again) || again != input) std::abort();

    static RefPtr<NodeLoaderLibrary> library = NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    dropPictureFiles(*tree);
    RefPtr<Owner> owner = makeRef<Owner>();
    NodeGraphReader reader(library.get());
    RefPtr<Node> root = reader.readNodeGraph(*tree, owner.get(), "fuzz.ccbi");
    if (!root) std::abort();  // the default loaders make every kind the parser accepts
    pressEveryItem(root.get());
    return 0;
}
