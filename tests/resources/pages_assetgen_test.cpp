// The asset tool's page stage on its own inputs: the page recipes and their faults, the stroke data
// listing (a character the libraries cannot serve fails the build with its reason), the thinning of
// tracing points, the stroke-order frames (nothing before a stroke starts, all of it at its end), and
// the transformation's and the list's frames made from a drawing and the strokes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/assetgen/Generator.h"
#include "tools/assetgen/PageArt.h"
#include "tools/assetgen/RecipeText.h"
#include "tools/assetgen/Strokes.h"

namespace {

using namespace assetgen;

std::vector<PageRecipe> parse(const std::string& text) {
    return parsePageRecipes(groupBlocks(readRecipeLines(text, "test.page"), {"page"}), resourceSearchPaths());
}

std::string failureOf(const std::string& text) {
    try {
        parse(text);
    } catch (const AssetError& e) {
        return e.what();
    }
    return "";
}

TEST(PageRecipes, ReadPagesInOrderWithTheirCharactersAndVoices) {
    const auto pages = parse("page 1 folder=scene/yanse\n  zi 红 voice=\"红，红色的红\" picture=p\n  zi 白 voice=\"白\" picture=p\nend\n"
                             "page 2 folder=scene/dongwu\n  zi 马 voice=\"马\" picture=p\nend\n");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].folder, "scene/yanse");
    ASSERT_EQ(pages[0].zi.size(), 2u);
    EXPECT_EQ(pages[0].zi[1].character, "白");
    EXPECT_EQ(pages[0].zi[0].voiceText, "红，红色的红");
    EXPECT_EQ(pages[1].number, 2);
    // The drawing that turns into the character, and the touch voice: the character alone unless given.
    EXPECT_EQ(pages[0].zi[0].picture, "p");
    EXPECT_EQ(pages[0].zi[0].touchText, "红！");
    EXPECT_EQ(parse("page 1 folder=scene/yanse\n  zi 马 voice=\"马\" picture=p touch=\"小马！\"\nend\n")[0].zi[0].touchText, "小马！");
}

TEST(PageRecipes, RefuseWhatThePageCouldNotUse) {
    std::string fourteen;
    for (int i = 0; i < 14; ++i) fourteen += "  zi 一 voice=\"一\" picture=p\n";
    const struct {
        std::string text, message;
    } cases[] = {
        {"page 2 folder=scene/yanse\n  zi 红 voice=\"红\" picture=p\nend\n", "this one should be page 1"},
        {"page 1 folder=scene/nowhere\n  zi 红 voice=\"红\" picture=p\nend\n", "is not one of the game's search paths"},
        {"page 1 folder=scene/yanse\nend\n", "a page holds 1 to 13 characters, not 0"},
        {"page 1 folder=scene/yanse\n" + fourteen + "end\n", "not 14"},
        {"page 1 folder=scene/yanse\n  zi 红 picture=p\nend\n", "voice"},
        {"page 1 folder=scene/yanse\n  zi 红 voice=\"红\"\nend\n", "picture"},
        {"page 1 folder=scene/yanse\n  zi 红 voice=\"红\" picture=p colour=red\nend\n", "colour"},
        {"page 1 folder=scene/yanse\n  word 红 voice=\"红\" picture=p\nend\n", "'zi CHARACTER"},
    };
    for (const auto& c : cases) {
        const std::string failure = failureOf(c.text);
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.text << " gave: " << failure;
        EXPECT_NE(failure.find("test.page:"), std::string::npos) << failure;
    }
}

TEST(StrokeListing, ReadsStrokesAndFailsWithTheLibrariesReason) {
    const RecipeLine where{"pages.page", 3, {}};
    const auto data = parseStrokeListing("char 二 2\nstroke 横 heng\npath M 0 0 L 10 0 Z\nmedian 1 2 3 4\n"
                                         "stroke 横 heng\npath M 0 0 L 10 0 Z\nmedian 5 6 7 8 9 10\n", where);
    ASSERT_EQ(data.size(), 1u);
    ASSERT_EQ(data[0].strokes.size(), 2u);
    EXPECT_EQ(data[0].strokes[1].median.size(), 3u);
    EXPECT_DOUBLE_EQ(data[0].strokes[1].median[2].y, 10);
    const struct {
        std::string text, message;
    } faults[] = {
        {"! 红 has 6 strokes in the stroke data but 5 stroke names in cnchar-order\n", "6 strokes in the stroke data but 5"},
        {"char 一 1\nstroke 横 heng\npath M 0 0 Z\nmedian 1 2\n", "fewer than two points"},
        {"char 一 1\n", "has no strokes"},
        {"stroke 横 heng\n", "before any character"},
    };
    for (const auto& f : faults) {
        try {
            parseStrokeListing(f.text, where);
            ADD_FAILURE() << f.text << " was accepted";
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("pages.page:3"), std::string::npos) << e.what();
        }
    }
}

