// What the three train scenes' tests share: the story test fixture with the train's sprite frames and
// picture files at the sizes of the generated ones (the hit tests depend on them), and helpers to read
// the effects the scenes play (every sound of the train is an engine effect) and to count frames.
#pragma once

#include <string>
#include <vector>

#include "Classes/Cbackhome.h"
#include "Classes/Cdongwu.h"
#include "Classes/Czashibei.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Strings.h"
#include "tests/game/StoryTestSupport.h"

namespace traintest {

using stage::Vec2;

class TrainTest : public storytest::StoryTest {
protected:
    TrainTest() {
        for (const char* bg : {"dongwubg.png", "zashibeibg.png", "backhomebg.png"}) picture(bg, 16, 9);
        picture("guidao.png", 1024, 70);
        addStoryFrames();
    }

    void addStoryFrames() override {
        addGuideFrames();
        const struct {
            const char* format;
            int first, last;
        } presses[] = {{"zi1_click_%d.png", 0, 4}, {"zi2_click_%d.png", 0, 7}, {"zi3_click_%d.png", 0, 12},
                       {"zi4_click_%d.png", 1, 9}, {"zi5_click_%d.png", 1, 14}};
        for (const auto& p : presses) {
            for (int n = p.first; n <= p.last; ++n) frame(stage::formatString(p.format, n), 220, 220);
        }
        for (const char* a : {"horse.png", "niu.png", "yang.png", "dog.png", "tu.png"}) frame(a, 140, 150);
        for (const char* h : {"matou.png", "niutou.png", "yangtou.png", "goutou.png", "tutou.png"}) frame(h, 120, 130);
        for (const char* z : {"mazi.png", "niuzi.png", "yangzi.png", "gouzi.png", "tuzi.png"}) frame(z, 104, 104);
        for (const char* b : {"mazizi.png", "niuzizi.png", "yangzizi.png", "gouzizi.png", "tuzizi.png"}) frame(b, 310, 310);
        for (const char* t : {"mashixiang.png", "niushixiang.png", "yangshixiang.png", "goushixiang.png", "tushixiang.png"}) {
            frame(t, 110, 150);
        }
        frame("huoche_0001.png", 260, 230);
        for (int n = 1; n <= 9; ++n) frame(stage::formatString("gulou_000%d.png", n), 220, 64);
        frame("xiaohai_1.png", 100, 110);
        for (int n = 1; n <= 5; ++n) frame(stage::formatString("xiaohai_000%d.png", n), 100, 110);
        for (int n = 1; n <= 5; ++n) frame(stage::formatString("xiong_chu00%d.png", n), 130, 156);
        for (int n = 1; n <= 10; ++n) frame(stage::formatString("xiong_shuo000%d.png", n), 130, 156);
        for (int n = 1; n <= 11; ++n) frame(stage::formatString("xiong_ru00%d.png", n), 130, 156);
        frame("yan.png", 80, 64);
        frame("go.png", 220, 150);
        frame("chanzi.png", 70, 130);
        frame("chanzidi.png", 110, 40);
        frame("zhalan.png", 820, 120);
    }

    // The effects played since the last call, "stopall" for every stop of all effects, in order.
    std::vector<std::string> effectsAndStops() {
        std::vector<std::string> out;
        for (const stage::AudioCall& call : audio().calls()) {
            if (call.kind == stage::AudioCall::Kind::PlayEffect) out.push_back(call.name);
            if (call.kind == stage::AudioCall::Kind::StopAllEffects) out.push_back("stopall");
        }
        audio().clear();
        return out;
    }
    static bool has(const std::vector<std::string>& names, const std::string& name) { return count(names, name) > 0; }
    void frames(int n) { host().step(n); }
    void drag(Vec2 from, Vec2 to) { host().drag(from, to, 0.3); }
    // The children of `layer` showing the frame `name`.
    static int childrenShowing(stage::Node* layer, const std::string& name) {
        int n = 0;
        for (const auto& child : layer->getChildren()) {
            auto* sprite = dynamic_cast<stage::Sprite*>(child.get());
            n += sprite && sprite->getResourceName() == name;
        }
        return n;
    }
};

}  // namespace traintest
