// The hub's generated pictures against the places the room gives them: the lesson tables' boards
// (nothing of the character board shows beside its button when the table is in; the story board has
// no empty slot before its first cell) and the props' names (one name, dim or lit).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "tests/resources/ResourceFiles.h"
#include "tools/assetgen/Picture.h"
#include "tools/assetgen/RecipeText.h"

using namespace restest;

namespace {

// A frame of main/main_sheet, as its untrimmed picture: alpha at (x, y), y down, 0 outside the trim.
struct SheetPicture {
    Png atlas;
    FrameEntry frame;
    uint8_t alpha(int x, int y) const {
        const int fx = x - frame.sourceX, fy = y - frame.sourceY;
        if (fx < 0 || fy < 0 || fx >= frame.w || fy >= frame.h) return 0;
        return atlas.alpha(frame.x + fx, frame.y + fy);
    }
};

std::optional<SheetPicture> mainSheetPicture(const std::string& name) {
    auto plist = resolve("main/main_sheet.plist");
    auto list = plist ? readFrameList(*plist) : std::nullopt;
    if (!list || !list->frames.count(name)) return std::nullopt;
    // The atlas lies beside its list.
    const std::string dir = plist->substr(0, plist->find_last_of('/') + 1);
    auto atlas = readPng(dir + list->textureFileName);
    if (!atlas) return std::nullopt;
    return SheetPicture{*atlas, list->frames.at(name)};
}

}  // namespace

// In, the character board stands with its left edge at x -644 (anchor (0, 0.5) at (-644, 80)) in a
// clipping node that draws nothing inside button_story.png at (30, 80). Whatever of the board reaches
// the screen must lie inside that shape: the character button (bobbing 10 points) would not hide it.
TEST(HubPictures, TheCharacterBoardShowsNothingBesideItsButtonWhenIn) {
    auto board = mainSheetPicture("shizi_table_bg.png");
    ASSERT_TRUE(board) << "shizi_table_bg.png in main/main_sheet";
    auto stencilPath = resolve("button/button_story.png");
    ASSERT_TRUE(stencilPath);
    auto stencil = readPng(*stencilPath);
    ASSERT_TRUE(stencil);
    const int W = board->frame.sizeW, H = board->frame.sizeH;
    int onScreen = 0, outside = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (board->alpha(x, y) == 0) continue;
            // Pixel centre in design points, then in the stencil's pixels (y down).
            const float dx = -644.0f + static_cast<float>(x) + 0.5f;
            const float dy = 80.0f + static_cast<float>(H) / 2 - static_cast<float>(y) - 0.5f;
            if (dx < 0.0f) continue;  // off the screen's left edge
            ++onScreen;
            const int sx = static_cast<int>(dx - 30.0f + static_cast<float>(stencil->width) / 2);
            const int sy = static_cast<int>(static_cast<float>(stencil->height) / 2 - (dy - 80.0f));
            const bool covered = sx >= 0 && sy >= 0 && sx < stencil->width && sy < stencil->height && stencil->alpha(sx, sy) > 0;
            if (!covered) {
                ++outside;
                if (outside <= 5) ADD_FAILURE() << "the board shows at (" << dx << ", " << dy << ")";
            }
        }
    }
    EXPECT_GT(onScreen, 0) << "the board's end lies behind its button";
    EXPECT_EQ(outside, 0);
}

// Out, the story board's left edge is at x 286 and its first cell at 356 (the table 70 points in):
// the board starts at most 12 points before the cell, so no empty slot shows at the strip's left end.
TEST(HubPictures, TheStoryBoardStartsAtItsFirstCell) {
    auto board = mainSheetPicture("story_table_bg.png");
    ASSERT_TRUE(board) << "story_table_bg.png in main/main_sheet";
    int firstColumn = board->frame.sizeW;
    for (int y = 0; y < board->frame.sizeH; ++y) {
        for (int x = 0; x < firstColumn; ++x) {
            if (board->alpha(x, y) > 0) firstColumn = x;
        }
    }
    EXPECT_GE(firstColumn, 70 - 12);
    EXPECT_LT(firstColumn, 70) << "the board holds the first cell";
}

// Each prop is named on its picture, and the same name dim and lit (the television's lit picture shows
// what is on its screen instead).
TEST(HubPictures, EachPropHasOneNameDimAndLit) {
    // The room's recipes use parts of common.pic; the asset tool reads the files in name order.
    assetgen::PictureBook book;
    for (const char* file : {"common.pic", "room.pic"}) {
        const std::string recipe = readFile(sourceRoot() + "/assets/pictures/" + file);
        ASSERT_FALSE(recipe.empty()) << file;
        assetgen::addPictureRecipes(book, assetgen::groupBlocks(assetgen::readRecipeLines(recipe, file), {"picture", "part"}));
    }
    // The texts a picture draws, through the parts it uses.
    std::function<void(const std::vector<assetgen::Shape>&, std::set<std::string>&)> collect =
        [&](const std::vector<assetgen::Shape>& shapes, std::set<std::string>& texts) {
            for (const assetgen::Shape& shape : shapes) {
                if (shape.kind == "use" && book.parts.count(shape.partName)) collect(book.parts.at(shape.partName), texts);
                auto text = shape.attrs.find("text");
                if ((shape.kind == "text" || shape.kind == "char") && text != shape.attrs.end()) {
                    texts.insert(text->second.text(assetgen::FrameContext{}));
                }
            }
        };
    const char* const names[] = {"电视", "抽屉", "医药箱", "苹果", "衣柜"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        std::set<std::string> dim, lit;
        const assetgen::PictureRecipe* dimPicture = book.find("main/main_daoju" + std::to_string(i) + "_0.png");
        const assetgen::PictureRecipe* litPicture = book.find("main/main_daoju" + std::to_string(i) + "_1.png");
        ASSERT_TRUE(dimPicture && litPicture);
        collect(dimPicture->shapes, dim);
        collect(litPicture->shapes, lit);
        EXPECT_EQ(dim, std::set<std::string>{names[i]}) << "the dim picture";
        if (i != 0) {
            EXPECT_EQ(lit, std::set<std::string>{names[i]}) << "the lit picture";
        }
    }
}
