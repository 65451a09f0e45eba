// Parsing of node-graph files into NodeDescription trees.
//
// Every read goes through ByteCursor, which checks the bytes are there before it touches them, so a
// cut-short or forged file can only ever produce a refusal. Counts are checked against the node budget
// before any child is read, and recursion stops at kNodeGraphMaxDepth, so neither memory nor stack
// grows with what a file claims, only with what it holds.
#include "engine/layout/NodeGraphFormat.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/base/Strings.h"

namespace stage {

// The comparison is exact and case-sensitive, so "sprite" or an empty name is refused. The parser
// asks this before readClassBlock picks its branch. A kind added here that carries fields of its
// own also needs a branch there, or its first bytes would be taken for the child count.
bool isNodeGraphBaseClass(std::string_view className) {
    using namespace NodeGraphClass;
    for (std::string_view known : {kNode, kLayer, kLayerColor, kSprite, kMenu, kMenuItemImage, kLabel}) {
        if (className == known) return true;
    }
    return false;
}

namespace {

// True when `s` is well-formed UTF-8 (shortest forms only, no surrogates, nothing above U+10FFFF) and
// holds no NUL byte.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        // The high bits of the lead byte tell how many continuation bytes follow; the low bits
        // start the code point, and each continuation byte adds six more. For C3 A9, extra is 1
        // and cp starts as 3, then becomes (3 << 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // A continuation byte in lead position (0x80 to 0xBF) or a byte from 0xF8 up ends
            // here.
            return false;
        }
        // The sequence needs extra + 1 bytes counted from the lead byte. With a three-byte lead
        // and one byte after it, 2 <= 2 refuses the string before s[i + k] could run past its end.
        if (s.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by the number of continuation bytes; slot 0 is never used, since extra is at
        // least 1 here. C0 AF decodes to 0x2F, which is below 0x80 and so an overlong form that is
        // refused.
        static constexpr std::array<uint32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Bounds-checked little-endian reads. The first failure is kept; later reads fail too, so callers can
// check once after a group of fields.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // An empty error_ is the success state, so there is no separate flag. fail() always appends
    // the offset, which keeps the text non-empty after a failure.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t offset() const { return offset_; }
    // Cannot wrap: offset_ moves only after a check that enough bytes are left, so it never passes
    // size_.
    size_t remaining() const { return size_ - offset_; }

    // The offset reported is where the cursor stands, which for a rejected number is just past it:
    // a wrong version is reported at byte 6, after four bytes of magic and two of version.
    void fail(const std::string& reason) {
        if (error_.empty()) error_ = formatString("%s at byte %zu", reason.c_str(), offset_);
    }

    // All or nothing: on failure neither out nor the offset changes, so the integer readers below
    // return the zeros they start from.
    bool bytes(void* out, size_t n, const char* what) {
        if (!ok()) return false;
        if (remaining() < n) {
            fail(formatString("%s cut short", what));
            return false;
        }
        std::memcpy(out, data_ + offset_, n);
        offset_ += n;
        return true;
    }

    uint8_t u8(const char* what) {
        uint8_t v = 0;
        bytes(&v, 1, what);
        return v;
    }
    uint16_t u16(const char* what) {
        uint8_t b[2] = {0, 0};
        bytes(b, 2, what);
        // Built by shifting, so the result does not depend on the host's byte order: 34 12 gives
        // 0x1234.
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t u32(const char* what) {
        uint8_t b[4] = {0, 0, 0, 0};
        bytes(b, 4, what);
        // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more
        // shifted by 24 would reach the sign bit.
        return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    }
    int32_t i32(const char* what) { return static_cast<int32_t>(u32(what)); }

    // Infinities and NaN stop here, so the properties and the font size hold only finite numbers.
    // A read that is cut short gives 0.
    float f32(const char* what) {
        uint32_t bits = u32(what);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (ok() && !std::isfinite(v)) {
            fail(formatString("%s is not a finite number", what));
            return 0.0f;
        }
        return v;
    }

    bool boolean(const char* what) {
        uint8_t v = u8(what);
        if (ok() && v > 1) fail(formatString("%s is %u, not 0 or 1", what, v));
        return v == 1;
    }

    // The length is checked against the limit and the bytes left before anything is allocated, so
    // a claim of 65535 bytes costs nothing. The offset passes the text only once it has proved
    // valid, so a UTF-8 error is reported at the start of the text.
    std::string string(const char* what) {
        uint16_t length = u16(what);
        if (!ok()) return {};
        if (length > kNodeGraphMaxStringLength) {
            fail(formatString("%s is %u bytes long, more than %zu", what, length, kNodeGraphMaxStringLength));
            return {};
        }
        if (remaining() < length) {
            fail(formatString("%s claims %u bytes but %zu are left", what, length, remaining()));
            return {};
        }
        std::string s(reinterpret_cast<const char*>(data_ + offset_), length);
        if (!isValidUtf8(s)) {
            fail(formatString("%s is not UTF-8", what));
            return {};
        }
        offset_ += length;
        return s;
    }

    BindingTarget target(const char* what) {
        uint8_t v = u8(what);
        if (ok() && v > static_cast<uint8_t>(BindingTarget::Owner)) fail(formatString("%s %u is unknown", what, v));
        // ok() is asked again after the range check, so an unknown value becomes None and never an
        // enum value without a name.
        return static_cast<BindingTarget>(ok() ? v : 0);
    }

private:
    // Borrowed: the caller's buffer must outlive the cursor. Strings are copied out, so the
    // finished descriptions do not point into it.
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    std::string error_;
};

// Bits of the property mask, in the order their fields follow it.
enum PropertyBit : uint16_t {
    kPosition = 1 << 0,
    kAnchorPoint = 1 << 1,
    kContentSize = 1 << 2,
    kScale = 1 << 3,
    kRotation = 1 << 4,
    kVisible = 1 << 5,
    kTag = 1 << 6,
    kZOrder = 1 << 7,
    kOpacity = 1 << 8,
    kColor = 1 << 9,
    // Covers bits 0 to 9 (0x3FF). A new property must raise this shift and be read in
    // readProperties at its place in bit order.
    kKnownBits = (1 << 10) - 1,
};

// The fields carry no tags or lengths; the mask alone says what follows, so these reads must stay
// in bit order. Mask 0x0041 means a position (8 bytes) and then a tag (4 bytes).
void readProperties(ByteCursor& in, NodeProperties& p) {
    uint16_t mask = in.u16("property mask");
    if (!in.ok()) return;
    // The size of an unknown field cannot be known, so it cannot be skipped; mask 0x0400 is
    // refused.
    if (mask & ~kKnownBits) {
        in.fail(formatString("property mask 0x%04x has unknown bits", mask));
        return;
    }
    if (mask & kPosition) {
        // x is read in a statement of its own; two reads as arguments of an ordinary call could
        // run in either order and swap the coordinates.
        float x = in.f32("position x");
        p.position = Vec2{x, in.f32("position y")};
    }
    if (mask & kAnchorPoint) {
        float x = in.f32("anchor x");
        p.anchorPoint = Vec2{x, in.f32("anchor y")};
    }
    if (mask & kContentSize) {
        float w = in.f32("content width");
        p.contentSize = Size{w, in.f32("content height")};
    }
    if (mask & kScale) {
        float x = in.f32("scale x");
        p.scale = Vec2{x, in.f32("scale y")};
    }
    if (mask & kRotation) p.rotation = in.f32("rotation");
    if (mask & kVisible) p.visible = in.boolean("visible");
    if (mask & kTag) p.tag = in.i32("tag");
    if (mask & kZOrder) p.zOrder = in.i32("z-order");
    if (mask & kOpacity) p.opacity = in.u8("opacity");
    if (mask & kColor) {
        uint8_t r = in.u8("colour");
        uint8_t g = in.u8("colour");
        p.color = Color3B{r, g, in.u8("colour")};
    }
}

// Checks that a name is present exactly when something is bound to it.
void checkBinding(ByteCursor& in, const std::string& name, BindingTarget target, const char* what) {
    if (!in.ok()) return;
    if (target == BindingTarget::None && !name.empty()) {
        in.fail(formatString("%s \"%s\" has no target", what, name.c_str()));
    } else if (target != BindingTarget::None && name.empty()) {
        in.fail(formatString("%s target without a name", what));
    }
}

ImageSource readImageSource(ByteCursor& in) {
    uint8_t v = in.u8("image source");
    if (in.ok() && v > static_cast<uint8_t>(ImageSource::SpriteFrame)) in.fail(formatString("image source %u is unknown", v));
    return static_cast<ImageSource>(in.ok() ? v : 0);
}

// The base class alone selects the fields, so a layout can be parsed without knowing the game's
// custom classes. Kinds without a branch take no bytes here.
void readClassBlock(ByteCursor& in, NodeDescription& n) {
    using namespace NodeGraphClass;
    if (n.baseClass == kSprite) {
        n.imageSource = readImageSource(in);
        n.image = in.string("sprite image");
    } else if (n.baseClass == kMenuItemImage) {
        n.imageSource = readImageSource(in);
        n.image = in.string("normal image");
        n.selectedImage = in.string("selected image");
        n.disabledImage = in.string("disabled image");
        n.enabled = in.boolean("enabled");
        n.handlerName = in.string("handler name");
        n.handlerTarget = in.target("handler target");
        checkBinding(in, n.handlerName, n.handlerTarget, "handler");
    } else if (n.baseClass == kLabel) {
        n.text = in.string("label text");
        n.fontName = in.string("font name");
        n.fontSize = in.f32("font size");
        // Zero is refused and kNodeGraphMaxFontSize itself is accepted.
        if (in.ok() && !(n.fontSize > 0.0f && n.fontSize <= kNodeGraphMaxFontSize)) {
            in.fail(formatString("font size %g is outside (0, %g]", static_cast<double>(n.fontSize),
                                 static_cast<double>(kNodeGraphMaxFontSize)));
        }
    }
}

// Holds one cursor and one running node count for a single file. parseFile() uses both up, so each
// file needs a new Parser.
class Parser {
public:
    Parser(const uint8_t* data, size_t size) : in_(data, size) {}

    // The steps need no early return, because the cursor keeps the first failure and makes later
    // reads fail. A partly filled root is dropped, so the caller gets a whole tree or nothing.
    std::optional<NodeDescription> parseFile() {
        char magic[4] = {0, 0, 0, 0};
        in_.bytes(magic, 4, "magic");
        if (in_.ok() && std::memcmp(magic, kNodeGraphMagic, 4) != 0) in_.fail("not a node-graph file (wrong magic)");
        uint16_t version = in_.u16("version");
        if (in_.ok() && version != kNodeGraphVersion) {
            in_.fail(formatString("version %u is not the supported %u", version, kNodeGraphVersion));
        }
        NodeDescription root;
        if (in_.ok()) parseNode(root, 1);
        if (in_.ok() && in_.remaining() != 0) in_.fail(formatString("%zu bytes after the root node", in_.remaining()));
        if (!in_.ok()) return std::nullopt;
        return root;
    }

    // Refers into the cursor, so it must be copied before the parser goes away.
    const std::string& error() const { return in_.error(); }

private:
    // Reads one node and then, recursively, its children, in the order of the format. The smallest
    // node, a "Node" with empty names, no properties and no children, takes 15 bytes.
    void parseNode(NodeDescription& n, size_t depth) {
        n.baseClass = in_.string("base class");
        if (in_.ok() && !isNodeGraphBaseClass(n.baseClass)) {
            in_.fail(formatString("unknown base class \"%s\"", n.baseClass.c_str()));
        }
        n.customClass = in_.string("custom class");
        n.memberName = in_.string("member name");
        n.memberTarget = in_.target("member target");
        checkBinding(in_, n.memberName, n.memberTarget, "member");
        if (in_.ok()) readProperties(in_, n.properties);
        if (in_.ok()) readClassBlock(in_, n);

        uint16_t childCount = in_.u16("child count");
        if (!in_.ok()) return;
        // A node at the deepest level is accepted as long as it has no children.
        if (childCount > 0 && depth >= kNodeGraphMaxDepth) {
            in_.fail(formatString("nesting deeper than %zu levels", kNodeGraphMaxDepth));
            return;
        }
        // Every node a file holds was announced by its parent's count, so the sum of the counts is
        // the file's node count, known before any of those nodes is read.
        if (childCount > kNodeGraphMaxNodes - declaredNodes_) {
            in_.fail(formatString("%u more children would exceed %zu nodes", childCount, kNodeGraphMaxNodes));
            return;
        }
        // The check above keeps this total within kNodeGraphMaxNodes, so the subtraction there
        // cannot wrap. If the root declares 4000 children the total is 4001, and 95 more may still
        // be declared.
        declaredNodes_ += childCount;
        for (uint16_t i = 0; i < childCount && in_.ok(); ++i) {
            // The child is filled in place. The reference stays valid during the recursion because
            // only this loop appends to n.children.
            n.children.emplace_back();
            parseNode(n.children.back(), depth + 1);
            // A menu's children are its buttons; the menu relies on it.
            if (in_.ok() && n.baseClass == NodeGraphClass::kMenu &&
                n.children.back().baseClass != NodeGraphClass::kMenuItemImage) {
                in_.fail(formatString("a Menu holds a \"%s\"; it may hold only MenuItemImage nodes",
                                      n.children.back().baseClass.c_str()));
            }
        }
    }

    ByteCursor in_;
    size_t declaredNodes_ = 1;  // the root
};

}  // namespace

// Null data counts as an empty file and fails with "magic cut short at byte 0". On success *error
// is left as it was.
std::optional<NodeDescription> parseNodeGraph(const uint8_t* data, size_t size, std::string* error) {
    if (data == nullptr) size = 0;
    static const uint8_t kNothing = 0;
    Parser parser(data ? data : &kNothing, size);
    std::optional<NodeDescription> root = parser.parseFile();
    if (!root && error) *error = parser.error();
    return root;
}

}  // namespace stage