TEST(TracePoints, ThinLongMediansKeepingTheEndsAndDropRepeats) {
    StrokeData stroke;
    for (int i = 0; i < 40; ++i) stroke.median.push_back({i * 20.0, 100});
    auto points = tracePoints(stroke, 1024);  // the picture at the data's own scale
    ASSERT_EQ(points.size(), 25u);
    EXPECT_DOUBLE_EQ(points.front().x, 0);
    EXPECT_DOUBLE_EQ(points.back().x, 780);
    EXPECT_DOUBLE_EQ(points.front().y, 224);  // y 100 above the box's bottom at -124
    for (size_t i = 1; i < points.size(); ++i) EXPECT_GT(points[i].x, points[i - 1].x);
    stroke.median = {{0, 0}, {0, 0}, {100, 0}, {100, 0.1}};
    points = tracePoints(stroke, 1024);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1].x, 100);
}

TEST(StrokeFrames, UncoverAStrokeFromItsStartToItsEnd) {
    // One wide horizontal bar written left to right across the middle of the box.
    CharacterStrokes c{"一", {{"横", "heng", "M 100 350 L 900 350 L 900 450 L 100 450 Z", {{120, 400}, {880, 400}}}}};
    const int size = 100;
    auto inked = [&](const Image& img, int x) { return img.alphaAt(x, size / 2) > 200; };
    const Image none = drawStrokeFrame(c, 0, 0, size, false);
    const Image half = drawStrokeFrame(c, 0, 0.5, size, false);
    const Image whole = drawStrokeFrame(c, 0, 1, size, false);
    EXPECT_FALSE(inked(none, 15));
    EXPECT_TRUE(inked(half, 15));   // the start, on the left
    EXPECT_FALSE(inked(half, 85));  // the end is still to come
    EXPECT_TRUE(inked(whole, 85));
    EXPECT_FALSE(inked(whole, 5));  // the outline bounds the brush
    // The bar sits where its data says: y 350 to 450 of a box whose top is 900 is rows 44 to 54.
    EXPECT_TRUE(whole.alphaAt(50, 50) > 200);
    EXPECT_FALSE(whole.alphaAt(50, 40) > 0);
    EXPECT_FALSE(whole.alphaAt(50, 58) > 0);
    EXPECT_EQ(framesForStroke(c.strokes[0]), 5);
}

// A square "character" and a drawing of a dot: every slot gets its frames under the names config.xml
// gives, the transformation starts on the drawing and ends on the resting frame, and a drawing that no
// recipe makes fails with its name.
TEST(ZiArt, MakesEverySlotFromTheDrawingAndTheStrokes) {
    const CharacterStrokes square = parseStrokeListing(
        "char 口 1\nstroke 横 heng\npath M 200 100 L 800 100 L 800 700 L 200 700 Z\nmedian 200 400 800 400\n", RecipeLine{})[0];
    PictureBook book;
    addPictureRecipes(book, groupBlocks(readRecipeLines("part dot\n  circle cx=70 cy=-70 r=20 fill=#ff0000\nend\n", "t.pic"),
                                        {"picture", "part"}));
    const ZiArt art = drawZiArt(book, "dot", square, 3, 2);
    ASSERT_EQ(art.boardFrames.size(), 12u + 6u + 10u + 1u);
    EXPECT_EQ(art.boardFrames[0].name, "page3_zi2_bianxing0.png");
    EXPECT_EQ(art.boardFrames[12].name, "page3_zi2_dong0.png");
    EXPECT_EQ(art.boardFrames[18].name, "page3_zi2_kaichang0.png");
    EXPECT_EQ(art.boardFrames.back().name, "page3_zi2_zi.png");
    ASSERT_EQ(art.listFrames.size(), 8u);
    EXPECT_EQ(art.listFrames[0].name, "zituo_page3_zi2_0.png");
    EXPECT_EQ(art.listFrames[4].name, "zituo_page3_zi2_suo0.png");
    EXPECT_EQ(art.listPicture.width, kListPictureSize);
    const Image& first = art.boardFrames[0].image;
    const Image& last = art.boardFrames[11].image;
    const Image& rest = art.boardFrames.back().image;
    EXPECT_EQ(first.width, kBoardFrameSize);
    // The drawing's dot (upper right of the middle) first, nothing of the square; the square at the end.
    const int middle = kBoardFrameSize / 2;
    EXPECT_GT(first.alphaAt(middle + 70 * kZiPictureSize / 200, middle - 70 * kZiPictureSize / 200), 200);
    EXPECT_EQ(first.alphaAt(middle - 40, middle + 40), 0);
    EXPECT_GT(last.alphaAt(middle - 40, middle + 40), 200);
    EXPECT_EQ(last.pixels, rest.pixels);
    // The list picture is the thumbnail's first frame.
    EXPECT_EQ(art.listFrames[4].image.pixels, art.listPicture.pixels);
    try {
        drawZiArt(book, "nothing", square, 3, 2);
        ADD_FAILURE() << "a missing drawing was accepted";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("'nothing'"), std::string::npos) << e.what();
    }
}

}  // namespace
