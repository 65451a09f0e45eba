// assetgen's own pieces: the layout sources (the real episode selector among them), per-frame values,
// numbered names, sheet packing, tones, recipe errors, and a whole small generation run twice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "tools/assetgen/Expr.h"
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/Layout.h"
#include "tools/assetgen/Picture.h"
#include "tools/assetgen/Pinyin.h"
#include "tools/assetgen/Process.h"
#include "tools/assetgen/RecipeText.h"
#include "tools/assetgen/Sheets.h"
#include "tools/assetgen/Sounds.h"
#include "tests/support/TempDir.h"

using namespace assetgen;
namespace fs = std::filesystem;

namespace {

// The directory built into the binary as ZG_SOURCE_DIR is the default; setting ZG_SOURCE in the
// environment points the tests at another source tree. The null test must come before the
// dereference, and a variable that is set but empty counts as unset.
std::string sourceRoot() {
    const char* env = std::getenv("ZG_SOURCE");
    return env && *env ? env : ZG_SOURCE_DIR;
}

// Wraps a text in the RecipeLine that Expr::parse, parseFrameList and noteFrequency ask for beside
// their own input. Those tests pass a dummy "x", since the value under test comes in the other
// argument.
RecipeLine lineOf(const std::string& text) { return splitRecipeLine(text, "test", 1); }

// Searches depth first, testing a node before its children, and returns null when nothing below
// matches. The pointer leads into the tree that was passed in, so it is good only while that root
// lives and its child lists stay unchanged.
const LayoutNode* findMember(const LayoutNode& n, const std::string& member) {
    if (n.memberName == member) return &n;
    for (const LayoutNode& c : n.children) {
        if (const LayoutNode* f = findMember(c, member)) return f;
    }
    return nullptr;
}

// Runs `fn` and returns the AssetError message it throws ("" when it throws none).
template <typename F>
std::string errorOf(F&& fn) {
    // Only AssetError is caught; another exception type passes through and fails the test. An
    // input wrongly accepted gives an empty string, in which the callers' find for the expected
    // message returns npos, so a missing error fails the same check as a wrong one.
    try {
        fn();
    } catch (const AssetError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// --- Layouts ----------------------------------------------------------------------------------

TEST(Layout, TheEpisodeSelectorProvidesEveryMemberAndHandlerTheGameBinds) {
    // Reads the layout from the source tree itself, so an edit to that file that drops or renames
    // a binding fails here.
    const std::string file = sourceRoot() + "/assets/layouts/doctor/SelectButton.layout";
    LayoutNode root = parseLayout(readWholeFile(file), file);
    EXPECT_EQ(root.customClass, "SelectButton");
    std::vector<std::string> members = layoutMembers(root);
    // Comparing as sets ignores the order of the nodes in the file but still fails on a surplus
    // name as well as a missing one. A set also folds repeated names into one, so this check alone
    // would not notice a name listed twice.
    EXPECT_EQ(std::set<std::string>(members.begin(), members.end()),
              (std::set<std::string>{"button", "item1", "item2", "item3"}));
    std::vector<std::string> handlers = layoutHandlers(root);
    EXPECT_EQ(std::set<std::string>(handlers.begin(), handlers.end()),
              (std::set<std::string>{"onBtn1", "onBtn2", "onBtn3", "onBtnPull", "onBtnBack"}));

    const LayoutNode* button = findMember(root, "button");
    // An assertion rather than an expectation, because button is dereferenced in the lines that
    // follow.
    ASSERT_TRUE(button);
    EXPECT_EQ(button->className, "Sprite");
    // The episode buttons ride on the panel, so hiding or moving the panel takes them along.
    for (const char* item : {"item1", "item2", "item3"}) {
        // The search starts at the panel instead of the root: an item that exists elsewhere in the
        // layout comes back null, which is how nesting is proved.
        const LayoutNode* n = findMember(*button, item);
        ASSERT_TRUE(n) << item << " is not inside the panel";
        EXPECT_EQ(n->className, "MenuItemImage");
        EXPECT_FALSE(n->disabledImage.empty()) << item << " needs a picture for the episode showing";
    }
    // The back button stays when the room hides the panel.
    bool backOutsidePanel = false;
    // Looks exactly two levels down, at the items of the root's other children, such as a Menu
    // holding the back button. The panel is left out by comparing addresses, which works because
    // findMember returned a pointer into this same tree. A back button nested deeper would not be
    // found.
    for (const LayoutNode& c : root.children) {
        if (&c == button) continue;
        for (const LayoutNode& item : c.children) backOutsidePanel |= item.handler == "onBtnBack";
    }
    EXPECT_TRUE(backOutsidePanel);
}

TEST(Layout, ReadsPropertiesOfANode) {
    // The Sprite's attributes are spread over two C++ literals, but the first has no newline at
    // its end, so the parser sees a single source line. That is why the node's line is expected to
    // be 2, counted from 1.
    LayoutNode root = parseLayout(
        "Layer custom=Thing size=100,50 {\n"
        "  Sprite member=pic frame=a.png position=10,20 anchor=0,1 scale=2 rotation=45 visible=false tag=7 z=3 "
        "opacity=128 color=#ff8000\n"
        "}\n",
        "t.layout");
    ASSERT_EQ(root.children.size(), 1u);
    const LayoutNode& s = root.children[0];
    EXPECT_EQ(root.size.x, 100);
    EXPECT_EQ(s.spriteFrame, "a.png");
    EXPECT_EQ(s.position.x, 10);
    EXPECT_EQ(s.position.y, 20);
    EXPECT_TRUE(s.hasAnchor);
    EXPECT_EQ(s.anchor.y, 1);
    // A single number for scale sets both axes, unlike position, which is refused unless it has
    // two numbers.
    EXPECT_EQ(s.scale.x, 2);
    EXPECT_EQ(s.scale.y, 2);
    EXPECT_EQ(s.rotation, 45);
    EXPECT_FALSE(s.visible);
    EXPECT_EQ(s.tag, 7);
    EXPECT_EQ(s.zOrder, 3);
    EXPECT_EQ(s.opacity, 128);
    // Index 1 is the green byte: #ff8000 splits into ff, 80 and 00.
    EXPECT_EQ(s.color[1], 0x80);
    EXPECT_EQ(s.line, 2);
}

TEST(Layout, RejectsFaultySourcesNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"Layer {\n  Widget\n}\n", "t.layout:2: unknown node class 'Widget'"},
        {"Layer {\n  MenuItemImage normal=a.png\n}\n", "t.layout:2: a MenuItemImage must be inside a Menu"},
        {"Layer {\n  Sprite member=a file=x.png\n  Sprite member=a file=y.png\n}\n", "t.layout:3: member 'a' is bound twice"},
        {"Layer {\n  Sprite file=x.png\n", "t.layout:1: node 'Layer' has no closing '}'"},
        {"Layer\nLayer\n", "t.layout:2: a layout has one root node"},
        {"Layer {\n  Sprite position=1\n}\n", "t.layout:2: position=1 must be two numbers"},
        {"Layer {\n  Sprite\n}\n", "t.layout:2: a Sprite needs exactly one of file= or frame="},
        {"Layer {\n  Menu {\n    MenuItemImage normal=a.png handler=on-click\n  }\n}\n", "t.layout:3: handler=on-click is not a name"},
        {"Layer {\n  Sprite file=a.png colour=#fff\n}\n", "t.layout:2: unknown attribute 'colour'"},
        {"}\n", "t.layout:1: '}' without an open node"},
    };
    for (const Case& c : cases) {
        std::string message = errorOf([&] { parseLayout(c.text, "t.layout"); });
        // Matches a part of the message, so wording around the expected text may change without
        // breaking the table.
        EXPECT_NE(message.find(c.message), std::string::npos) << "for:\n" << c.text << "got: " << message;
    }
}

// --- Per-frame values and numbered names -------------------------------------------------------

TEST(Expr, EvaluatesEachFormPerFrame) {
    // The three values are the number that goes into the frame's name, its position counted from
    // 0, and how many frames there are. Number and position need not run together: a list such as
    // 1..37/2 gives number 37 to position 18.
    auto at = [](int number, int index, int count) { return FrameContext{number, index, count}; };
    Expr keys = Expr::parse("0@1,90@10,30@19", lineOf("x"));
    EXPECT_DOUBLE_EQ(keys.number(at(1, 0, 19)), 0);
    // Number 4 is 3 of the 9 steps between the keys at 1 and 10, so the value is 90 * 3 / 9 = 30.
    EXPECT_DOUBLE_EQ(keys.number(at(4, 3, 19)), 30);   // a third of the way from 1 to 10
    EXPECT_DOUBLE_EQ(keys.number(at(10, 9, 19)), 90);
    EXPECT_DOUBLE_EQ(keys.number(at(37, 18, 19)), 30);  // held after the last key
    // lin spreads its two ends over the positions, so the last frame lands on the end value:
    // position 2 of 5 is 2 / 4 of the way, 10 + 10 * 0.5 = 15. The frame's number, 5 here, plays
    // no part.
    EXPECT_DOUBLE_EQ(Expr::parse("lin(10,20)", lineOf("x")).number(at(5, 2, 5)), 15);
    // Position 1 is a quarter of the period of 4, where the swing of 2 around 5 is at its top: 5 +
    // 2 = 7.
    EXPECT_NEAR(Expr::parse("osc(5,2,4)", lineOf("x")).number(at(2, 1, 8)), 7, 1e-9);
    // Halfway through its period of 4, bounce stands the full 40 below 60, which is 20; at
    // position 4 it is back at 60. A smaller value is the higher point if it is used as a y that
    // grows downwards.
    EXPECT_NEAR(Expr::parse("bounce(60,40,4)", lineOf("x")).number(at(3, 2, 8)), 20, 1e-9);
    EXPECT_DOUBLE_EQ(Expr::parse("bounce(60,40,4)", lineOf("x")).number(at(5, 4, 8)), 60);
    // The choice follows the position modulo the number of entries: position 1 takes the second,
    // and position 4 takes it again because 4 % 3 = 1.
    Expr each = Expr::parse("each(红|马|口)", lineOf("x"));
    EXPECT_EQ(each.text(at(0, 1, 5)), "马");
    EXPECT_EQ(each.text(at(0, 4, 5)), "马");  // wraps around
    EXPECT_EQ(Expr::parse("#ff8800", lineOf("x")).text(at(1, 0, 1)), "#ff8800");
    EXPECT_NE(errorOf([] { Expr::parse("wobble(1,2)", lineOf("x")); }).find("unknown function 'wobble'"), std::string::npos);
    EXPECT_NE(errorOf([] { Expr::parse("osc(1,2)", lineOf("x")); }).find("osc takes 3 or 4 numbers"), std::string::npos);
    // Both the parse and the conversion run inside errorOf, so the check holds whichever of the
    // two refuses the word. A text that is no number can still be valid for text(), as the colour
    // above shows.
    EXPECT_NE(errorOf([] { Expr::parse("abc", lineOf("x")).number(FrameContext{}); }).find("is not a number"), std::string::npos);
}

TEST(NumberedNames, FillTheFormatLiterallyAndRangesRunWithTheirStep) {
    // The zeros before the slot are plain text and not a width, so 10 gives 00010 and not 0010.
    // Code that builds these names must not pad the number.
    EXPECT_EQ(fillNumber("loading/dengdai000%d.png", 9), "loading/dengdai0009.png");
    EXPECT_EQ(fillNumber("loading/dengdai000%d.png", 10), "loading/dengdai00010.png");
    EXPECT_EQ(fillNumber("shizi_cell%ld.png", 0), "shizi_cell0.png");
    EXPECT_TRUE(hasNumberSlot("main/hi00%d.png"));
    EXPECT_FALSE(hasNumberSlot("main/hi.png"));
    // A name qualifies only with a single integer slot: two slots are refused, and so is %s.
    EXPECT_FALSE(hasNumberSlot("a%d%d.png"));
    EXPECT_FALSE(hasNumberSlot("a%s.png"));
    // Both ends are included: 1, 3, 5 up to 37 makes (37 - 1) / 2 + 1 = 19 entries, and entry 5 is
    // 1 + 5 * 2 = 11. The size is asserted first because the next lines index into the list.
    std::vector<int> door = parseFrameList("1..37/2", lineOf("x"));
    ASSERT_EQ(door.size(), 19u);
    EXPECT_EQ(door[5], 11);
    EXPECT_EQ(door.back(), 37);
    EXPECT_EQ(parseFrameList("0..2,7", lineOf("x")), (std::vector<int>{0, 1, 2, 7}));
    EXPECT_NE(errorOf([] { parseFrameList("5..1", lineOf("x")); }).find("must run forwards"), std::string::npos);
}

// --- Sheets ------------------------------------------------------------------------------------

namespace {
// Makes a transparent picture with an opaque rectangle whose right and bottom edges, x1 and y1,
// are excluded; equal corners leave it blank. The colour changes by 7 for a step in x and by 1 for
// a step in y, so a copy that is off by one pixel shows up as a different value.
Image filledImage(int w, int h, int x0, int y0, int x1, int y1) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<size_t>(w) * h, 0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) img.pixels[static_cast<size_t>(y) * w + x] = 0xff000000u | static_cast<uint32_t>(x * 7 + y);
    }
    return img;
}
}  // namespace

