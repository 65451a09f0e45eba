// compileLayout(): a parsed layout source (Layout.h) written as the binary node-graph file the game
// reads, through the engine's layout writer (engine/layout/NodeGraphWriter.h).
//
// The text form says nothing about binding targets: its members and handlers all belong to the
// document root, the custom-class layer the game's loader makes (SelectButton, Doctor1, ...), which
// is how every layout of the game is bound. A property left at the text form's default is not written,
// so the node keeps its class's own value (a sprite's size is its picture's); the position is always
// written, so a menu stands where the source puts it (0,0 unless given), not at the menu class's own
// default, the centre of the screen.
#include <filesystem>

#include "engine/layout/NodeGraphWriter.h"
#include "tools/assetgen/Layout.h"

namespace assetgen {

namespace {

stage::NodeDescription describe(const LayoutNode& n) {
    stage::NodeDescription d;
    d.baseClass = n.className;
    d.customClass = n.customClass;
    if (!n.memberName.empty()) {
        d.memberName = n.memberName;
        d.memberTarget = stage::BindingTarget::DocumentRoot;
    }

    auto f = [](double v) { return static_cast<float>(v); };
    stage::NodeProperties& p = d.properties;
    p.position = stage::Vec2{f(n.position.x), f(n.position.y)};
    if (n.hasAnchor) p.anchorPoint = stage::Vec2{f(n.anchor.x), f(n.anchor.y)};
    if (n.size.x != 0 || n.size.y != 0) p.contentSize = stage::Size{f(n.size.x), f(n.size.y)};
    if (n.scale.x != 1 || n.scale.y != 1) p.scale = stage::Vec2{f(n.scale.x), f(n.scale.y)};
    if (n.rotation != 0) p.rotation = f(n.rotation);
    if (!n.visible) p.visible = false;
    if (n.tag != -1) p.tag = n.tag;
    if (n.zOrder != 0) p.zOrder = n.zOrder;
    if (n.opacity != 255) p.opacity = static_cast<uint8_t>(n.opacity);
    stage::Color3B color{n.color[0], n.color[1], n.color[2]};
    if (color != stage::Color3B::WHITE) p.color = color;

    if (n.className == "Sprite") {
        bool fromFrame = !n.spriteFrame.empty();
        d.imageSource = fromFrame ? stage::ImageSource::SpriteFrame : stage::ImageSource::File;
        d.image = fromFrame ? n.spriteFrame : n.spriteFile;
    } else if (n.className == "MenuItemImage") {
        d.imageSource = stage::ImageSource::File;
        d.image = n.normalImage;
        d.selectedImage = n.selectedImage;
        d.disabledImage = n.disabledImage;
        d.enabled = n.enabled;
        if (!n.handler.empty()) {
            d.handlerName = n.handler;
            d.handlerTarget = stage::BindingTarget::DocumentRoot;
        }
    } else if (n.className == "Label") {
        d.text = n.text;
        d.fontName = n.font;
        d.fontSize = f(n.fontSize);
    }

    d.children.reserve(n.children.size());
    for (const LayoutNode& child : n.children) d.children.push_back(describe(child));
    return d;
}

}  // namespace

bool compileLayout(const LayoutNode& tree, const std::string& outputPath) {
    // The writer checks everything the game's reader checks (names, sizes, counts, finite numbers) and
    // logs the reason to stderr when it refuses.
    std::filesystem::path parent = std::filesystem::path(outputPath).parent_path();
    std::error_code ignored;
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    return stage::NodeGraphWriter::writeToFile(describe(tree), outputPath);
}

}  // namespace assetgen
