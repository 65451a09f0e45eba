// The node-graph file: a scene layout made in our tools and read by NodeGraphReader, and
// NodeDescription, the in-memory form of one node of it that both the writer and the reader use.
//
// A layout is a tree of nodes of seven kinds (Node, Layer, LayerColor, Sprite, Menu, MenuItemImage,
// Label) with their transform and look, an optional custom class per node (the game's own layer
// classes), member names the game binds to its fields, and menu-item handler names it binds to its
// methods. This header says what the bytes are; parseNodeGraph() checks every one of them.
//
// ---------------------------------------------------------------------------------------------------
// Format, version 1
// ---------------------------------------------------------------------------------------------------
// All integers are little-endian and fixed-width; f32 is an IEEE-754 binary32, little-endian, and must
// be finite. A bool is a u8 that is 0 or 1. A string is a u16 byte length followed by that many bytes
// of UTF-8 (no terminator, no NUL byte), at most kMaxStringLength bytes.
//
//   file      := magic "ZGLY" (4 bytes) | version u16 (= 1) | node        -- nothing may follow the root
//   node      := baseClass string       -- one of the seven kinds above, exactly as spelled
//                customClass string     -- "" or the class name a registered loader answers to
//                memberName string | memberTarget u8
//                properties
//                classBlock             -- depends on baseClass, below
//                childCount u16 | node * childCount
//   target    := 0 none | 1 document root | 2 owner; the name is "" exactly when the target is none
//   properties:= mask u16, then the fields whose bit is set, in bit order (other bits must be 0):
//                bit 0 position     f32 x, f32 y
//                bit 1 anchor point f32 x, f32 y
//                bit 2 content size f32 width, f32 height
//                bit 3 scale        f32 x, f32 y
//                bit 4 rotation     f32 degrees, clockwise
//                bit 5 visible      bool
//                bit 6 tag          i32
//                bit 7 z-order      i32
//                bit 8 opacity      u8
//                bit 9 colour       u8 red, u8 green, u8 blue
//                A field that is not present keeps the value the node's class gives it (a sprite takes
//                its size from its picture, a layer fills the design space).
//   classBlock:
//     Node, Layer, LayerColor, Menu: empty (a colour layer takes its colour, opacity and size from the
//                properties)
//     Sprite:        imageSource u8 (0 file, 1 sprite frame) | image string ("" makes an empty sprite)
//     MenuItemImage: imageSource u8 | normal string | selected string | disabled string | enabled bool
//                    | handlerName string | handlerTarget u8    (same rule as the member target)
//     Label:         text string | fontName string | fontSize f32 (0 < size <= kMaxFontSize)
//
// A Menu's children are all MenuItemImage nodes.
// Limits: at most kMaxNodes nodes in a file and kMaxDepth levels (the root is level 1); a childCount
// above what is left of the node budget is refused before anything is read for it.
//
// Not here: building nodes from a description (NodeGraphReader and the loaders do that) and writing
// (NodeGraphWriter). Depends on engine/base only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace stage {

inline constexpr char kNodeGraphMagic[4] = {'Z', 'G', 'L', 'Y'};
inline constexpr uint16_t kNodeGraphVersion = 1;
inline constexpr size_t kNodeGraphMaxStringLength = 1024;
inline constexpr size_t kNodeGraphMaxNodes = 4096;
inline constexpr size_t kNodeGraphMaxDepth = 32;
inline constexpr float kNodeGraphMaxFontSize = 512.0f;

// The base classes a layout may name. Custom classes always stand on one of these.
namespace NodeGraphClass {
inline constexpr std::string_view kNode = "Node";
inline constexpr std::string_view kLayer = "Layer";
inline constexpr std::string_view kLayerColor = "LayerColor";
inline constexpr std::string_view kSprite = "Sprite";
inline constexpr std::string_view kMenu = "Menu";
inline constexpr std::string_view kMenuItemImage = "MenuItemImage";
inline constexpr std::string_view kLabel = "Label";
}  // namespace NodeGraphClass

// True for the seven base class names above.
bool isNodeGraphBaseClass(std::string_view className);

// Who a member or a menu-item handler is bound to.
enum class BindingTarget : uint8_t {
    None = 0,
    DocumentRoot = 1,  // the root node of the file
    Owner = 2,         // the object the caller passed to the reader
};

// Where a sprite's or a menu item's pictures come from.
enum class ImageSource : uint8_t {
    File = 0,         // a picture file, through the texture cache
    SpriteFrame = 1,  // a frame name, from the sprite-frame cache
};

// The properties a layout may set; an empty optional keeps the class's own value.
struct NodeProperties {
    std::optional<Vec2> position;
    std::optional<Vec2> anchorPoint;
    std::optional<Size> contentSize;
    std::optional<Vec2> scale;  // x and y
    std::optional<float> rotation;
    std::optional<bool> visible;
    std::optional<int32_t> tag;
    std::optional<int32_t> zOrder;
    std::optional<uint8_t> opacity;
    std::optional<Color3B> color;

    bool operator==(const NodeProperties&) const = default;
};

// One node of a layout. Fields that the base class's block does not hold (a label's text on a sprite)
// are not written and read back empty.
struct NodeDescription {
    std::string baseClass{NodeGraphClass::kNode};
    std::string customClass;

    std::string memberName;
    BindingTarget memberTarget = BindingTarget::None;

    NodeProperties properties;

    // Sprite: `image`. MenuItemImage: `image` (normal), `selectedImage`, `disabledImage` ("" for none).
    ImageSource imageSource = ImageSource::File;
    std::string image;
    std::string selectedImage;
    std::string disabledImage;

    // MenuItemImage: whether it takes taps, and the handler its callback is bound to.
    bool enabled = true;
    std::string handlerName;
    BindingTarget handlerTarget = BindingTarget::None;

    // Label.
    std::string text;
    std::string fontName;
    float fontSize = 0.0f;

    std::vector<NodeDescription> children;

    bool operator==(const NodeDescription&) const = default;
};

// Parses a whole file. On any fault (wrong magic or version, a field cut short, a bound exceeded, a
// value out of range, bytes left after the root) it returns nothing and, if `error` is given, a short
// reason with the byte offset where it was found. Never reads outside [data, data + size).
std::optional<NodeDescription> parseNodeGraph(const uint8_t* data, size_t size, std::string* error = nullptr);

}  // namespace stage