// A trimmed frame is put back by the distance between its centre and the centre of the full
// picture, and that distance is whole only if the trimmed-off width and height are even. The box
// may therefore have to keep a transparent row or column.
TEST(Sheets, TrimmingKeepsWholeNumberOffsets) {
    struct Case {
        int w, h, x0, y0, x1, y1;
    };
    // The visible part 3 to 10 is 7 wide in a picture of 40, leaving 33, so the box must grow to
    // an even width. The boxes in the two corners, 3 wide, can grow only inwards. In the blank 9
    // by 9 picture an even remainder rules out a box of width 0.
    const Case cases[] = {{40, 40, 2, 2, 38, 38}, {40, 40, 3, 5, 10, 12}, {41, 30, 0, 0, 41, 30},
                          {40, 40, 0, 0, 3, 3},   {40, 40, 37, 37, 40, 40}, {9, 9, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        Image img = filledImage(c.w, c.h, c.x0, c.y0, c.x1, c.y1);
        int x, y, w, h;
        trimmedBox(img, &x, &y, &w, &h);
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " in " + std::to_string(c.w));
        EXPECT_EQ((c.w - w) % 2, 0);
        EXPECT_EQ((c.h - h) % 2, 0);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, c.w);
        EXPECT_LE(y + h, c.h);
        if (c.x1 > c.x0) {  // every visible pixel is kept
            EXPECT_LE(x, c.x0);
            EXPECT_LE(y, c.y0);
            EXPECT_GE(x + w, c.x1);
            EXPECT_GE(y + h, c.y1);
        }
    }
}

