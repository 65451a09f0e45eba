// Layout files: the writer and the parser agree on every field, the reader builds each node kind with
// its properties, binds members and menu handlers to the document root and the owner in the order the
// game relies on, notifies after the whole graph is built, and turns every malformed file into a log
// line and a null node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/layout/NodeGraphFormat.h"
#include "engine/layout/NodeGraphReader.h"
#include "engine/layout/NodeGraphWriter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPictures.h"

using stage::test::greyPng;
using namespace stage;
namespace fs = std::filesystem;

namespace {

// ===================================================================================================
// Building descriptions
// ===================================================================================================

NodeDescription nodeOf(std::string_view baseClass, std::vector<NodeDescription> children = {}) {
    // children is taken by value and moved in, so a tree is built from the leaves up and each
    // parent holds its own copies of its subtrees.
    NodeDescription d;
    d.baseClass = std::string(baseClass);
    d.children = std::move(children);
    return d;
}

// Works on its own copy of the description, so the argument stays as it was. Name and target are
// set together because the writer refuses one without the other; the refusal test uses this same
// helper to make such half-set pairs on purpose.
NodeDescription withMember(NodeDescription d, const std::string& name, BindingTarget target) {
    d.memberName = name;
    d.memberTarget = target;
    return d;
}

// An empty image is a legal value: everyKindTree carries such a sprite through the writer and the
// parser.
NodeDescription sprite(const std::string& image, ImageSource source = ImageSource::File) {
    NodeDescription d = nodeOf(NodeGraphClass::kSprite);
    d.image = image;
    d.imageSource = source;
    return d;
}

// An empty handler forces the target to None whatever the caller passed, so an item without a
// handler never carries a target that names nobody.
NodeDescription item(const std::string& handler, BindingTarget target, const std::string& normal = "pic.png") {
    NodeDescription d = nodeOf(NodeGraphClass::kMenuItemImage);
    d.image = normal;
    d.handlerName = handler;
    d.handlerTarget = handler.empty() ? BindingTarget::None : target;
    return d;
}

// The font name and size are fixed so that the "hello" case further down can compare against "Kai"
// and 24. The size must not be 0, since the writer refuses that.
NodeDescription label(const std::string& text) {
    NodeDescription d = nodeOf(NodeGraphClass::kLabel);
    d.text = text;
    d.fontName = "Kai";
    d.fontSize = 24;
    return d;
}

// Sets each of the ten optional properties. expectEveryProperty repeats these numbers as literals,
// so the two must change together, and the content size is checked in the test itself. The
// fractions (12.5, 1.5, 0.75) are exact in binary floating point, which lets the checks compare
// for equality rather than within a tolerance.
NodeProperties everyProperty() {
    NodeProperties p;
    p.position = Vec2{12.5f, -40.0f};
    p.anchorPoint = Vec2{0.0f, 1.0f};
    p.contentSize = Size{300.0f, 120.0f};
    p.scale = Vec2{1.5f, 0.75f};
    p.rotation = -30.0f;
    p.visible = false;
    p.tag = 7;
    p.zOrder = -3;
    p.opacity = 128;
    p.color = Color3B{10, 20, 30};
    return p;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void.
// After a refused tree the test therefore goes on, with empty bytes, and the failure shows the
// writer's error text.
std::vector<uint8_t> bytesOf(const NodeDescription& root) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(NodeGraphWriter::writeToBytes(root, out, &error)) << error;
    return out;
}

// A tree with every node kind, every binding target and every optional field set somewhere.
NodeDescription everyKindTree() {
    // This tree is also the source of the committed seed every_kind.ccbi, so any change here means
    // the seeds have to be written anew. The fixture of the plain layout tests registers no loader
    // for "Panel", so there the root is built as a Layer.
    NodeDescription root = nodeOf(NodeGraphClass::kLayer);
    root.customClass = "Panel";
    root.properties.contentSize = Size{1024, 576};

    NodeDescription colour = nodeOf(NodeGraphClass::kLayerColor);
    colour.properties = everyProperty();
    NodeDescription framed = withMember(sprite("frame.png", ImageSource::SpriteFrame), "button", BindingTarget::DocumentRoot);
    framed.properties.position = Vec2{512, 556};
    NodeDescription buttonItem = item("onPull", BindingTarget::DocumentRoot);
    buttonItem.selectedImage = "sel.png";
    buttonItem.disabledImage = "dis.png";
    buttonItem.enabled = false;
    // withMember returns a changed copy, so the result has to be assigned back. The item then has
    // a handler on the document root and a member on the owner, which shows that the two targets
    // are stored apart.
    buttonItem = withMember(buttonItem, "item1", BindingTarget::Owner);
    NodeDescription menu = nodeOf(NodeGraphClass::kMenu, {buttonItem, item("", BindingTarget::None)});
    NodeDescription text = label("\xe4\xb8\xad\xe6\x96\x87 text");  // UTF-8 survives
    text.properties.color = Color3B{1, 2, 3};
    // Descriptions hold their children by value, so menu and text must be finished before this
    // line and framed before the next one. A later change to any of them would not reach the tree.
    framed.children = {menu, text};
    root.children = {colour, framed, nodeOf(NodeGraphClass::kNode, {sprite("pic.png"), sprite("")})};
    return root;
}

// ===================================================================================================
// Fixture: a resources root with three pictures and one sprite frame
// ===================================================================================================


class LayoutTest : public ::testing::Test {
protected:
    // The order matters. The pictures are on disk before anything loads them, FileUtils is made
    // afresh and given the resource root before the texture cache looks up "pic.png", and both
    // caches are dropped first so that nothing from an earlier test answers in their place.
    void SetUp() override {
        write("pic.png", greyPng(16, 8));
        write("sel.png", greyPng(16, 8));
        write("dis.png", greyPng(16, 8));
        FileUtils::destroyInstance();
        FileUtils::getInstance().setResourceRoot(root_);
        TextureCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        RefPtr<Texture2D> sheet = TextureCache::getInstance().addImage("pic.png");
        ASSERT_TRUE(sheet);
        // No file called frame.png is written, so that name can be found only through the frame
        // cache. Its 10 by 6 rectangle differs from the 16 by 8 picture it is cut from, which lets
        // the size checks tell a frame from a whole picture.
        SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 10, 6)), "frame.png");
        library_ = NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    }
    // Takes things down in the reverse of the order they were set up: the loaders, then the
    // frames, then the textures they were cut from, then the file lookup.
    void TearDown() override {
        library_.reset();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) { dir_.write(name, bytes); }
    // The reader lives only for this call, and the returned reference keeps the tree alive after
    // it. With no owner given, bindings to the owner are skipped with a log line and the read
    // still succeeds.
    RefPtr<Node> read(const NodeDescription& root, Ref* owner = nullptr) {
        NodeGraphReader reader(library_.get());
        return reader.readNodeGraphFromData(bytesOf(root), owner);
    }

    // dir_ must stay declared before root_, because members are initialised in the order of their
    // declaration and root_ takes its path from dir_.
    stage::test::TempDir dir_{"zg_layout"};
    std::string root_ = dir_.path();
    RefPtr<NodeLoaderLibrary> library_;
    // Members are built before SetUp runs, so the lines logged by SetUp are captured too. Tests
    // that count lines exactly have to clear the capture first.
    ScopedLogCapture log_;
};

}  // namespace

