// What the tests of the character page's three mode layers share: a headless engine whose resources
// hold the layers' pictures (buttons, dots, plane, tracing picture), a small character made in code
// whose sprite frames sit in the frame cache on one tiny texture, and a scene that holds a layer the
// way the page does: at (250, 90) on a background at the origin, z 10.
//
// The fixture character: slot 4 (the writing sequence) "bh%d.png" with 10 frames of 0.1 s and the
// stroke boundaries 0, 3, 6, 10 (three strokes, sounds "b0.mp3" to "b2.mp3"); slot 1 "bx%d.png" 5
// frames, slot 2 "la%d.png" 4 frames, slot 3 "kai%d.png" 6 frames, all 0.1 s a frame; resting frame
// "zi_end.png"; voices "touch.mp3" (carried) and "zi.mp3" (its own). Every frame is 100 x 100.
//
//     class HuaHuaTest : public pagemodetest::PageModeTest {};
//     TEST_F(HuaHuaTest, ...) { HuaHua* layer = show(makeHuaHua(character())); ... }
#pragma once

#include <string>
#include <vector>

#include "Classes/ConfigPage.h"
#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Strings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/game/GameTestSupport.h"

namespace pagemodetest {

using stage::Vec2;

inline const Vec2 kLayerAt{250.0f, 90.0f};
constexpr float kFrameSize = 100.0f;
constexpr int kTracePictureSize = 200;

// Fills the slot with frames "<prefix>%d.png" 0 to count - 1, each lasting 0.1 s (delays in tenths).
inline void setSlot(config_zi& zi, int slot, const char* prefix, int count) {
    zi.ani[slot].ani_path = std::string(prefix) + "%d.png";
    zi.ani[slot].ani_num = count;
    zi.ani[slot].ani_delay = 1.0f;
}

// A stroke of the given points and sound.
inline BiHua stroke(std::vector<Vec2> points, std::string sound = "") {
    BiHua s;
    s.count = static_cast<int>(points.size());
    for (size_t i = 0; i < points.size() && i < static_cast<size_t>(BiHua::kMaxPoints); ++i) {
        s.points[i] = {points[i].x, points[i].y};
    }
    s.sound = std::move(sound);
    return s;
}

inline config_zi character() {
    config_zi zi;
    zi.touch_voice = "touch.mp3";
    zi.end_voice = "zi.mp3";
    zi.zi_begin = "zi_list.png";
    zi.zi_end = "zi_end.png";
    setSlot(zi, 1, "bx", 5);
    setSlot(zi, 2, "la", 4);
    setSlot(zi, 3, "kai", 6);
    setSlot(zi, 4, "bh", 10);
    zi.allstepnum = 4;
    const int steps[] = {0, 3, 6, 10};
    for (int i = 0; i < 4; ++i) zi.step[i] = steps[i];
    zi.trace_image = "trace.png";
    // Tracing: a short stroke to the right (dots at x 20, 32.5 and 45), then one down.
    zi.stroke_count = 3;
    zi.strokes[0] = stroke({{20, 100}, {45, 100}}, "b0.mp3");
    zi.strokes[1] = stroke({{100, 180}, {100, 150}}, "b1.mp3");
    zi.strokes[2] = stroke({{150, 50}, {180, 50}, {180, 20}}, "b2.mp3");
    return zi;
}

class PageModeTest : public gametest::GameTest {
protected:
    PageModeTest() {
        for (const char* button : {"refresh", "anniu4", "anniu5", "anniu6", "anniu7"}) {
            for (int look = 1; look <= 3; ++look) picture(stage::formatString("%s_page4_%d.png", button, look), 60, 50);
        }
        picture("yun.png", 8, 8);
        for (int i = 1; i <= 6; ++i) picture(stage::formatString("%d.png", i), 20, 20);
        picture("trace.png", kTracePictureSize, kTracePictureSize);
        addCharacterFrames();
    }

    void picture(const std::string& name, int w, int h) { gametest::writeBytes(resources() / name, gametest::greyPng(w, h)); }

    // The fixture character's frames: all of one 4 x 4 texture, each standing for a 100 x 100 picture.
    static void addCharacterFrames() {
        stage::RefPtr<stage::Texture2D> texture = stage::Texture2D::createWithImage(
            stage::Image::fromStraightRgba(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255)), "zi_atlas.png");
        auto add = [&texture](const std::string& name) {
            stage::SpriteFrameCache::getInstance().addSpriteFrame(
                stage::SpriteFrame::create(texture, stage::Rect(0, 0, 4, 4), false, Vec2(0, 0),
                                           stage::Size(kFrameSize, kFrameSize)),
                name);
        };
        add("zi_end.png");
        const struct {
            const char* prefix;
            int count;
        } slots[] = {{"bx", 5}, {"la", 4}, {"kai", 6}, {"bh", 10}};
        for (const auto& slot : slots) {
            for (int i = 0; i < slot.count; ++i) add(stage::formatString("%s%d.png", slot.prefix, i));
        }
    }

    // Puts the layer on a background at the origin of a new running scene, as the page does, and runs
    // one frame.
    template <class L>
    L* show(stage::RefPtr<L> layer) {
        EXPECT_TRUE(layer) << "the layer failed to initialise";
        if (!layer) return nullptr;
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        stage::RefPtr<stage::Node> background = stage::Node::create();
        scene->addChild(background);
        layer->setPosition(kLayerAt);
        background->addChild(layer, 10);
        host().director()->replaceScene(scene);
        host().step(1);
        return layer.get();
    }

    // The world centre of a node.
    static Vec2 worldOf(const stage::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // Taps the child of `menu` with that tag (through the real touch dispatch).
    void tapButton(const stage::Node* menu, int tag) {
        const stage::Node* item = menu->getChildByTag(tag);
        ASSERT_NE(item, nullptr) << "no button " << tag;
        const Vec2 at = worldOf(item);
        host().tap(at.x, at.y);
    }
    void frames(int n) { host().step(n); }
    void wait(double seconds) { host().advance(seconds); }

    // The effects played since the last call ("loop:" before a looped one), "stop" for a stopped one
    // and "stopall" for every stop of all effects, in order.
    std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const stage::AudioCall& call : audio().calls()) {
            if (call.kind == stage::AudioCall::Kind::PlayEffect) out.push_back((call.loop ? "loop:" : "") + call.name);
            if (call.kind == stage::AudioCall::Kind::StopEffect) out.push_back("stop");
            if (call.kind == stage::AudioCall::Kind::StopAllEffects) out.push_back("stopall");
        }
        audio().clear();
        return out;
    }
    // The name of the frame a sprite shows now.
    static std::string shown(const stage::Sprite* sprite) { return sprite ? sprite->getResourceName() : "(none)"; }
};

}  // namespace pagemodetest