TEST(Sheets, PackingPlacesEveryFrameApartInAPowerOfTwoAtlasAndCopiesItsPixels) {
    // The fixed seed and the plain modulo give the same sizes on every standard library, since the
    // output of mt19937 is laid down by the standard; the library's distributions are not fixed in
    // that way.
    std::mt19937 random(7);
    std::vector<SheetFrame> frames;
    for (int i = 0; i < 40; ++i) {
        // Widths run from 8 to 127 and heights from 8 to 97. The picture filled below leaves a
        // clear border of one pixel, so the packer has something to trim and the source offsets
        // matter.
        int w = 8 + static_cast<int>(random() % 120), h = 8 + static_cast<int>(random() % 90);
        // Appended, not "literal" + string: GCC 12 at -O3 reports a false -Wrestrict on that form.
        frames.push_back({std::string("f").append(std::to_string(i)) + ".png", filledImage(w, h, 1, 1, w - 1, h - 1)});
    }
    SheetRecipe recipe;
    recipe.name = "test";
    PackedSheet sheet = packSheet(recipe, frames);
    // A power of two has one bit set, so clearing its lowest bit by ANDing with the value less one
    // leaves 0: 256 & 255 is 0, while 384 & 383 is 256.
    EXPECT_EQ(sheet.width & (sheet.width - 1), 0);
    EXPECT_EQ(sheet.height & (sheet.height - 1), 0);
    ASSERT_EQ(sheet.frames.size(), frames.size());
    for (size_t i = 0; i < sheet.frames.size(); ++i) {
        const PlacedFrame& a = sheet.frames[i];
        EXPECT_EQ(a.name, frames[i].name) << "frames keep the order given";
        EXPECT_GE(a.x, recipe.padding);
        EXPECT_GE(a.y, recipe.padding);
        EXPECT_LE(a.x + a.width + recipe.padding, sheet.width);
        EXPECT_LE(a.y + a.height + recipe.padding, sheet.height);
        // Compares with the earlier frames only, which covers each pair once. Two frames are apart
        // when the padding fits between them along at least one axis, so one true term out of the
        // four is enough.
        for (size_t j = 0; j < i; ++j) {
            const PlacedFrame& b = sheet.frames[j];
            bool apart = a.x + a.width + recipe.padding <= b.x || b.x + b.width + recipe.padding <= a.x ||
                         a.y + a.height + recipe.padding <= b.y || b.y + b.height + recipe.padding <= a.y;
            EXPECT_TRUE(apart) << a.name << " and " << b.name << " touch";
        }
        // The first visible source pixel landed at the frame's origin.
        const Image& src = frames[i].image;
        // The two pictures have different row lengths, so each index uses its own width. sourceX
        // and sourceY say where the trimmed box began in the full picture; for a box that starts
        // at 1, 1 the pixel compared has 1 * 7 + 1 = 8 in its colour bits.
        EXPECT_EQ(sheet.atlas.pixels[static_cast<size_t>(a.y) * sheet.width + a.x],
                  src.pixels[static_cast<size_t>(a.sourceY) * src.width + a.sourceX]);
    }
    // The same frames must now go into 64 by 64, which is 4096 pixels for 40 pictures up to 127
    // wide. The packer has to report this rather than drop a frame or exceed the limit.
    recipe.maxSize = 64;
    EXPECT_NE(errorOf([&] { packSheet(recipe, frames); }).find("does not fit"), std::string::npos);
}

