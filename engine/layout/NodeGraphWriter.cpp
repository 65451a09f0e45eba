// Writing of node-graph files; the mirror of parseNodeGraph(), field for field.
#include "engine/layout/NodeGraphWriter.h"

#include <cmath>
#include <cstring>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

namespace stage {

namespace {

// Serialises a node tree to bytes in memory and, on request, to a file. A sink appends values to
// the caller's vector and remembers the first failure, while a recursive writer feeds it each node
// ahead of that node's children. Failures do not unwind: the sink holds the reason, the walk stops
// at the next node it enters, and the vector is emptied at the end. Finished bytes count as good
// only once parseNodeGraph() has accepted them. Values carry no labels, so the order of the calls
// is the format, and a change here needs its twin in the parser.
class ByteSink {
public:
    explicit ByteSink(std::vector<uint8_t>& out) : out_(out) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // An empty error_ stands for success, so a reason must never be empty. The first one wins
    // because later failures may only follow from it.
    void fail(const std::string& reason) {
        if (error_.empty()) error_ = reason;
    }

    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) {
        // Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12.
        out_.push_back(static_cast<uint8_t>(v));
        out_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<uint8_t>(v >> shift));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v, const char* what) {
        // The failure is only noted and the four bytes still go out; writeToBytes() clears them
        // with the rest.
        if (!std::isfinite(v)) fail(formatString("%s is not a finite number", what));
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void string(const std::string& s, const char* what) {
        if (s.size() > kNodeGraphMaxStringLength) {
            fail(formatString("%s is %zu bytes long, more than %zu", what, s.size(), kNodeGraphMaxStringLength));
            return;
        }
        u16(static_cast<uint16_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void target(BindingTarget t) { u8(static_cast<uint8_t>(t)); }

private:
    std::vector<uint8_t>& out_;
    std::string error_;
};

void writeProperties(ByteSink& out, const NodeProperties& p) {
    // A bit records that a property is present, not what it holds: visible set to false still sets
    // bit 5 and writes a 0 byte. Position and visible alone give 1 + 32 = 33, so the bytes 21 00,
    // then two floats and one byte, 11 in all.
    uint16_t mask = 0;
    if (p.position) mask |= 1 << 0;
    if (p.anchorPoint) mask |= 1 << 1;
    if (p.contentSize) mask |= 1 << 2;
    if (p.scale) mask |= 1 << 3;
    if (p.rotation) mask |= 1 << 4;
    if (p.visible) mask |= 1 << 5;
    if (p.tag) mask |= 1 << 6;
    if (p.zOrder) mask |= 1 << 7;
    if (p.opacity) mask |= 1 << 8;
    if (p.color) mask |= 1 << 9;
    out.u16(mask);
    if (p.position) {
        out.f32(p.position->x, "position x");
        out.f32(p.position->y, "position y");
    }
    if (p.anchorPoint) {
        out.f32(p.anchorPoint->x, "anchor x");
        out.f32(p.anchorPoint->y, "anchor y");
    }
    if (p.contentSize) {
        out.f32(p.contentSize->width, "content width");
        out.f32(p.contentSize->height, "content height");
    }
    if (p.scale) {
        out.f32(p.scale->x, "scale x");
        out.f32(p.scale->y, "scale y");
    }
    if (p.rotation) out.f32(*p.rotation, "rotation");
    if (p.visible) out.boolean(*p.visible);
    if (p.tag) out.i32(*p.tag);
    if (p.zOrder) out.i32(*p.zOrder);
    if (p.opacity) out.u8(*p.opacity);
    if (p.color) {
        out.u8(p.color->r);
        out.u8(p.color->g);
        out.u8(p.color->b);
    }
}

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    void writeFile(const NodeDescription& root) {
        for (char c : kNodeGraphMagic) out_.u8(static_cast<uint8_t>(c));
        out_.u16(kNodeGraphVersion);
        writeNode(root, 1);
    }

    const ByteSink& sink() const { return out_; }

private:
    void writeNode(const NodeDescription& n, size_t depth) {
        using namespace NodeGraphClass;
        // Tested on entry, so once something has failed the loops still running in the ancestors
        // pass over their remaining children without writing.
        if (!out_.ok()) return;
        if (!isNodeGraphBaseClass(n.baseClass)) {
            out_.fail(formatString("unknown base class \"%s\"", n.baseClass.c_str()));
            return;
        }
        out_.string(n.baseClass, "base class");
        out_.string(n.customClass, "custom class");
        out_.string(n.memberName, "member name");
        out_.target(n.memberTarget);
        writeProperties(out_, n.properties);
        if (n.baseClass == kSprite) {
            out_.u8(static_cast<uint8_t>(n.imageSource));
            out_.string(n.image, "sprite image");
        } else if (n.baseClass == kMenuItemImage) {
            out_.u8(static_cast<uint8_t>(n.imageSource));
            out_.string(n.image, "normal image");
            out_.string(n.selectedImage, "selected image");
            out_.string(n.disabledImage, "disabled image");
            out_.boolean(n.enabled);
            out_.string(n.handlerName, "handler name");
            out_.target(n.handlerTarget);
        } else if (n.baseClass == kLabel) {
            out_.string(n.text, "label text");
            out_.string(n.fontName, "font name");
            out_.f32(n.fontSize, "font size");
        }
        // The root is at depth 1, so a node on the deepest permitted level may exist but may not
        // have children. This also bounds the recursion.
        if (!n.children.empty() && depth >= kNodeGraphMaxDepth) {
            out_.fail(formatString("nesting deeper than %zu levels", kNodeGraphMaxDepth));
            return;
        }
        // Children are counted by their parent before any is written: a root with 3 children makes
        // 1 + 3 = 4, and each child later adds only its own children.
        nodeCount_ += n.children.size();
        if (nodeCount_ > kNodeGraphMaxNodes) {
            out_.fail(formatString("more than %zu nodes", kNodeGraphMaxNodes));
            return;
        }
        out_.u16(static_cast<uint16_t>(n.children.size()));
        for (const NodeDescription& child : n.children) writeNode(child, depth + 1);
    }

    ByteSink out_;
    // Starts at 1 because no parent counts the root. It is never reset, so a Writer serves one
    // tree.
    size_t nodeCount_ = 1;  // the root
};

}  // namespace

bool NodeGraphWriter::writeToBytes(const NodeDescription& root, std::vector<uint8_t>& out, std::string* error) {
    // The sink only appends, so leftover bytes would end up ahead of the magic.
    out.clear();
    Writer writer(out);
    writer.writeFile(root);
    std::string reason = writer.sink().error();
    // The remaining rules (names bound to nothing, font sizes, UTF-8) live in one place, the parser:
    // reading our own output back catches every one of them and guarantees that what we write is
    // what the game will read.
    if (reason.empty()) {
        // The parsed tree itself is dropped; only whether parsing worked matters, and on failure
        // the parser's reason is what the caller gets.
        std::optional<NodeDescription> check = parseNodeGraph(out.data(), out.size(), &reason);
        if (check) return true;
    }
    out.clear();
    if (error) *error = reason;
    return false;
}

bool NodeGraphWriter::writeToFile(const NodeDescription& root, const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string reason;
    // The bytes are complete and checked before the path is touched, so a rejected tree leaves an
    // existing file as it was.
    if (!writeToBytes(root, bytes, &reason)) {
        log("NodeGraphWriter: cannot write %s: %s", path.c_str(), reason.c_str());
        if (error) *error = reason;
        return false;
    }
    if (!FileUtils::writeDataAtomically(path, bytes.data(), bytes.size())) {
        if (error) *error = "the file could not be written";
        return false;
    }
    return true;
}

}  // namespace stage
