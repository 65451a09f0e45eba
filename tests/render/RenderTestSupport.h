// Helpers for the offscreen pixel tests: a fixture with a fresh Director and a 1024 x 576 target,
// frames of the Director drawn into a target the way the hosts frame them, small pictures made in
// memory, and colour comparison with a tolerance for filtering and blending.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/host/Frame.h"
#include "engine/render/internal/OffscreenTarget.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace stage {

inline std::ostream& operator<<(std::ostream& out, const Color4B& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

}  // namespace stage

namespace render_test {

using namespace stage;

// Within `tolerance` per channel (rgb; alpha is the framebuffer's and not compared).
inline ::testing::AssertionResult colorNear(Color4B actual, Color4B expected, int tolerance = 3) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "pixel " << actual << ", expected " << expected << " +-" << tolerance;
    return ::testing::AssertionSuccess();
}

// A picture of one straight (non-premultiplied) colour.
inline RefPtr<Texture2D> solidTexture(int w, int h, Color4B straight, const char* name = "solid") {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = straight.r; px[i + 1] = straight.g; px[i + 2] = straight.b; px[i + 3] = straight.a;
    }
    return Texture2D::createWithImage(Image::fromStraightRgba(w, h, std::move(px)), name);
}

// A picture whose pixel (x, y) (y from the top) is colorAt(x, y), straight alpha.
template <class F>
RefPtr<Texture2D> paintedTexture(int w, int h, F colorAt, const char* name = "painted") {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = colorAt(x, y);
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    return Texture2D::createWithImage(Image::fromStraightRgba(w, h, std::move(px)), name);
}

// The running scene as it stands, drawn into the target (its context made current first).
inline void drawFrame(OffscreenTarget& target) {
    target.makeCurrent();
    drawFrame(target.getRenderer(), target.getPixelSize());
}

// One Director frame of dt seconds, drawn into the target.
inline void runFrame(OffscreenTarget& target, float dt) {
    target.makeCurrent();
    runFrame(target.getRenderer(), target.getPixelSize(), dt);
}

// An axis-aligned quad in design points, the whole texture, one premultiplied colour.
inline Quad rectQuad(Rect r, Color4B premultiplied = Color4B::WHITE) {
    Quad q;
    q.bl = {{r.getMinX(), r.getMinY()}, premultiplied, 0.0f, 1.0f};
    q.br = {{r.getMaxX(), r.getMinY()}, premultiplied, 1.0f, 1.0f};
    q.tl = {{r.getMinX(), r.getMaxY()}, premultiplied, 0.0f, 0.0f};
    q.tr = {{r.getMaxX(), r.getMaxY()}, premultiplied, 1.0f, 0.0f};
    return q;
}

// A fresh Director with an empty running scene and an offscreen target. Tests that cannot get a
// GLES2 context fail (they do not skip: the machine is meant to have Mesa).
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpTarget(Size{1024.0f, 576.0f}); }
    void SetUpTarget(Size pixels) {
        Director::resetInstance();
        target = OffscreenTarget::create(pixels);
        ASSERT_NE(target, nullptr) << "no offscreen GLES2 context";
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        scene = nullptr;
        target.reset();
        Director::resetInstance();
    }
    // Draws the running scene and reads pixel (x, y) in target pixels, origin bottom-left.
    Color4B frameAt(int x, int y) {
        drawFrame(*target);
        return target->readPixel(x, y);
    }

    std::unique_ptr<OffscreenTarget> target;
    RefPtr<Scene> scene;
};

}  // namespace render_test