// --- Sounds ------------------------------------------------------------------------------------

TEST(Sounds, ToneLengthFollowsTheNotesAndSurvivesTheWavRoundTrip) {
    // The set given to groupBlocks names the kinds of line that open a block closed by 'end'. Only
    // tone is listed for sounds, because voice and reading recipes are complete on one line.
    auto blocks = groupBlocks(readRecipeLines("tone t.wav bpm=120 rate=8000\n"
                                              "  track notes=\"C4/1 r/0.5 A4>A5/0.5\"\n"
                                              "  track wave=noise notes=\"440/3\"\n"
                                              "end\n",
                                              "t.snd"),
                              {"tone"});
    std::vector<SoundRecipe> recipes = parseSoundRecipes(blocks, resourceSearchPaths());
    ASSERT_EQ(recipes.size(), 1u);
    Pcm pcm = synthesise(recipes[0]);
    // At 120 beats a minute a beat is 0.5 s, or 4000 samples at 8000 per second. The first track
    // has 1 + 0.5 + 0.5 = 2 beats, 8000 samples, and the second has 3 beats, 12000; the longest
    // decides.
    EXPECT_EQ(pcm.samples.size(), 12000u) << "3 beats at 120 bpm, the longer track";
    Pcm back = parseWav(wavBytes(pcm), "t.wav");
    EXPECT_EQ(back.rate, 8000);
    // Compared sample for sample: writing and reading the WAV must lose nothing, not even a
    // rounding step.
    EXPECT_EQ(back.samples, pcm.samples);
    EXPECT_NEAR(noteFrequency("A4", lineOf("x")), 440.0, 1e-9);
    // C#5 is four semitones above A4: 440 * 2^(4/12) = 554.365.
    EXPECT_NEAR(noteFrequency("C#5", lineOf("x")), 554.365, 1e-3);
}

