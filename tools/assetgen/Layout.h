// Layout sources: the text form of the scene-editor node graphs the game reads (".ccbi" files).
//
// A layout is a tree of nodes, one a line, children between braces:
//   Layer custom=SelectButton size=1024,576 {
//     Sprite member=button file=doctor/select_panel.png position=512,556 anchor=0.5,0 {
//       Menu {
//         MenuItemImage member=item1 normal=a.png selected=b.png disabled=c.png handler=onBtn1 position=60,50
//       }
//     }
//   }
// README.md lists the classes and properties. This file parses and checks the text into a LayoutNode
// tree; compileLayout() (LayoutCompile.cpp) hands the tree to the engine's layout writer.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct LayoutPoint {
    double x = 0, y = 0;
};

struct LayoutNode {
    std::string className;    // Node Layer LayerColor Sprite Menu MenuItemImage Label
    std::string customClass;  // class the game's loader is registered under; empty for the plain class
    std::string memberName;   // bound to the owner's member of this name; empty for none
    LayoutPoint position;     // points in the parent's space, origin bottom-left
    LayoutPoint anchor{0.5, 0.5};
    bool hasAnchor = false;   // anchor given (otherwise the class's own default)
    LayoutPoint size;         // content size; 0,0 for the class's own (a sprite takes its picture's)
    LayoutPoint scale{1, 1};
    double rotation = 0;      // degrees, clockwise
    bool visible = true;
    int tag = -1;
    int zOrder = 0;
    int opacity = 255;
    unsigned char color[3] = {255, 255, 255};
    std::string spriteFile;   // Sprite: picture file
    std::string spriteFrame;  // Sprite: sprite frame name (instead of a file)
    std::string normalImage, selectedImage, disabledImage;  // MenuItemImage
    std::string handler;      // MenuItemImage: selector name
    bool enabled = true;      // MenuItemImage
    std::string text, font;   // Label
    double fontSize = 0;      // Label
    std::vector<LayoutNode> children;
    int line = 0;             // source line, for messages
};

// Parses a layout source; throws AssetError ("file:line: ...") on a syntax error, an unknown class or
// property, a menu item outside a menu, or a member name used twice.
LayoutNode parseLayout(const std::string& text, const std::string& fileName);

// Every picture file the layout names (sprites and menu items), in tree order.
std::vector<std::string> layoutPictureFiles(const LayoutNode& root);
// Every member name and every handler name in the tree, in tree order.
std::vector<std::string> layoutMembers(const LayoutNode& root);
std::vector<std::string> layoutHandlers(const LayoutNode& root);

// Writes `tree` as a binary node-graph file at outputPath with the engine's layout writer; false when
// the writer refuses it. The generator calls it from its layout step, one call per layout source.
bool compileLayout(const LayoutNode& tree, const std::string& outputPath);

}  // namespace assetgen
