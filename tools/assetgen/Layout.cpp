// Layout sources: parsing and checking (see Layout.h).
#include "tools/assetgen/Layout.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "tools/assetgen/RecipeText.h"

namespace assetgen {

namespace {

// Class names are matched exactly, case included. A class added here also needs its own properties
// listed in allowedFor() and, if it limits what it may hold, a rule in checkTree().
const std::set<std::string> kClasses = {"Node", "Layer", "LayerColor", "Sprite", "Menu", "MenuItemImage", "Label"};

// Splits at the first comma, so position=512,556 gives x 512 and y 556. The key is passed only to
// word the error message.
LayoutPoint parsePair(const std::string& value, const RecipeLine& line, const std::string& key) {
    auto comma = value.find(',');
    if (comma == std::string::npos) line.fail(key + "=" + value + " must be two numbers: a,b");
    return {parseNumber(value.substr(0, comma), line), parseNumber(value.substr(comma + 1), line)};
}

// The empty test must come first because s[0] is read next. The casts to unsigned char matter too:
// the ctype functions are undefined for negative values, which a plain char can hold for non-ASCII
// bytes.
bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Reads the two digits at s[at] and s[at + 1] with no bounds check, so the caller must have
// checked the length. In #ff8000, at = 3 reads "80" and gives 8 * 16 + 0 = 128.
int hexByte(const std::string& s, size_t at, const RecipeLine& line) {
    auto digit = [&](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        line.fail("color=" + s + " must be #rrggbb");
    };
    return digit(s[at]) * 16 + digit(s[at + 1]);
}

// Which properties each class accepts, beyond the ones every node has.
std::vector<std::string> allowedFor(const std::string& cls) {
    std::vector<std::string> keys = {"custom", "member", "position", "anchor", "size", "scale", "rotation",
                                     "visible", "tag", "z", "opacity", "color"};
    if (cls == "Sprite") keys.insert(keys.end(), {"file", "frame"});
    if (cls == "MenuItemImage") keys.insert(keys.end(), {"normal", "selected", "disabled", "handler", "enabled"});
    if (cls == "Label") keys.insert(keys.end(), {"text", "font", "fontsize"});
    return keys;
}

// Builds one node from its own line. Children and the closing brace are left to parseLayout(), and
// rules that need the parent to checkTree(). A property that is absent keeps its default.
LayoutNode nodeFromLine(const RecipeLine& line) {
    LayoutNode n;
    n.className = line.keyword();
    n.line = line.line;
    if (!kClasses.count(n.className)) line.fail("unknown node class '" + n.className + "'");
    // The class must be known by now, since the allowed keys depend on it. This check is also why
    // the class-specific properties below can be read without asking for the class again.
    line.allowKeys(allowedFor(n.className));
    for (const std::string& bare : line.bareWords()) {
        if (bare != "{") line.fail("unexpected word '" + bare + "' (properties are key=value)");
    }
    n.customClass = line.getOr("custom", "");
    n.memberName = line.getOr("member", "");
    if (!n.customClass.empty() && !isIdentifier(n.customClass)) line.fail("custom=" + n.customClass + " is not a class name");
    if (!n.memberName.empty() && !isIdentifier(n.memberName)) line.fail("member=" + n.memberName + " is not a name");
    if (auto v = line.get("position")) n.position = parsePair(*v, line, "position");
    if (auto v = line.get("anchor")) {
        n.anchor = parsePair(*v, line, "anchor");
        // Recorded separately because the default anchor is 0.5,0.5 as well, so the value alone
        // can't tell a given anchor from a missing one.
        n.hasAnchor = true;
    }
    if (auto v = line.get("size")) n.size = parsePair(*v, line, "size");
    if (auto v = line.get("scale")) {
        // A single number scales both axes: scale=2 gives 2,2, while scale=1,0.5 sets them apart.
        if (v->find(',') != std::string::npos) n.scale = parsePair(*v, line, "scale");
        else n.scale.x = n.scale.y = parseNumber(*v, line);
    }
    n.rotation = line.number("rotation", 0);
    std::string visible = line.getOr("visible", "true");
    if (visible != "true" && visible != "false") line.fail("visible= must be true or false");
    n.visible = visible == "true";
    n.tag = line.integer("tag", -1);
    n.zOrder = line.integer("z", 0);
    n.opacity = line.integer("opacity", 255);
    // Checked while the value is still an int.
    if (n.opacity < 0 || n.opacity > 255) line.fail("opacity= must be 0 to 255");
    if (auto c = line.get("color")) {
        // The length test guards the indexing in hexByte(), which reads up to index 6. The loop
        // starts its pairs at 1, 3 and 5, just past the '#'.
        if (c->size() != 7 || (*c)[0] != '#') line.fail("color=" + *c + " must be #rrggbb");
        for (int i = 0; i < 3; ++i) n.color[i] = static_cast<unsigned char>(hexByte(*c, 1 + 2 * i, line));
    }
    n.spriteFile = line.getOr("file", "");
    n.spriteFrame = line.getOr("frame", "");
    // The two empty() results are equal when both properties are missing and also when both are
    // given, so one comparison rejects both cases.
    if (n.className == "Sprite" && n.spriteFile.empty() == n.spriteFrame.empty()) {
        line.fail("a Sprite needs exactly one of file= or frame=");
    }
    n.normalImage = line.getOr("normal", "");
    n.selectedImage = line.getOr("selected", "");
    n.disabledImage = line.getOr("disabled", "");
    n.handler = line.getOr("handler", "");
    std::string enabled = line.getOr("enabled", "true");
    if (enabled != "true" && enabled != "false") line.fail("enabled= must be true or false");
    n.enabled = enabled == "true";
    if (n.className == "MenuItemImage") {
        if (n.normalImage.empty()) line.fail("a MenuItemImage needs normal=");
        if (!n.handler.empty() && !isIdentifier(n.handler)) line.fail("handler=" + n.handler + " is not a name");
    }
    n.text = line.getOr("text", "");
    n.font = line.getOr("font", "");
    n.fontSize = line.number("fontsize", 0);
    return n;
}

// Checks what a single line can't show: whether a child fits its parent, and whether a member name
// repeats. The members set is shared through the whole recursion, so repeats in separate branches
// are found, and the message points at the later node in tree order.
void checkTree(const LayoutNode& n, const std::string& file, std::set<std::string>& members) {
    auto fail = [&](int line, const std::string& msg) { throw AssetError(file + ":" + std::to_string(line) + ": " + msg); };
    if (!n.memberName.empty() && !members.insert(n.memberName).second) {
        fail(n.line, "member '" + n.memberName + "' is bound twice");
    }
    for (const LayoutNode& c : n.children) {
        if (c.className == "MenuItemImage" && n.className != "Menu") fail(c.line, "a MenuItemImage must be inside a Menu");
        if (n.className == "Menu" && c.className != "MenuItemImage") fail(c.line, "a Menu holds only MenuItemImage nodes");
        checkTree(c, file, members);
    }
}

}  // namespace

// Keeps the chain of open nodes on a stack. A node stays there until its '}' and is then moved
// into the node below it; a node without a brace goes straight into the top one. The holder at the
// bottom lets the root be attached like any other child.
LayoutNode parseLayout(const std::string& text, const std::string& fileName) {
    std::vector<LayoutNode> stack;  // open nodes; stack[0] is a holder for the root
    stack.emplace_back();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so messages give the true source line.
        ++number;
        RecipeLine line = splitRecipeLine(raw, fileName, number);
        if (line.words.empty()) continue;
        if (line.keyword() == "}") {
            if (line.words.size() != 1) line.fail("'}' stands alone on its line");
            if (stack.size() < 2) line.fail("'}' without an open node");
            // Moved out before pop_back() destroys it; after the pop, back() is the parent.
            LayoutNode done = std::move(stack.back());
            stack.pop_back();
            stack.back().children.push_back(std::move(done));
            continue;
        }
        LayoutNode node = nodeFromLine(line);
        // Only a bare '{' as the last word opens a node.
        bool opens = !line.words.empty() && !line.words.back().hasValue && line.words.back().key == "{";
        // The holder gets its child only once the root is complete, so this rejects a second root
        // without touching nodes inside an open one.
        if (stack.size() == 1 && !stack[0].children.empty()) line.fail("a layout has one root node");
        if (opens) {
            stack.push_back(std::move(node));
        } else {
            stack.back().children.push_back(std::move(node));
        }
    }
    // Names the innermost node still open, with the line it began on.
    if (stack.size() != 1) {
        throw AssetError(fileName + ":" + std::to_string(stack.back().line) + ": node '" + stack.back().className +
                         "' has no closing '}'");
    }
    // A second root was refused in the loop, so what fails here is a source with no nodes at all.
    if (stack[0].children.size() != 1) throw AssetError(fileName + ": a layout has exactly one root node");
    LayoutNode root = std::move(stack[0].children[0]);
    std::set<std::string> members;
    checkTree(root, fileName, members);
    return root;
}