TEST(Sounds, ACommaListOfRegistryNamesGivesOneEntryPerNameForTheOneFile) {
    auto blocks = groupBlocks(readRecipeLines("tone a.wav dir=sound/effect name=FIRST,SECOND\n  track notes=\"A4/0.5\"\nend\n"
                                              "tone b.wav dir=sound/effect\n  track notes=\"A4/0.25\"\nend\n"
                                              "tone c.wav dir=sound/effect name=THIRD\n  track notes=\"A4/0.25\"\nend\n",
                                              "t.snd"),
                              {"tone"});
    std::vector<SoundRecipe> recipes = parseSoundRecipes(blocks, resourceSearchPaths());
    ASSERT_EQ(recipes.size(), 3u);
    EXPECT_EQ(recipes[0].registryNames, (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_TRUE(recipes[1].registryNames.empty());
    // The outputs stand in the order of the recipes, one for each, and the durations become the
    // delay attributes with three decimals. The path in the registry is the bare file name without
    // its folder, and b.wav, which has no registry name, gets no entry although it has an output.
    std::vector<SoundOutput> outputs{{"sound/effect/a.wav", "", 0.5}, {"sound/effect/b.wav", "", 0.25}, {"sound/effect/c.wav", "", 0.25}};
    EXPECT_EQ(soundXml(recipes, outputs),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sounds>\n"
              "  <sound name=\"FIRST\" path=\"a.wav\" delay=\"0.500\"/>\n"
              "  <sound name=\"SECOND\" path=\"a.wav\" delay=\"0.500\"/>\n"
              "  <sound name=\"THIRD\" path=\"c.wav\" delay=\"0.250\"/>\n"
              "</sounds>\n");
    // The empty name is tried in the middle, at the start and at the end, since a simple split at
    // commas easily loses the last one.
    for (const char* names : {"A,,B", ",A", "A,"}) {
        std::string message = errorOf([&] {
            parseSoundRecipes(groupBlocks(readRecipeLines(std::string("tone a.wav name=") + names +
                                                              "\n  track notes=\"A4/0.1\"\nend\n",
                                                          "s.snd"),
                                          {"tone"}),
                              resourceSearchPaths());
        });
        EXPECT_NE(message.find("s.snd:1: name=" + std::string(names) + " holds an empty registry name"), std::string::npos)
            << names << ": " << message;
    }
}

// --- Voices: spelling and levels -----------------------------------------------------------------

namespace {

// The readings of the real recipes, so the table below tests the ones that ship.
std::vector<Reading> recipeReadings() {
    // The order in which a directory is listed is unspecified, so the order of the readings may
    // differ between machines and nothing should depend on it. The files also hold tones and
    // voices, and parseReadings picks the readings out of the grouped blocks.
    std::vector<Reading> readings;
    for (const auto& entry : fs::directory_iterator(sourceRoot() + "/assets/sounds")) {
        const std::string file = entry.path().string();
        for (Reading& r : parseReadings(groupBlocks(readRecipeLines(readWholeFile(file), file), {"tone"}))) {
            readings.push_back(std::move(r));
        }
    }
    return readings;
}

}  // namespace

// Words the synthesiser misread when it read the characters itself. Each text is spelled (all in one
// run, as the generator does) and spoken; the syllables must be the word's reading and the phonemes
// espeak-ng reports must carry its tone (its tone numbers: 55 first, 35 second, 21/214 third, 51 fourth;
// a light syllable has no stress mark ' and a low or mid level, 11, 22, 33 or 44).
TEST(Voices, TrickyWordsAreSpokenWithTheReadingOfTheirWord) {
    struct Case {
        const char* text;
        const char* syllables;  // in the spelling
        const char* phonemes;   // in what espeak-ng makes of it
    };
    const Case cases[] = {
        {"你已经有五个宝贝啦，真了不起！", "liao3 bu4 qi3", "lj'Au21_| p'u51_|"},  // liǎo, not le
        {"听完故事，就能得到宝贝哦！", "de2 dao4", "t'@35_| t'Au51_|"},            // dé, not de
        {"做得很好！", "zuo4 de0", "ts'uo51_| t@11_|"},                          // the particle after a verb
        {"再打开门，一个一个解开机关。", "yi2 ge4 yi2 ge4", "j'i35_| k'o-51_| j'i35_|"},  // 一 before a fourth tone
        {"我们一起认字吧！", "yi4 qi3", "j'i51_| tS;h'i21_|"},                   // 一 before a third tone
        {"我们去下一关吧。", "yi4 guan1", "j'i51_| kw'a55n_|"},                   // 一 before a first tone
        {"不对哦，再试一次吧。", "bu2 dui4", "p'u35_| t'uei51_|"},                // 不 before a fourth tone
        {"医生，我的耳朵听不见。", "bu2 jian4", "p'u35_| tS;'iE51n_|"},
        {"谢谢你", "xie4 xie0", "S;'iE51_| S;iE11_|"},                            // light second syllables
        {"太厉害了！", "li4 hai0 le0", "l'i51_| Xai11_| l@11_|"},
        {"先让石头出来。", "shi2 tou0", "s.'i.35_| thou33_|"},
        {"你已经有一个宝贝啦！", "bao3 bei4 la0", "p'ei51_| lA11_|"},
        {"再找一找吧。", "zhao3 yi0 zhao3", "ts.'Au21_| ji44_| ts.'Au21_|"},
    };
    std::vector<std::string> texts;
    for (const Case& c : cases) texts.push_back(c.text);
    ScratchDir scratch;
    // Returns one spelling for each text in the order given, which lets the loop below pair
    // spelled[i] with cases[i]. The size is asserted before that indexing starts.
    const std::vector<Spelling> spelled = spellTexts(texts, recipeReadings(), scratch.file("spelling"));
    ASSERT_EQ(spelled.size(), texts.size());
    // Only the kind is set, so the phonemes are made with the default values of the other voice
    // settings.
    SoundRecipe voice;
    voice.kind = SoundRecipe::Kind::Voice;
    for (size_t i = 0; i < texts.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        // A text that cannot be spelled reports its error in its own entry and does not throw, so
        // the check for an empty error has to be made per text. Expectations are used here so that
        // one misread word does not hide the others.
        EXPECT_EQ(spelled[i].error, "");
        EXPECT_NE(spelled[i].pinyin.find(c.syllables), std::string::npos) << spelled[i].pinyin;
        // Appended, not "literal" + string: GCC 12 at -O3 reports a false -Wrestrict on that form.
        const std::string phonemes = espeakPhonemes(spelled[i].pinyin, voice, scratch.file(std::string("p").append(std::to_string(i))));
        EXPECT_NE(phonemes.find(c.phonemes), std::string::npos) << phonemes;
    }
}

TEST(Voices, AReadingWinsOverTheLibraryAndATextMustBeChinese) {
    // The reading is wrong on purpose: 银行, a bank, is normally yin2 hang2. Finding xing2 in the
    // result shows that it came from this table and not from the library.
    const std::vector<Reading> readings =
        parseReadings(groupBlocks(readRecipeLines("reading 银行 pinyin=\"yin2 xing2\"\n", "r.snd"), {"tone"}));
    ScratchDir scratch;
    // Texts with faults sit between good ones to show that a failure stays in its own entry: the
    // last text is still spelled after two have failed.
    const std::vector<Spelling> spelled =
        spellTexts({"去银行。", "你好abc", "！", "你好，小朋友！"}, readings, scratch.file("spelling"));
    ASSERT_EQ(spelled.size(), 4u);
    EXPECT_EQ(spelled[0].pinyin, "qu4 yin2 xing2 .");
    EXPECT_EQ(spelled[1].pinyin, "");
    EXPECT_NE(spelled[1].error.find("'a' is neither Chinese nor punctuation"), std::string::npos) << spelled[1].error;
    EXPECT_NE(spelled[2].error.find("no Chinese"), std::string::npos) << spelled[2].error;
    // Punctuation becomes an ASCII mark set off by spaces. The two third tones of 你好 stay as they
    // are written in the spelling, ni3 hao3, although the first is spoken as a second tone.
    EXPECT_EQ(spelled[3].pinyin, "ni3 hao3 , xiao3 peng2 you3 !");
}

// A reading has one syllable per character, in lower case, with a tone digit at its end and one
// space between syllables. A double space is refused and not skipped. The light tone is written as
// 0, so leaving the digit out is a fault and not a way to ask for it.
TEST(Voices, FaultyReadingsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"reading 谢谢 pinyin=\"xie4\"\n", "r.snd:1: pinyin=\"xie4\" has 1 syllables for the 2 characters of 谢谢"},
        {"reading 谢谢 pinyin=\"xie4 xie\"\n", "r.snd:1: pinyin=\"xie4 xie\" must be syllables with a tone digit each"},
        {"reading 谢谢 pinyin=\"xie4  xie0\"\n", "must be syllables with a tone digit each"},
        {"reading 谢谢 pinyin=\"Xie4 xie0\"\n", "must be syllables with a tone digit each"},
        {"reading ab pinyin=\"a1 b1\"\n", "r.snd:1: 'ab' must be Chinese characters only"},
        {"reading 谢谢\n", "r.snd:1: 'reading' needs pinyin="},
        {"reading 谢谢 pinyin=\"xie4 xie0\" tone=0\n", "r.snd:1: unknown attribute 'tone'"},
    };
    for (const Case& c : cases) {
        std::string message = errorOf([&] { parseReadings(groupBlocks(readRecipeLines(c.text, "r.snd"), {"tone"})); });
        EXPECT_NE(message.find(c.message), std::string::npos) << "for: " << c.text << "got: " << message;
    }
}