// ===================================================================================================
// Format: writer and parser
// ===================================================================================================

TEST(NodeGraphFormat, WriterAndParserAgreeOnEveryField) {
    // Checks the trip both ways: the parsed tree equals the one written, and writing it again
    // gives the same bytes. The second check would catch two encodings of one tree, which
    // comparing trees alone cannot see.
    NodeDescription tree = everyKindTree();
    std::vector<uint8_t> bytes = bytesOf(tree);
    std::string error;
    std::optional<NodeDescription> back = parseNodeGraph(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, tree);
    EXPECT_EQ(bytesOf(*back), bytes) << "one tree, one byte sequence";
    // This has to be an ASSERT, since the memcmp below reads six bytes and would run past the end
    // of a shorter vector. A string comparison would not do there, because the expected header
    // ends in a zero byte.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(std::memcmp(bytes.data(), "ZGLY\x01\x00", 6), 0) << "magic, then version 1 little-endian";
}

TEST(NodeGraphFormat, FieldsOutsideTheClassBlockAreNotWritten) {
    NodeDescription d = nodeOf(NodeGraphClass::kLayer);
    d.text = "stray";
    d.image = "stray.png";
    d.handlerName = "onStray";  // a handler with a target would make a Layer carry one; it is dropped
    d.handlerTarget = BindingTarget::Owner;
    std::vector<uint8_t> bytes = bytesOf(d);
    std::optional<NodeDescription> back = parseNodeGraph(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    // A Layer has no text, image or handler of its own, so the tree read back must equal a bare
    // Layer, with each stray field at its default value again.
    EXPECT_EQ(*back, nodeOf(NodeGraphClass::kLayer));
}

TEST(NodeGraphFormat, WriterRefusesWhatTheReaderWouldRefuse) {
    // Counts the outermost node as level 1, which is why the loop starts at 1: deep(1) is a single
    // node and deep(32) wraps it 31 times.
    auto deep = [](size_t levels) {
        NodeDescription d = nodeOf(NodeGraphClass::kNode);
        for (size_t i = 1; i < levels; ++i) d = nodeOf(NodeGraphClass::kNode, {d});
        return d;
    };
    // The root counts towards the total, so wide(4096) has 4095 children. That puts the limit on
    // nodes in the whole file and not on the children of one parent.
    auto wide = [](size_t nodes) {
        NodeDescription d = nodeOf(NodeGraphClass::kNode);
        d.children.assign(nodes - 1, nodeOf(NodeGraphClass::kNode));
        return d;
    };
    NodeDescription badFont = label("x");
    badFont.fontSize = 0;
    NodeDescription nanPosition = nodeOf(NodeGraphClass::kNode);
    nanPosition.properties.position = Vec2{std::nanf(""), 0};
    NodeDescription longName = nodeOf(NodeGraphClass::kNode);
    longName.customClass = std::string(kNodeGraphMaxStringLength + 1, 'a');
    NodeDescription badUtf8 = label("\xff");
    NodeDescription unnamedMember = withMember(nodeOf(NodeGraphClass::kNode), "", BindingTarget::Owner);
    NodeDescription untargetedMember = withMember(nodeOf(NodeGraphClass::kNode), "x", BindingTarget::None);
    NodeDescription spriteInMenu = nodeOf(NodeGraphClass::kMenu, {sprite("pic.png")});
    // The depth and node limits are tested from both sides, at the last value that passes and the
    // first that fails. The remaining rows each break one rule in an otherwise valid tree, so a
    // refusal can only come from that rule.
    struct Case {
        const char* what;
        NodeDescription tree;
        bool writes;
    } cases[] = {
        {"32 levels", deep(kNodeGraphMaxDepth), true},
        {"33 levels", deep(kNodeGraphMaxDepth + 1), false},
        {"4096 nodes", wide(kNodeGraphMaxNodes), true},
        {"4097 nodes", wide(kNodeGraphMaxNodes + 1), false},
        {"unknown base class", nodeOf("Button"), false},
        {"font size 0", badFont, false},
        {"NaN position", nanPosition, false},
        {"1025-byte string", longName, false},
        {"invalid UTF-8", badUtf8, false},
        {"member target without a name", unnamedMember, false},
        {"member name without a target", untargetedMember, false},
        {"a sprite in a menu", spriteInMenu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting with three stray bytes shows that the writer replaces the buffer. After a
        // refusal it must be empty, and after a success leftover bytes in front would spoil the
        // magic and make the parse below fail.
        std::vector<uint8_t> out{1, 2, 3};
        std::string error;
        EXPECT_EQ(NodeGraphWriter::writeToBytes(c.tree, out, &error), c.writes) << error;
        EXPECT_EQ(out.empty(), !c.writes);
        if (c.writes) {
            EXPECT_TRUE(parseNodeGraph(out.data(), out.size()));
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// ===================================================================================================
// Malformed files
// ===================================================================================================

namespace {

// Little-endian pieces for hand-made files.
struct Bytes {
    // The methods return the object itself so that a whole file can be written as one chain.
    // Reading v at the end copies the bytes out before the temporary is gone.
    std::vector<uint8_t> v;
    Bytes& raw(std::string_view s) {
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& u8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    // Puts the low byte first: 5000 is 0x1388 and goes out as 0x88, 0x13. u32 builds on this and
    // sends its low half first, so the float bit patterns in the table come out little-endian as
    // well.
    Bytes& u16(uint16_t x) { return u8(uint8_t(x)).u8(uint8_t(x >> 8)); }
    Bytes& u32(uint32_t x) { return u16(uint16_t(x)).u16(uint16_t(x >> 16)); }
    // The length goes in front as 16 bits and counts bytes, not characters. Cases that need a
    // length which disagrees with the text call u16 and raw separately.
    Bytes& str(std::string_view s) { return u16(uint16_t(s.size())).raw(s); }
    Bytes& header() { return raw("ZGLY").u16(1); }
    // A node's fields up to and including its property mask (no properties).
    Bytes& plainNodeStart(std::string_view cls) { return str(cls).str("").str("").u8(0).u16(0); }
};

}  // namespace

// Each case is a file with one fault and a fragment of the message it must give, so a file refused
// for a different reason fails the test too. In these files a node is its strings, the member
// target, the property mask, the properties the mask names, the fields of its class, and last its
// child count.
TEST_F(LayoutTest, MalformedFilesGiveALogLineAndNoNode) {
    std::vector<uint8_t> valid = bytesOf(everyKindTree());
    std::vector<uint8_t> trailing = valid;
    trailing.push_back(0);
    // Each level promises one child and the last promise is never kept, so the data also ends too
    // early. The expected reason is the depth, which shows that the parser stops at level 33 and
    // does not first run to the end of the data.
    std::vector<uint8_t> deep = Bytes().header().v;
    for (size_t i = 0; i < 40; ++i) {
        std::vector<uint8_t> level = Bytes().plainNodeStart("Node").u16(1).v;
        deep.insert(deep.end(), level.begin(), level.end());
    }
    // These are IEEE 754 bit patterns for a quiet NaN and for positive infinity, written as
    // integers because the file stores floats as 32 raw bits.
    uint32_t nan = 0x7fc00000u, inf = 0x7f800000u;
    // Child counts are charged when they are read: a root promising 4000 and a first child
    // promising 200 make 1 + 4000 + 200 = 4201 nodes, over 4096, though hardly any of them are in
    // the data. In the property mask, bit 0 is the position, bit 4 the rotation and bit 5 the
    // visible flag; bit 10 is the first one without a meaning. The pattern 0x447a0000 is 1000.0 as
    // a float.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "magic cut short"},
        {"bad magic", Bytes().raw("ZGLX").u16(1).plainNodeStart("Node").u16(0).v, "wrong magic"},
        {"wrong version", Bytes().raw("ZGLY").u16(2).plainNodeStart("Node").u16(0).v, "version 2"},
        {"trailing byte", trailing, "after the root"},
        {"unknown class", Bytes().header().plainNodeStart("Button").u16(0).v, "unknown base class"},
        {"string longer than the data", Bytes().header().u16(200).raw("Node").v, "claims 200 bytes"},
        {"string over the bound", Bytes().header().u16(5000).raw(std::string(5000, 'a')).v, "more than 1024"},
        {"NUL in a string", Bytes().header().str(std::string_view("No\0de", 5)).v, "not UTF-8"},
        {"member target 3", Bytes().header().str("Node").str("").str("m").u8(3).v, "member target 3"},
        {"member name, no target", Bytes().header().str("Node").str("").str("m").u8(0).u16(0).u16(0).v, "no target"},
        {"unknown property bit", Bytes().header().str("Node").str("").str("").u8(0).u16(1 << 10).u16(0).v,
         "unknown bits"},
        {"visible 2", Bytes().header().str("Node").str("").str("").u8(0).u16(1 << 5).u8(2).u16(0).v, "not 0 or 1"},
        {"NaN rotation", Bytes().header().str("Node").str("").str("").u8(0).u16(1 << 4).u32(nan).u16(0).v,
         "not a finite number"},
        {"infinite position",
         Bytes().header().str("Node").str("").str("").u8(0).u16(1).u32(inf).u32(0).u16(0).v, "not a finite"},
        {"image source 2", Bytes().header().plainNodeStart("Sprite").u8(2).str("pic.png").u16(0).v,
         "image source 2"},
        {"font size 1000",
         Bytes().header().plainNodeStart("Label").str("a").str("").u32(0x447a0000u).u16(0).v, "font size"},
        {"huge child count", Bytes().header().plainNodeStart("Node").u16(65535).v, "exceed 4096 nodes"},
        {"count past the budget",
         Bytes().header().plainNodeStart("Node").u16(4000).plainNodeStart("Node").u16(200).v, "exceed 4096"},
        {"promised children missing", Bytes().header().plainNodeStart("Node").u16(3).plainNodeStart("Node").u16(0).v,
         "cut short"},
        {"nesting 40 levels", deep, "deeper than 32"},
        {"sprite in a menu",
         Bytes().header().plainNodeStart("Menu").u16(1).plainNodeStart("Sprite").u8(0).str("").u16(0).v,
         "only MenuItemImage"},
    };
    // One reader serves the whole table, so a refused file must also leave it fit to read the next
    // one.
    NodeGraphReader reader(library_.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the lines of earlier cases would add up and the check for exactly one line
        // would fail from the second case on.
        log_.clear();
        EXPECT_FALSE(reader.readNodeGraphFromData(c.bytes, nullptr, "bad.ccbi"));
        // An ASSERT, because the checks below index the first line and there must be one. Exactly
        // one line also means that no bad file got as far as building or binding, which would log
        // lines of their own.
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_NE(log_.lines()[0].find("NodeGraphReader: cannot read bad.ccbi: "), std::string::npos) << log_.lines()[0];
        EXPECT_NE(log_.lines()[0].find(c.reason), std::string::npos) << log_.lines()[0];
    }
}

TEST_F(LayoutTest, AFileCutShortAtAnyByteIsRefused) {
    std::vector<uint8_t> valid = bytesOf(everyKindTree());
    NodeGraphReader reader(library_.get());
    // Runs from no bytes at all to one byte short of the full file, so the end falls inside every
    // field and also between fields, where a parser that checks only within a field could miss it.
    for (size_t length = 0; length < valid.size(); ++length) {
        SCOPED_TRACE(length);
        // A copy of exactly `length` bytes, so AddressSanitizer sees any read past the end.
        std::vector<uint8_t> cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
        log_.clear();
        EXPECT_FALSE(reader.readNodeGraphFromData(cut.data(), cut.size(), nullptr, "cut.ccbi"));
        EXPECT_TRUE(log_.contains("NodeGraphReader: cannot read cut.ccbi"));
    }
    // The control: the same bytes at full length do load, so the refusals above come from the cut.
    // It succeeds although nobody takes the members or handlers, since unanswered bindings do not
    // fail a read.
    EXPECT_TRUE(reader.readNodeGraphFromData(valid));
}

TEST_F(LayoutTest, AMissingFileIsALogLineAndNoNode) {
    NodeGraphReader reader(library_.get());
    EXPECT_FALSE(reader.readNodeGraphFromFile("doctor/none.ccbi"));
    EXPECT_TRUE(log_.contains("NodeGraphReader: cannot read doctor/none.ccbi"));
}

// ===================================================================================================
// Building: each node kind and its properties
// ===================================================================================================

namespace {

// Content size is left out on purpose: for a label that property becomes the box its text wraps
// in, so the caller checks it separately.
void expectEveryProperty(const Node& n) {
    EXPECT_EQ(n.getPosition(), Vec2(12.5f, -40.0f));
    EXPECT_EQ(n.getAnchorPoint(), Vec2(0.0f, 1.0f));
    EXPECT_EQ(n.getScaleX(), 1.5f);
    EXPECT_EQ(n.getScaleY(), 0.75f);
    EXPECT_EQ(n.getRotation(), -30.0f);
    EXPECT_FALSE(n.isVisible());
    EXPECT_EQ(n.getTag(), 7);
    EXPECT_EQ(n.getLocalZOrder(), -3);
    EXPECT_EQ(n.getOpacity(), 128);
    EXPECT_EQ(n.getColor(), Color3B(10, 20, 30));
}

}  // namespace

TEST_F(LayoutTest, EveryNodeKindTakesEveryProperty) {
    NodeDescription menuItem = item("", BindingTarget::None);
    // The disabled image stays empty, and the check below expects a null there while the other two
    // images exist: a picture the file does not name is left unset.
    menuItem.selectedImage = "sel.png";
    menuItem.enabled = false;
    struct Case {
        NodeDescription description;
        // An ASSERT inside one of these lambdas leaves only the lambda, so the loop still goes on
        // to the remaining kinds.
        std::function<void(Node&)> check;  // what only this kind has
    } cases[] = {
        {nodeOf(NodeGraphClass::kNode), [](Node& n) { EXPECT_EQ(n.getDescription(), "Node"); }},
        {nodeOf(NodeGraphClass::kLayer), [](Node& n) { EXPECT_NE(dynamic_cast<Layer*>(&n), nullptr); }},
        {nodeOf(NodeGraphClass::kLayerColor), [](Node& n) { EXPECT_NE(dynamic_cast<LayerColor*>(&n), nullptr); }},
        {sprite("pic.png"),
         [](Node& n) {
             auto* s = dynamic_cast<Sprite*>(&n);
             ASSERT_NE(s, nullptr);
             ASSERT_NE(s->getTexture(), nullptr);
             EXPECT_EQ(s->getResourceName(), "pic.png");
         }},
        {sprite("frame.png", ImageSource::SpriteFrame),
         [](Node& n) {
             auto* s = dynamic_cast<Sprite*>(&n);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 10, 6));
         }},
        {nodeOf(NodeGraphClass::kMenu), [](Node& n) { EXPECT_NE(dynamic_cast<Menu*>(&n), nullptr); }},
        {menuItem,
         [](Node& n) {
             auto* i = dynamic_cast<MenuItemImage*>(&n);
             ASSERT_NE(i, nullptr);
             EXPECT_NE(i->getNormalImage(), nullptr);
             EXPECT_NE(i->getSelectedImage(), nullptr);
             EXPECT_EQ(i->getDisabledImage(), nullptr);
             EXPECT_FALSE(i->isEnabled());
         }},
        {label("hello"),
         [](Node& n) {
             auto* l = dynamic_cast<Label*>(&n);
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->getString(), "hello");
             EXPECT_EQ(l->getSystemFontName(), "Kai");
             EXPECT_EQ(l->getSystemFontSize(), 24.0f);
             EXPECT_EQ(l->getDimensions(), Size(300, 120)) << "a label's size is the box it wraps in";
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.description.baseClass + " " + c.description.image);
        // Set here rather than in the table, so that every kind gets the same full set and a new
        // row is covered without extra work.
        c.description.properties = everyProperty();
        RefPtr<Node> n = read(c.description);
        ASSERT_TRUE(n);
        expectEveryProperty(*n);
        if (c.description.baseClass != NodeGraphClass::kLabel) {
            EXPECT_EQ(n->getContentSize(), Size(300, 120));
        }
        c.check(*n);
    }
    // The message after << is evaluated only when the check fails, and then there is at least one
    // line, so indexing the first is fine.
    EXPECT_TRUE(log_.lines().empty()) << log_.lines()[0];
}

TEST_F(LayoutTest, PropertiesAFileLeavesOutKeepTheClassDefaults) {
    // Neither the root nor its children set any property, so what is checked below comes from the
    // classes and the pictures themselves.
    RefPtr<Node> root = read(nodeOf(NodeGraphClass::kLayer, {sprite("pic.png"), nodeOf(NodeGraphClass::kLayerColor),
                                                             sprite("frame.png", ImageSource::SpriteFrame)}));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getContentSize(), Director::getInstance()->getWinSize());
    EXPECT_TRUE(root->isIgnoreAnchorPointForPosition());
    Node* picture = root->getChildren()[0].get();
    EXPECT_EQ(picture->getContentSize(), Size(16, 8)) << "a sprite is the size of its picture";
    EXPECT_EQ(picture->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(picture->getTag(), kInvalidTag);
    auto* colour = dynamic_cast<LayerColor*>(root->getChildren()[1].get());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getColor(), Color3B::WHITE);
    EXPECT_EQ(colour->getOpacity(), 255);
    EXPECT_EQ(root->getChildren()[2]->getContentSize(), Size(10, 6));
}

TEST_F(LayoutTest, ChildrenKeepFileOrderAmongEqualZOrders) {
    // All four are copied from the untouched node before any tag is set, so a and c keep the same
    // default z-order and differ only in their tags.
    NodeDescription a = nodeOf(NodeGraphClass::kNode), b = a, c = a, d = a;
    a.properties.tag = 1;
    b.properties.tag = 2;
    b.properties.zOrder = 5;
    c.properties.tag = 3;
    d.properties.tag = 4;
    d.properties.zOrder = -1;
    RefPtr<Node> root = read(nodeOf(NodeGraphClass::kNode, {a, b, c, d}));
    ASSERT_TRUE(root);
    root->sortAllChildren();
    std::vector<int> tags;
    for (const RefPtr<Node>& child : root->getChildren()) tags.push_back(child->getTag());
    // Tag 4 has z-order -1 and comes first, tag 2 has 5 and comes last. Tags 1 and 3 tie, and
    // their order in the file decides, so an unstable sort could break this.
    EXPECT_EQ(tags, (std::vector<int>{4, 1, 3, 2}));
}

TEST_F(LayoutTest, AMissingPictureCostsThePictureNotTheLayout) {
    // The three children miss their picture in three ways: a sprite from a file, a sprite from the
    // frame cache and a menu item. Each must still be made, so that positions, bindings and child
    // indexes in the layout stay as the file has them.
    NodeDescription missingFrame = sprite("nowhere.png", ImageSource::SpriteFrame);
    RefPtr<Node> root = read(nodeOf(NodeGraphClass::kNode, {sprite("nowhere.png"),
                                                            missingFrame, item("", BindingTarget::None, "gone.png")}));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getChildrenCount(), 3u);
    auto* s = dynamic_cast<Sprite*>(root->getChildren()[0].get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_NE(dynamic_cast<Sprite*>(root->getChildren()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<MenuItemImage*>(root->getChildren()[2].get()), nullptr);
    EXPECT_TRUE(log_.contains("sprite \"nowhere.png\" made without its picture"));
}

TEST_F(LayoutTest, AFileWrittenToDiskReadsBackThroughTheSearchPaths) {
    // The file is written under layouts/ but asked for as "doctor/Panel.ccbi", so the read can
    // only succeed by way of this search path, taken relative to the resource root.
    FileUtils::getInstance().addSearchPath("layouts");
    NodeDescription tree = everyKindTree();
    std::string path = root_ + "/layouts/doctor/Panel.ccbi";
    ASSERT_TRUE(FileUtils::createDirectories(root_ + "/layouts/doctor"));
    ASSERT_TRUE(NodeGraphWriter::writeToFile(tree, path));
    NodeGraphReader reader(library_.get());
    RefPtr<Node> root = reader.readNodeGraphFromFile("doctor/Panel.ccbi");
    ASSERT_TRUE(root);
    EXPECT_NE(dynamic_cast<Layer*>(root.get()), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 3u);
}

// ===================================================================================================
// Binding and notification
// ===================================================================================================

namespace {

// Who was told what, in order, across every object of a test.
std::vector<std::string> events;

// A game-like layer: takes its own members and handlers and hears when it is loaded.
class Panel : public Layer, public MemberVariableAssigner, public SelectorResolver, public NodeLoaderListener {
public:
    // Goes up and down with the panels that exist, which lets the tests see that a tree, or one
    // abandoned halfway, has released its nodes.
    static inline int alive = 0;
    Panel() { ++alive; }
    ~Panel() override { --alive; }

    // Returning true means the member is taken and the search ends; false passes the question on
    // to the reader's assigner. The pointer kept here is a plain one, since the tree already owns
    // the sprite.
    bool onAssignMember(Ref* target, const std::string& name, Node* node) override {
        if (target != this) return false;
        if (name == "button") {
            button = dynamic_cast<Sprite*>(node);
            // The event carries the panel's tag, so "panel1 took button" also shows that
            // properties are applied before members are bound.
            events.push_back(getTagName() + " took button");
            return true;
        }
        return false;
    }
    // A null function means "not mine" and lets the reader's resolver try next. The handler
    // captures the panel by plain pointer, so it may be called only while the panel is alive.
    std::function<void(Ref*)> onResolveMenuItemSelector(Ref* target, const std::string& name) override {
        if (target != this || name != "onPull") return nullptr;
        return [this](Ref* sender) { pulledBy = sender; };
    }
    void onNodeLoaded(Node* node, NodeLoader* loader) override {
        loadedLoader = loader;
        // Everything below is built and bound by now.
        events.push_back(getTagName() + " loaded, " + std::to_string(countNodes(node)) + " nodes, button " +
                         (button ? "set" : "unset"));
    }
    std::string getTagName() const { return "panel" + std::to_string(getTag()); }
    // Counts the node itself and everything below it. For the tree from panelTree that is 1 root,
    // 1 button, 5 for the menu and its items, 2 plain nodes and 2 for the nested panel, 11 in all.
    static size_t countNodes(const Node* n) {
        size_t count = 1;
        for (const RefPtr<Node>& c : n->getChildren()) count += countNodes(c.get());
        return count;
    }

    Sprite* button = nullptr;
    Ref* pulledBy = nullptr;
    NodeLoader* loadedLoader = nullptr;
};

class PanelLoader : public LayerLoader {
public:
    bool fail = false;
    RefPtr<Node> createNode(const NodeDescription&) override {
        // Gives up before a panel is made, so a failing loader never adds to Panel::alive.
        if (fail) return nullptr;
        return createWithInit<Panel>();
    }
};

// The owner: a plain Ref that takes members and resolves handlers itself.
class Owner : public Ref, public MemberVariableAssigner, public SelectorResolver {
public:
    // Answers only for "item1" on itself. The owner is no node and stands outside the tree, so the
    // tests keep it alive with a reference of their own.
    bool onAssignMember(Ref* target, const std::string& name, Node* node) override {
        if (target != this || name != "item1") return false;
        item1 = dynamic_cast<MenuItemImage*>(node);
        events.push_back("owner took item1");
        return true;
    }
    std::function<void(Ref*)> onResolveMenuItemSelector(Ref* target, const std::string& name) override {
        if (target != this || name != "onBack") return nullptr;
        return [this](Ref*) { ++backPressed; };
    }
    MenuItemImage* item1 = nullptr;
    int backPressed = 0;
};

// The reader's own assigner, resolver and listener: they record every question they are asked.
class ReaderCallbacks : public MemberVariableAssigner, public SelectorResolver, public NodeLoaderListener {
public:
    bool onAssignMember(Ref* target, const std::string& name, Node*) override {
        // The question is noted before it is answered, so the list shows refused names too, in the
        // order the reader asked. Only "shared" is accepted.
        asked.push_back("member " + name);
        lastTarget = target;
        return name == "shared";
    }
    std::function<void(Ref*)> onResolveMenuItemSelector(Ref*, const std::string& name) override {
        asked.push_back("handler " + name);
        if (name != "onShared") return nullptr;
        return [this](Ref*) { ++sharedPressed; };
    }
    void onNodeLoaded(Node* node, NodeLoader*) override {
        events.push_back("reader listener: " + node->getDescription());
    }
    std::vector<std::string> asked;
    Ref* lastTarget = nullptr;
    int sharedPressed = 0;
};

class LayoutBindingTest : public LayoutTest {
protected:
    // The base SetUp has to run first, because it makes the library that the Panel loader is
    // registered with. The event list is shared by the whole file and would otherwise still hold
    // the last test's entries.
    void SetUp() override {
        LayoutTest::SetUp();
        events.clear();
        panelLoader_ = makeRef<PanelLoader>();
        library_->registerNodeLoader("Panel", panelLoader_);
    }
    void TearDown() override {
        // By now the test body has returned and its local references are gone, so a panel still
        // counted here is held by something that should have let go, such as a cycle between nodes
        // and callbacks.
        EXPECT_EQ(Panel::alive, 0) << "every panel a test made is gone with its tree";
        LayoutTest::TearDown();
    }

    // A panel (tag 1) holding a sprite "button", a menu whose items go to the panel, the owner and the
    // reader's resolver, a member for the reader's assigner, one nobody takes, and a nested panel
    // (tag 2) with its own button.
    static NodeDescription panelTree() {
        // The nested button is bound to the document root, not to the panel around it, and that is
        // what the binding tests turn on.
        NodeDescription inner = nodeOf(NodeGraphClass::kLayer, {withMember(sprite("pic.png"), "button", BindingTarget::DocumentRoot)});
        inner.customClass = "Panel";
        inner.properties.tag = 2;
        NodeDescription menu = nodeOf(NodeGraphClass::kMenu,
                                      {withMember(item("onBack", BindingTarget::Owner), "item1", BindingTarget::Owner),
                                       item("onPull", BindingTarget::DocumentRoot), item("onShared", BindingTarget::DocumentRoot),
                                       item("onNothing", BindingTarget::DocumentRoot)});
        // Positions in this tree are used by the tests: child 1 is the menu, whose items 0 to 3
        // are onBack, onPull, onShared and onNothing, and child 4 is the nested panel. Moving one
        // means changing itemAt and the tests that index it.
        NodeDescription root = nodeOf(NodeGraphClass::kLayer,
                                      {withMember(sprite("pic.png"), "button", BindingTarget::DocumentRoot), menu,
                                       withMember(nodeOf(NodeGraphClass::kNode), "shared", BindingTarget::DocumentRoot),
                                       withMember(nodeOf(NodeGraphClass::kNode), "stray", BindingTarget::DocumentRoot),
                                       inner});
        root.customClass = "Panel";
        root.properties.tag = 1;
        return root;
    }

    RefPtr<PanelLoader> panelLoader_;
};

// Gives null when child 1 is not a menu or the entry is not a menu item. The index itself is not
// checked and must lie within the menu.
MenuItem* itemAt(Node* root, size_t index) {
    auto* menu = dynamic_cast<Menu*>(root->getChildren()[1].get());
    return menu ? dynamic_cast<MenuItem*>(menu->getChildren()[index].get()) : nullptr;
}

}  // namespace

TEST_F(LayoutBindingTest, MembersGoToTheRootOrTheOwnerAndTheTargetAnswersFirst) {
    RefPtr<Owner> owner = makeRef<Owner>();
    ReaderCallbacks callbacks;
    NodeGraphReader reader(library_.get(), &callbacks, &callbacks, &callbacks);
    RefPtr<Node> root = reader.readNodeGraphFromData(bytesOf(panelTree()), owner.get(), "panel.ccbi");
    ASSERT_TRUE(root);
    auto* panel = dynamic_cast<Panel*>(root.get());
    ASSERT_NE(panel, nullptr) << "the custom class's loader made the root";
    EXPECT_EQ(owner->item1, itemAt(root, 0));
    // The inner panel's "button" names the document root too, so the outer panel is asked and takes
    // it again: document-root members always go to the root, wherever they stand.
    auto* inner = dynamic_cast<Panel*>(root->getChildren()[4].get());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->button, nullptr);
    EXPECT_EQ(panel->button, inner->getChildren()[0].get());
    // The reader's assigner is asked only about what the target did not take.
    EXPECT_EQ(callbacks.asked, (std::vector<std::string>{"member shared", "member stray", "handler onShared",
                                                         "handler onNothing"}));
    EXPECT_EQ(callbacks.lastTarget, root.get());
    EXPECT_TRUE(log_.contains("panel.ccbi: nobody took member \"stray\" of the document root"));
    EXPECT_TRUE(log_.contains("panel.ccbi: nobody resolved handler \"onNothing\" of the document root"));
}

TEST_F(LayoutBindingTest, ResolvedHandlersBecomeTheItemsCallbacks) {
    RefPtr<Owner> owner = makeRef<Owner>();
    ReaderCallbacks callbacks;
    NodeGraphReader reader(library_.get(), nullptr, &callbacks);
    RefPtr<Node> root = reader.readNodeGraphFromData(bytesOf(panelTree()), owner.get());
    ASSERT_TRUE(root);
    auto* panel = dynamic_cast<Panel*>(root.get());
    // Makes sure that all four items exist before any is used, since the lines below go straight
    // through the returned pointers.
    for (size_t i = 0; i < 4; ++i) ASSERT_NE(itemAt(root, i), nullptr);
    itemAt(root, 0)->activate();
    EXPECT_EQ(owner->backPressed, 1);
    itemAt(root, 1)->activate();
    EXPECT_EQ(panel->pulledBy, itemAt(root, 1)) << "the sender is the item";
    itemAt(root, 2)->activate();
    EXPECT_EQ(callbacks.sharedPressed, 1);
    itemAt(root, 3)->activate();  // unresolved: no callback, nothing happens
    EXPECT_EQ(owner->backPressed, 1);
    EXPECT_EQ(callbacks.sharedPressed, 1);
}

TEST_F(LayoutBindingTest, TheLoadedNotificationComesAfterTheWholeGraphIsBound) {
    RefPtr<Owner> owner = makeRef<Owner>();
    ReaderCallbacks callbacks;
    NodeGraphReader reader(library_.get(), nullptr, nullptr, &callbacks);
    RefPtr<Node> root = reader.readNodeGraphFromData(bytesOf(panelTree()), owner.get());
    ASSERT_TRUE(root);
    size_t total = Panel::countNodes(root.get());
    // Members are bound in file order, with the nested button going to panel1 as the second "took
    // button". Only then come the notifications, the nested panel before the outer one and the
    // reader's listener last, with the root. Panel2 reports its button unset because the root took
    // it.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "panel1 took button", "owner took item1", "panel1 took button",
                          "panel2 loaded, 2 nodes, button unset",
                          "panel1 loaded, " + std::to_string(total) + " nodes, button set",
                          "reader listener: Layer",
                      }));
    EXPECT_EQ(dynamic_cast<Panel*>(root.get())->loadedLoader, panelLoader_.get());
}