namespace {
// Visits a node before its children, which is the order of the source lines. f is passed on as an
// lvalue, so the same callable serves the whole tree.
template <typename F>
void walk(const LayoutNode& n, F&& f) {
    f(n);
    for (const LayoutNode& c : n.children) walk(c, f);
}
}  // namespace

// Within one node the order is sprite, normal, selected, disabled. A picture used by several nodes
// is listed once for each use.
std::vector<std::string> layoutPictureFiles(const LayoutNode& root) {
    std::vector<std::string> out;
    walk(root, [&](const LayoutNode& n) {
        for (const std::string* s : {&n.spriteFile, &n.normalImage, &n.selectedImage, &n.disabledImage}) {
            if (!s->empty()) out.push_back(*s);
        }
    });
    return out;
}

// For a tree from parseLayout() the names are unique, because checkTree() refuses repeats.
std::vector<std::string> layoutMembers(const LayoutNode& root) {
    std::vector<std::string> out;
    walk(root, [&](const LayoutNode& n) {
        if (!n.memberName.empty()) out.push_back(n.memberName);
    });
    return out;
}

// Unlike members, handlers may be shared by several menu items, so a name can appear more than
// once here.
std::vector<std::string> layoutHandlers(const LayoutNode& root) {
    std::vector<std::string> out;
    walk(root, [&](const LayoutNode& n) {
        if (!n.handler.empty()) out.push_back(n.handler);
    });
    return out;
}

}  // namespace assetgen