namespace {

// A sine of the given amplitude (full scale 1) for `seconds`, between `silence` seconds of silence.
std::vector<int16_t> toneBurst(double amplitude, double seconds, double silence, int rate = 22050) {
    // The silence is added at both ends, so the whole lasts seconds + 2 * silence. With the
    // amplitude at 1 the largest sample is 32767, which still fits in 16 bits; a greater amplitude
    // would not.
    std::vector<int16_t> out(static_cast<size_t>(silence * rate), 0);
    for (size_t i = 0; i < static_cast<size_t>(seconds * rate); ++i) {
        out.push_back(static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * 3.14159265358979 * 220.0 * i / rate))));
    }
    out.resize(out.size() + static_cast<size_t>(silence * rate), 0);
    return out;
}

}  // namespace

TEST(Voices, LoudnessLeavesPausesOutAndNormalisingEvensVoicesWithinThePeakLimit) {
    // A sine's loudness is its power (-3 dB at full scale), however much silence surrounds it.
    EXPECT_NEAR(gatedLoudnessDb(toneBurst(0.5, 1.0, 0.0), 22050), 20 * std::log10(0.5) - 3.01, 0.05);
    // With 2 s of silence on either side only a fifth of the samples sound. A plain average over
    // the whole would come out about 7 dB lower, far outside the tolerance of 0.05.
    EXPECT_NEAR(gatedLoudnessDb(toneBurst(0.5, 1.0, 2.0), 22050), 20 * std::log10(0.5) - 3.01, 0.05);
    // Pure silence has no power to take a logarithm of, so the function returns the floor of -100
    // instead of minus infinity.
    EXPECT_EQ(gatedLoudnessDb(std::vector<int16_t>(22050, 0), 22050), -100);
    EXPECT_NEAR(peakDb(toneBurst(0.5, 1.0, 0.1)), 20 * std::log10(0.5), 0.01);

    // A quiet voice and one at full scale come out at the same loudness, under the peak limit.
    for (double amplitude : {0.05, 1.0}) {
        // Only the samples are filled in; the rate stays at the default of Pcm, and the loudness
        // is measured with that same rate. The two amplitudes are 26 dB apart before normalising.
        Pcm pcm;
        pcm.samples = toneBurst(amplitude, 0.8, 0.2);
        normaliseVoice(pcm);
        EXPECT_NEAR(gatedLoudnessDb(pcm.samples, pcm.rate), kVoiceLoudnessDb, 0.05) << amplitude;
        EXPECT_LE(peakDb(pcm.samples), kVoicePeakDb + 0.01) << amplitude;
    }
    // A click over a murmur would clip at that loudness: the peak limit wins.
    Pcm spiky;
    // The murmur peaks near 328 and the click at 30000, about 39 dB higher. The gain that would
    // bring the murmur to the target would push the click past the limit, so the click sets the
    // gain and the loudness ends below the target.
    spiky.samples = toneBurst(0.01, 1.0, 0.0);
    spiky.samples[5000] = 30000;
    normaliseVoice(spiky);
    EXPECT_NEAR(peakDb(spiky.samples), kVoicePeakDb, 0.01);
    EXPECT_LT(gatedLoudnessDb(spiky.samples, spiky.rate), kVoiceLoudnessDb);
}

// Checks the same promise as the layout table for pictures: unknown attributes, shapes and parts
// name their own line, while a missing 'end' and a numbered name without frames= name the line
// that opens the block.
TEST(Recipes, FaultsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"picture a.png size=10x10\n  circle cx=5 cy=5 r=4 colour=#fff\nend\n", "p.pic:2: unknown attribute 'colour'"},
        {"picture a.png size=10x10\n  blob x=1\nend\n", "p.pic:2: unknown shape 'blob'"},
        {"picture a%d.png size=10x10\n  rect x=0 y=0 w=1 h=1 fill=#fff\nend\n", "p.pic:1: 'a%d.png' has a % but no frames="},
        {"picture a.png size=10x10\n  use nothing\nend\n", "p.pic:2: no part named 'nothing'"},
        {"picture a.png size=10x10\n  rect x=0 y=0 w=1 fill=#fff\nend\n", "p.pic:2: 'rect' needs h=..."},
        {"picture a.png size=10x10\n  rect x=0 y=0 w=1 h=1\n", "p.pic:1: block has no 'end'"},
        {"picture a.png size=10x10\n  text text=\"oops x=1\nend\n", "p.pic:2: unterminated quote"},
    };
    for (const Case& c : cases) {
        std::string message = errorOf([&] {
            // A new book for each case, so that nothing added before a fault carries over into the
            // next one.
            PictureBook book;
            addPictureRecipes(book, groupBlocks(readRecipeLines(c.text, "p.pic"), {"picture", "part"}));
        });
        EXPECT_NE(message.find(c.message), std::string::npos) << "for:\n" << c.text << "got: " << message;
    }
    std::string sound = errorOf([] {
        parseSoundRecipes(groupBlocks(readRecipeLines("voice a.mp3 dir=sound/nowhere text=\"你好\"\n", "s.snd"), {"tone"}),
                          resourceSearchPaths());
    });
    EXPECT_NE(sound.find("s.snd:1: dir=sound/nowhere is not one of the resource search paths"), std::string::npos) << sound;
}