TEST_F(LayoutBindingTest, OwnerBindingsWithoutAnOwnerAreSkipped) {
    // With no assigner, resolver or listener, only the root and the owner could answer, and here
    // there is no owner either.
    NodeGraphReader reader(library_.get());
    RefPtr<Node> root = reader.readNodeGraphFromData(bytesOf(panelTree()), nullptr, "panel.ccbi");
    ASSERT_TRUE(root);
    EXPECT_TRUE(log_.contains("panel.ccbi: member \"item1\" is bound to the owner, but there is none"));
    EXPECT_TRUE(log_.contains("panel.ccbi: handler \"onBack\" is bound to the owner, but there is none"));
    EXPECT_NE(dynamic_cast<Panel*>(root.get())->button, nullptr) << "the root's bindings still happen";
}

TEST_F(LayoutBindingTest, ACustomClassWithoutALoaderIsMadeAsItsBaseClass) {
    // The description still names "Panel", but with its loader gone the reader falls back to the
    // base class stored beside it, so both panels are made as plain layers and the layout still
    // loads.
    library_->unregisterNodeLoader("Panel");
    EXPECT_EQ(library_->getNodeLoader("Panel"), nullptr);
    RefPtr<Node> root = read(panelTree());
    ASSERT_TRUE(root);
    EXPECT_EQ(dynamic_cast<Panel*>(root.get()), nullptr);
    EXPECT_EQ(root->getDescription(), "Layer");
    EXPECT_TRUE(log_.contains("no loader for class \"Panel\", made as \"Layer\""));
}

