// The tutorial's spot, drawn offscreen on the generated resources: at each of its four hints it lights
// the whole of what the child is to tap (the story button, the first story cell, the character
// button, the first character cell; the buttons at rest and at the top of their bobbing), the room
// around stays dimmed, and the rim is a smooth curve, not the steps of the enlarged picture's pixels.
//
// The real room and overlay are shown; a white layer just under the overlay hides the room, so a lit
// pixel is white and a dimmed one is white under black of opacity 200 (grey 55).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/Game.h"
#include "Classes/MainScene.h"
#include "Classes/SelectManager.h"
#include "Classes/TeachLayer.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/render/internal/OffscreenTarget.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/game/GameTestSupport.h"

namespace {

namespace fs = std::filesystem;
using stage::Rect;
using stage::Vec2;

constexpr int kWidth = 1024;
constexpr int kHeight = 576;
constexpr float kBob = 10.0f;  // how far the table buttons bob up
constexpr int kLitAbove = 155;  // red channel: white 255 when lit, 55 under the dimming

class TutorialSpotTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string resources = gametest::packagedResources();
        ASSERT_FALSE(resources.empty()) << "the generated resources (build/Resources) are missing";
        home_ = fs::temp_directory_path() / ("zg_spot_test_" + std::to_string(::getpid()));
        fs::create_directories(home_);
        target_ = stage::OffscreenTarget::create(stage::Size{kWidth, kHeight});
        ASSERT_NE(target_, nullptr) << "no offscreen GLES2 context";
        resetSingletons();
        host_ = std::make_unique<stage::HeadlessHost>(stage::HeadlessHostOptions{
            .resourceRoot = resources, .writablePath = home_.string() + "/", .renderer = &target_->getRenderer()});
        // What the loading scene puts in the cache before the room is built.
        ASSERT_TRUE(stage::SpriteFrameCache::getInstance().addSpriteFramesWithFile("main/main_sheet.plist"));
    }
    void TearDown() override {
        // The scenes go while the GL context their textures live in still exists, then the context.
        if (host_) {
            host_->director()->replaceScene(stage::Scene::create());
            host_->step(2);
        }
        resetSingletons();
        if (host_) host_->setRenderer(nullptr);
        host_.reset();
        target_.reset();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }
    static void resetSingletons() {
        TeachLayer::destroyInstance();
        SelectManager::destroyInstance();
        gametest::resetGameSingletons();
    }

    // A room on the tutorial's step 0 (the story table) or 2 (the character table), all white under
    // the overlay.
    MainScene* showRoom(int32_t step) {
        Game* game = Game::getInstance();
        game->setFirstRunProgress();
        game->music = false;
        game->teachStep = step;
        game->lock[0] = step != 2;  // the character step shows once the first story is finished
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        stage::RefPtr<MainScene> room = MainScene::create();
        room->addChild(stage::LayerColor::create(stage::Color4B::WHITE), MainScene::kTeachZ - 1);
        scene->addChild(room);
        host_->director()->replaceScene(scene);
        host_->step(2);
        return room.get();
    }
    // Taps the spot's button and lets its table slide out (the next spot shows at the end).
    void openTableAt(Vec2 button) {
        host_->tap(button.x, button.y);
        host_->advance(0.55);
    }

    // Draws the current state (no time passes) and keeps its pixels.
    void draw() {
        host_->drawFrame();
        pixels_ = target_->readPixels();
    }
    // The red channel at design point (x, y) of the last drawing; the target is the design space.
    int red(int x, int y) const {
        const int row = kHeight - 1 - y;
        return pixels_[(static_cast<size_t>(row) * kWidth + static_cast<size_t>(x)) * 4];
    }
    bool onScreen(float x, float y) const { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }
    bool lit(float x, float y) const { return red(static_cast<int>(x), static_cast<int>(y)) > kLitAbove; }

    // The centre and the four corners (one point in) of a world rectangle, those on screen.
    void expectAllLit(const Rect& r, const char* what) {
        const float x0 = r.getMinX() + 1, x1 = r.getMaxX() - 1, y0 = r.getMinY() + 1, y1 = r.getMaxY() - 1;
        const Vec2 points[] = {{r.getMidX(), r.getMidY()}, {x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        for (const Vec2& p : points) {
            if (!onScreen(p.x, p.y)) continue;
            EXPECT_TRUE(lit(p.x, p.y)) << what << ": (" << p.x << ", " << p.y << ") is dimmed, red "
                                       << red(static_cast<int>(p.x), static_cast<int>(p.y));
        }
    }
    // The rim across the top of the spot, 60 columns to either side of its highest: it keeps within a
    // pixel of one circle. The blocks of a picture enlarged 3 times, which a rim at alpha threshold 0
    // follows, stray half as far again.
    void expectRoundTopRim(Vec2 inside, const char* what) {
        auto rimAbove = [&](int x) {
            int y = static_cast<int>(inside.y);
            while (y + 1 < kHeight && lit(static_cast<float>(x), static_cast<float>(y + 1))) ++y;
            return y;
        };
        int top = static_cast<int>(inside.x), topY = rimAbove(top);
        for (int x = static_cast<int>(inside.x) - 60; x <= static_cast<int>(inside.x) + 60; ++x) {
            if (x < 0 || x >= kWidth) continue;
            if (int y = rimAbove(x); y > topY) top = x, topY = y;
        }
        ASSERT_LT(topY, kHeight - 1) << what << ": the spot's top is off the screen";
        std::vector<Vec2> rim;
        for (int x = std::max(top - 60, 0); x <= std::min(top + 60, kWidth - 1); ++x) {
            rim.push_back({static_cast<float>(x) + 0.5f, static_cast<float>(rimAbove(x)) + 1.0f});
        }
        ASSERT_GT(rim.size(), 40u) << what;
        const Circle circle = fitCircle(rim);
        EXPECT_NEAR(circle.radius, 132.0f, 4.0f) << what;
        float worst = 0.0f;
        for (const Vec2& p : rim) worst = std::max(worst, std::abs(std::hypot(p.x - circle.x, p.y - circle.y) - circle.radius));
        EXPECT_LE(worst, 1.0f) << what << ": the rim strays from a circle";
    }
    struct Circle {
        float x, y, radius;
    };
    // The least-squares circle through points (x^2 + y^2 + D x + E y + F = 0, solved for D, E, F).
    static Circle fitCircle(const std::vector<Vec2>& points) {
        double m[3][4] = {};
        for (const Vec2& p : points) {
            const double row[4] = {p.x, p.y, 1.0, -(double(p.x) * p.x + double(p.y) * p.y)};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 4; ++j) m[i][j] += row[i] * row[j];
        }
        for (int c = 0; c < 3; ++c) {  // Gauss-Jordan; the matrix is symmetric positive definite
            for (int r = 0; r < 3; ++r) {
                if (r == c) continue;
                const double f = m[r][c] / m[c][c];
                for (int j = 0; j < 4; ++j) m[r][j] -= f * m[c][j];
            }
        }
        const double d = m[0][3] / m[0][0], e = m[1][3] / m[1][1], f = m[2][3] / m[2][2];
        return {static_cast<float>(-d / 2), static_cast<float>(-e / 2),
                static_cast<float>(std::sqrt(d * d / 4 + e * e / 4 - f))};
    }

    static Rect worldBox(stage::Node* node) {
        const Rect box = node->getBoundingBox();
        stage::Node* parent = node->getParent();
        const Vec2 a = parent->convertToWorldSpace({box.getMinX(), box.getMinY()});
        const Vec2 b = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
        return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    // A table button's box at rest and at the top of its bobbing.
    std::vector<Rect> buttonBoxes(stage::MenuItem* button) {
        button->stopAllActions();
        const Rect rest = worldBox(button);
        Rect up = rest;
        up.origin.y += kBob;
        return {rest, up};
    }
    static Rect firstCellBox(stage::TableView* table) {
        stage::TableViewCell* cell = table->cellAtIndex(0);
        return worldBox(cell->getChildByTag(MainScene::kCellPictureTag));
    }

    fs::path home_;
    std::unique_ptr<stage::OffscreenTarget> target_;
    std::unique_ptr<stage::HeadlessHost> host_;
    std::vector<uint8_t> pixels_;
};

TEST_F(TutorialSpotTest, EachSpotLightsTheWholeOfWhatIsToBeTappedWithASmoothRim) {
    struct Step {
        const char* what;
        int32_t step;
        int hint;  // the hint index of the button's spot; the cell's is the next
    } const steps[] = {{"story table", 0, 0}, {"character table", 2, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        MainScene* room = showRoom(s.step);
        TeachLayer* overlay = TeachLayer::getInstance();
        ASSERT_EQ(overlay->getParent(), room);
        const Vec2 buttonSpot = overlay->getHintPosition(s.hint);
        ASSERT_EQ(overlay->getSpotlight()->getPosition(), buttonSpot);
        stage::MenuItem* button = s.step == 0 ? room->getStoryButton() : room->getShiZiButton();
        const Vec2 buttonAt = button->getPosition();

        // The button, at rest and bobbed up.
        for (const Rect& box : buttonBoxes(button)) {
            button->setPosition(box.getMidX(), box.getMidY());
            draw();
            expectAllLit(box, "the button");
        }
        button->setPosition(buttonAt);
        // Beside it the room is dimmed: the spot is a spot.
        draw();
        EXPECT_FALSE(lit(buttonSpot.x < 512 ? 520.0f : 480.0f, 60.0f));
        EXPECT_FALSE(lit(buttonSpot.x, 400.0f));
        expectRoundTopRim(buttonSpot, "the button's spot");

        // The table's first cell.
        openTableAt(buttonSpot);
        ASSERT_TRUE(s.step == 0 ? room->isStoryTableShown() : room->isShiZiTableShown());
        const Vec2 cellSpot = overlay->getHintPosition(s.hint + 1);
        ASSERT_EQ(overlay->getSpotlight()->getPosition(), cellSpot);
        draw();
        expectAllLit(firstCellBox(s.step == 0 ? room->getStoryTable() : room->getShiZiTable()), "the first cell");
        EXPECT_FALSE(lit(cellSpot.x, 400.0f));
        EXPECT_FALSE(lit(cellSpot.x + 330.0f, 60.0f));
        expectRoundTopRim(cellSpot, "the cell's spot");
    }
}

}  // namespace