TEST(Pictures, CharactersAreDrawnInTheKaiFontOrNotAtAll) {
    PictureBook book;
    addPictureRecipes(book, groupBlocks(readRecipeLines("picture a.png size=64x64\n  char text=字 x=32 y=32 size=48\nend\n"
                                                        "picture b.png size=64x64\n  char text=\"字\U0001F600\" x=32 y=32 size=48\nend\n",
                                                        "p.pic"),
                                        {"picture", "part"}));
    Image a = drawPicture(book, book.pictures[0], 0);
    // Counts pixels whose top byte, the alpha, is not 0. The threshold of 100 asks only that a
    // real glyph was drawn and leaves room for differences in rasterising.
    int inked = 0;
    for (uint32_t px : a.pixels) inked += (px >> 24) != 0;
    EXPECT_GT(inked, 100) << "the character is drawn";
    // A character of size 48 centred on 32 reaches from about 8 to 56, so the corner lies well
    // outside it.
    EXPECT_EQ(a.alphaAt(0, 0), 0) << "transparent outside it";
    // The text has one character the font holds and an emoji it lacks. The whole text must be
    // refused: drawing the known part, or borrowing another font, would hide the gap.
    std::string message = errorOf([&] { drawPicture(book, book.pictures[1], 0); });
    EXPECT_NE(message.find("is not all in AR PL UKai CN"), std::string::npos) << message;
}

// --- A whole run -------------------------------------------------------------------------------

namespace {

// No folder is created here for the relative path, so the helper relies on writeWholeFile to make
// the missing parents.
void writeAsset(const fs::path& root, const std::string& rel, const std::string& text) { writeWholeFile((root / rel).string(), text); }

// A small assets/ folder using every kind of input once.
void makeFixture(const fs::path& assets) {
    // The recipes lean on one another: the sheet takes the seq pictures, the particle file uses
    // tex.png and the layout shows one.png. A test that rewrites p.pic must go on making the
    // pictures still referred to, or the run fails for a reason it did not mean to test.
    writeAsset(assets, "data/data.xml", "<a><b x=\"1\"/></a>\n");
    writeAsset(assets, "pictures/p.pic",
               "part dot\n  circle cx=0 cy=0 r=5 fill=#ff0000\nend\n"
               "picture one.png size=40x30\n  rect x=2 y=2 w=36 h=26 r=6 fill=#336699 fill2=#99ccff\n"
               "  char text=字 x=20 y=15 size=20 fill=#ffffff\nend\n"
               "picture seq%d.png size=20x20 frames=1..3\n  use dot dx=lin(5,15) dy=10\nend\n"
               "picture tex.png size=8x8\n  circle cx=4 cy=4 r=3 fill=#ffffff\nend\n");
    writeAsset(assets, "sheets/s.sheet", "sheet sub/atlas\n  seq%d.png\nend\n");
    writeAsset(assets, "sounds/s.snd",
               "voice hello.mp3 dir=sound/other name=HELLO text=\"你好\"\n"
               "tone beep.wav dir=sound/effect name=BEEP\n  track notes=\"A5/0.05\"\nend\n");
    writeAsset(assets, "particles/p.particle", "particle fx.plist\n  textureFileName tex.png\n  maxParticles 5\nend\n");
    writeAsset(assets, "layouts/l.layout", "Layer custom=L {\n  Sprite file=one.png\n}\n");
}

// Maps each relative path to the file's bytes, so comparing two of these maps checks the set of
// files and their contents together. Paths use forward slashes on all platforms; folders are left
// out, so an empty one goes unnoticed.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).generic_string()] = readWholeFile(e.path().string());
    }
    return out;
}

// The order of the members matters: path is initialised from dir, and members are initialised in
// the order they are declared.
struct TempDir {
    stage::test::TempDir dir{"assetgen-test"};
    fs::path path = dir.path();
};

}  // namespace

TEST(Generator, TheSameInputsGiveTheSameBytesAndEveryKindOfOutput) {
    TempDir tmp;
    makeFixture(tmp.path / "assets");
    // Same input, different output folders, and 4 threads against 1, so output that depends on
    // which thread finishes first shows up as a difference.
    GeneratorOptions a{(tmp.path / "assets").string(), (tmp.path / "out1").string(), 4, {}};
    GeneratorOptions b{(tmp.path / "assets").string(), (tmp.path / "out2").string(), 1, {}};
    GeneratorReport report = generateResources(a);
    generateResources(b);
    auto first = filesOf(tmp.path / "out1"), second = filesOf(tmp.path / "out2");
    EXPECT_EQ(first, second) << "two runs (4 threads and 1) differ";
    for (const char* name : {"data.xml", "one.png", "tex.png", "sub/atlas.png", "sub/atlas.plist", "sound.xml",
                             "sound/other/hello.mp3", "sound/effect/beep.wav", "fx.plist"}) {
        EXPECT_TRUE(first.count(name)) << name;
    }
    EXPECT_FALSE(first.count("seq1.png")) << "a picture a sheet takes is not also a file";
    // operator[] adds an empty entry when the key is missing. The file count below is taken from
    // the same map, so these two lookups count on the names having been found in the loop above; a
    // missing file would throw that count off as well.
    EXPECT_NE(first["sub/atlas.plist"].find("<key>seq3.png</key>"), std::string::npos);
    EXPECT_NE(first["sound.xml"].find("name=\"HELLO\" path=\"hello.mp3\""), std::string::npos);
    EXPECT_EQ(report.files, first.size() - 1) << "every file but the marker is counted";
    // The folder with the suffix .partial beside the output must be gone once a run has succeeded.
    EXPECT_FALSE(fs::exists(tmp.path / "out1.partial"));

    // A second run replaces the output as a whole: a file whose recipe went away goes with it.
    writeAsset(tmp.path / "assets", "pictures/p.pic",
               "picture seq%d.png size=20x20 frames=1..3\n  circle cx=10 cy=10 r=4 fill=#00ff00\nend\n"
               "picture tex.png size=8x8\n  circle cx=4 cy=4 r=3 fill=#ffffff\nend\n"
               "picture one.png size=4x4\n  rect x=0 y=0 w=4 h=4 fill=#000000\nend\n");
    fs::remove(tmp.path / "assets/layouts/l.layout");
    // The file two.png comes from a recipe file of its own, so deleting q.pic takes away exactly
    // one output. The run in between proves that the file was there, without which its absence at
    // the end would show nothing.
    writeAsset(tmp.path / "assets", "pictures/q.pic", "picture two.png size=4x4\n  rect x=0 y=0 w=4 h=4 fill=#000\nend\n");
    generateResources(a);
    EXPECT_TRUE(fs::exists(tmp.path / "out1/two.png"));
    fs::remove(tmp.path / "assets/pictures/q.pic");
    generateResources(a);
    EXPECT_FALSE(fs::exists(tmp.path / "out1/two.png"));
}