TEST_F(LayoutBindingTest, ALoaderThatMakesNoNodeFailsTheReadBeforeAnyBinding) {
    NodeDescription tree = panelTree();
    // Only the nested panel fails. The outer one keeps its working loader, so the check at the end
    // shows that a panel already made is released as well.
    tree.children[4].customClass = "Failing";  // the inner panel
    RefPtr<PanelLoader> failing = makeRef<PanelLoader>();
    failing->fail = true;
    library_->registerNodeLoader("Failing", failing);
    RefPtr<Owner> owner = makeRef<Owner>();
    ReaderCallbacks callbacks;
    NodeGraphReader reader(library_.get(), &callbacks, &callbacks, &callbacks);
    EXPECT_FALSE(reader.readNodeGraphFromData(bytesOf(tree), owner.get(), "panel.ccbi"));
    EXPECT_TRUE(log_.contains("cannot read panel.ccbi: the loader for \"Failing\" made no node"));
    // Empty events and an empty question list show that the whole tree is created before the first
    // binding, so a failed read leaves no pointers to dead nodes in the owner or the callbacks.
    EXPECT_TRUE(events.empty()) << "nobody was bound to nodes that are already gone";
    EXPECT_TRUE(callbacks.asked.empty());
    EXPECT_EQ(owner->item1, nullptr);
    EXPECT_EQ(Panel::alive, 0);
}

TEST_F(LayoutBindingTest, ALoaderThatPutsANonItemIntoAMenuFailsTheRead) {
    NodeDescription tree = panelTree();
    // The stored base class is still MenuItemImage, so the writer and the parser accept the file.
    // The mistake appears only when the custom loader returns a Panel, which is why the reader has
    // to check the made node and not just the description.
    tree.children[1].children[1].customClass = "Panel";  // a layer where the menu expects an item
    EXPECT_FALSE(read(tree));
    EXPECT_TRUE(log_.contains("the loader for \"Panel\" made no menu item for a menu"));
}

TEST_F(LayoutBindingTest, AListenerMayRearrangeTheTreeWhileBeingNotified) {
    // A root listener that removes the nested panel before the reader's listener runs.
    class Pruner : public NodeLoaderListener {
    public:
        // It is passed as the reader's own listener and so hears last, with the root. Removing the
        // children there releases the nested panel while the reader is still notifying; the root
        // must survive and be returned with no children.
        void onNodeLoaded(Node* node, NodeLoader*) override { node->removeAllChildren(); }
    } pruner;
    NodeGraphReader reader(library_.get(), nullptr, nullptr, &pruner);
    RefPtr<Node> root = reader.readNodeGraphFromData(bytesOf(panelTree()));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

// ===================================================================================================
// The fuzz target's seeds are what the writer makes today
// ===================================================================================================

TEST(NodeGraphSeeds, TheCommittedSeedsMatchTheWriter) {
    // The source tree: ZG_SOURCE when the runner sets it, else three levels above this file (the
    // build names sources by absolute path).
    const char* sourceVariable = std::getenv("ZG_SOURCE");
    // From tests/engine/layout_test.cpp the three steps lead to tests/engine, then tests, then the
    // source root. Moving this file to another depth changes how many are needed.
    fs::path source = sourceVariable ? fs::path(sourceVariable) : fs::path(__FILE__).parent_path().parent_path().parent_path();
    fs::path dir = source / "tests/fuzz/corpus/fuzz_layout";
    // Only whether the variable is set counts, not its value.
    bool update = std::getenv("ZG_UPDATE_SEEDS") != nullptr;  // ZG_UPDATE_SEEDS=1 rewrites them
    NodeDescription small = nodeOf(NodeGraphClass::kLayer, {withMember(sprite("pic.png"), "button", BindingTarget::DocumentRoot)});
    // No loader for this class is needed: the seeds are only written and compared as bytes, and no
    // nodes are built from them.
    small.customClass = "SelectButton";
    struct Seed {
        const char* name;
        NodeDescription tree;
    } seeds[] = {
        {"every_kind.ccbi", everyKindTree()},
        {"small_panel.ccbi", small},
        {"plain_node.ccbi", nodeOf(NodeGraphClass::kNode)},
    };
    for (const Seed& s : seeds) {
        SCOPED_TRACE(s.name);
        std::vector<uint8_t> expected = bytesOf(s.tree);
        if (update) {
            fs::create_directories(dir);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the file is read back below. Binary mode keeps platforms that translate line
            // ends from changing bytes.
            std::ofstream(dir / s.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(expected.data()), static_cast<std::streamsize>(expected.size()));
        }
        std::vector<uint8_t> committed;
        // An updating run passes through the same check, so it also confirms that the bytes
        // reached the disk. A missing seed ends the test here, as there is nothing to compare.
        ASSERT_TRUE(FileUtils::readFile((dir / s.name).string(), committed)) << "run once with ZG_UPDATE_SEEDS=1";
        EXPECT_EQ(committed, expected) << "the format changed: run once with ZG_UPDATE_SEEDS=1";
    }
}