TEST(Generator, RefusesToReplaceAFolderItDidNotMake) {
    TempDir tmp;
    makeFixture(tmp.path / "assets");
    // The target exists and holds a file but was never written by a run. The generator must refuse
    // it and also leave the contents untouched, which the last check reads back.
    writeAsset(tmp.path, "precious/notes.txt", "keep me");
    GeneratorOptions o{(tmp.path / "assets").string(), (tmp.path / "precious").string(), 2, {}};
    std::string message = errorOf([&] { generateResources(o); });
    EXPECT_NE(message.find("was not made by assetgen"), std::string::npos) << message;
    EXPECT_EQ(readWholeFile((tmp.path / "precious/notes.txt").string()), "keep me");
}

// Each fault appears only when recipes are seen together or the folder is checked as a whole. Each
// case adds one file to the working fixture: BEEP and beep.wav, for instance, clash with names
// that s.snd already gives.
TEST(Generator, FailsOnFaultsThatSpanSeveralRecipes) {
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        // "beep.wav" at the root would shadow sound/effect/beep.wav for the game.
        {"sounds/t.snd", "tone beep.wav\n  track notes=\"A5/0.05\"\nend\n", "the name 'beep.wav' reaches more than one file"},
        {"sounds/t.snd", "tone other.wav dir=sound/effect name=BEEP\n  track notes=\"A5/0.05\"\nend\n",
         "registry name 'BEEP' is also given at"},
        {"sounds/t.snd", "tone other.wav dir=sound/effect name=BOOP,BEEP\n  track notes=\"A5/0.05\"\nend\n",
         "registry name 'BEEP' is also given at"},
        {"sheets/t.sheet", "sheet more\n  ghost.png\nend\n", "lists 'ghost.png', which no picture recipe makes"},
        {"particles/t.particle", "particle fx2.plist\n  textureFileName ghost.png\nend\n", "textureFileName 'ghost.png' is not a generated picture"},
        {"particles/t.particle", "particle fx2.plist\n  textureFileName tex.png\n  colour 1\nend\n", "'colour' is not a particle file key"},
        {"layouts/m.layout", "Layer {\n  Sprite file=ghost.png\n}\n", "the picture 'ghost.png' is not generated"},
        {"data/broken.xml", "<a><b></a>", "not well-formed XML"},
        {"pictures/notes.txt", "hello", "files in assets/pictures must end in .pic"},
        {"sounds/t.snd", "voice hi.mp3 dir=sound/other text=\"你好abc\"\n",
         "t.snd:1: \"你好abc\" cannot be spoken: the character 'a' is neither Chinese nor punctuation"},
        {"sounds/t.snd", "reading 你好 pinyin=\"ni3 hao3\"\nreading 你好 pinyin=\"ni2 hao3\"\n",
         "t.snd:2: the reading of 你好 is also given at"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case; otherwise the faulty file of one case would still be there
        // for the next and could be reported in its place.
        TempDir tmp;
        makeFixture(tmp.path / "assets");
        writeAsset(tmp.path / "assets", c.file, c.text);
        GeneratorOptions o{(tmp.path / "assets").string(), (tmp.path / "out").string(), 2, {}};
        std::string message = errorOf([&] { generateResources(o); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.file << ": got " << message;
        EXPECT_FALSE(fs::exists(tmp.path / "out")) << "a failed run leaves no output behind";
        EXPECT_FALSE(fs::exists(tmp.path / "out.partial"));
    }
}

// A picture named .svg (the desktop's scalable icon) is the same drawing as vectors, the same bytes on
// every run; a sheet cannot take it (a sheet packs pixels).
TEST(Generator, APictureNamedSvgIsWrittenAsVectorsAndKeptOutOfSheets) {
    TempDir tmp;
    makeFixture(tmp.path / "assets");
    writeAsset(tmp.path / "assets", "pictures/v.pic",
               "picture icon.svg size=16x12\n  use dot dx=8 dy=6\n  char text=字 x=8 y=6 size=8 fill=#ffffff\nend\n");
    GeneratorOptions a{(tmp.path / "assets").string(), (tmp.path / "out1").string(), 4, {}};
    GeneratorOptions b{(tmp.path / "assets").string(), (tmp.path / "out2").string(), 1, {}};
    generateResources(a);
    generateResources(b);
    auto first = filesOf(tmp.path / "out1"), second = filesOf(tmp.path / "out2");
    // If the file were missing, operator[] would give an empty string in both maps and the
    // comparison would pass. The check that the text begins with the XML declaration is what
    // catches that.
    const std::string& svg = first["icon.svg"];
    EXPECT_EQ(svg, second["icon.svg"]) << "two runs draw different SVG";
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix that does not scan the whole text.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << svg.substr(0, 40);
    EXPECT_NE(svg.find("width=\"16px\" height=\"12px\""), std::string::npos) << svg.substr(0, 300);
    EXPECT_NE(svg.find("fill:rgb(100%,0%,0%)"), std::string::npos) << "the part's red dot is a vector shape";
    EXPECT_NE(svg.find("<path"), std::string::npos) << "the character is drawn as outlines";

    // The sheet is added after the good runs, so the only change between success and failure is
    // that it lists the SVG.
    writeAsset(tmp.path / "assets", "sheets/v.sheet", "sheet vs\n  icon.svg\nend\n");
    std::string message = errorOf([&] { generateResources(a); });
    EXPECT_NE(message.find("picture 'icon.svg' is drawn as SVG and cannot go in a sheet"), std::string::npos) << message;
}
