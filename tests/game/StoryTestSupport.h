// What the story episodes' tests share: a hub test fixture (headless engine, the selector layout, the
// room's pictures) whose resources also hold the guide's sprite frames and animation file with short
// known lengths, the go button, and a sound.xml whose every voice has a known delay.
//
// Known timings of the fixture: MENTOR_APPEAR and MENTOR_DISAPPER 10 frames of 0.1 s (1.0 s, as long
// as the guide's jump), MENTOR_WAIT 2 frames of 0.1 s; every voice 1.0 s unless the story's tests give
// it another delay (writeSounds).
//
//     class Apple1Test : public storytest::StoryTest {
//         Apple1Test() { writeSounds({{"APPLE1_MENTOR1", 2.0f}, {"apple1_boy1", 1.0f}}); }
//     };
//     TEST_F(Apple1Test, ...) { Apple1* episode = showEpisode(Apple1::create()); ... }
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/StoryLayer.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Sprite.h"
#include "tests/game/HubTestSupport.h"

namespace storytest {

// The registry names every story plays: the silence, the fallback, praise and the two kinds of error
// voice, and the room's lines (a finished story returns to the room).
inline std::vector<std::string> sharedSoundNames() {
    std::vector<std::string> names = {"KDNULLSOUND", "ERRORSOUND", "dabbit", "w1", "w2", "w3", "w4"};
    for (int i = 1; i <= 5; ++i) {
        for (const char* format : {"a_right%d", "a_error%d", "c1_error%d"}) names.push_back(stage::formatString(format, i));
    }
    for (int i = 0; i <= 5; ++i) names.push_back(stage::formatString("f%d", i));
    return names;
}

// A sound.xml of the shared names and the story's own, each the file "<name>.mp3", each 1.0 s long
// unless `delays` says otherwise (KDNULLSOUND is 0.1 s).
inline std::string storySoundXml(const std::map<std::string, float>& delays) {
    std::vector<std::string> names = sharedSoundNames();
    for (const auto& [name, delay] : delays) names.push_back(name);
    std::string xml = "<sounds>\n";
    for (const std::string& name : names) {
        auto found = delays.find(name);
        const float delay = found != delays.end() ? found->second : name == "KDNULLSOUND" ? 0.1f : 1.0f;
        xml += stage::formatString("<s name='%s' path='%s.mp3' delay='%g'/>\n", name.c_str(), name.c_str(), delay);
    }
    return xml + "</sounds>\n";
}

class StoryTest : public hubtest::HubTest {
protected:
    StoryTest() {
        StoryLayer::resetErrorCount();
        writeSounds({});
        writeResource("mentor/mentor_animation.xml",
                      "<a><e name='MENTOR_APPEAR' path='mentor_appear' path2='' delay='0.1' count='10' restore='0'/>"
                      "<e name='MENTOR_DISAPPER' path='mentor_leave' path2='' delay='0.1' count='10' restore='0'/>"
                      "<e name='MENTOR_WAIT' path='mentor_talk' path2='' delay='0.1' count='2' restore='0'/></a>");
        picture("mentor/mentor.png", 100, 100);
        picture("button/button_go.png", 160, 160);
        addGuideFrames();
    }

    // The story's own voices (name and delay) in sound.xml beside the shared ones; before the first
    // sound is played (the registry reads the file once).
    void writeSounds(const std::map<std::string, float>& delays) { writeResource("sound.xml", storySoundXml(delays)); }

    // The guide's sprite frames, as the loading scene would have put them into the cache from the
    // guide's sheet.
    static void addGuideFrames() {
        frame("mentor.png", 100, 100);
        for (int i = 0; i < 10; ++i) {
            frame(stage::formatString("mentor_appear%d.png", i), 100, 100);
            frame(stage::formatString("mentor_leave%d.png", i), 100, 100);
        }
        for (int i = 0; i < 2; ++i) frame(stage::formatString("mentor_talk%d.png", i), 100, 100);
    }
    // Every sprite frame the story's tests use: again after a scene change asked for by an episode,
    // which empties the caches. A story's fixture adds its own frames.
    virtual void addStoryFrames() { addGuideFrames(); }

    // Shows the layer in a scene of its own as the loading scene does, and runs one frame.
    template <class L>
    L* showEpisode(stage::RefPtr<L> layer) {
        EXPECT_TRUE(layer) << "the episode failed to initialise";
        if (!layer) return nullptr;
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        scene->addChild(layer);
        host().director()->replaceScene(scene);
        host().step(1);
        return layer.get();
    }

    void wait(double seconds) { host().advance(seconds); }
    void tapAt(stage::Vec2 at) { host().tap(at.x, at.y); }
    // A tap on nothing of an episode (and outside the guide rectangle).
    void tapNothing() { host().tap(300.0f, 560.0f); }
    // The centre of a node's box on the screen.
    static stage::Vec2 worldCentre(const stage::Node* node) {
        stage::Rect box = node->getBoundingBox();
        return node->getParent() ? node->getParent()->convertToWorldSpace(box.center()) : box.center();
    }

    // Registry sounds played since the last call (the sound registry logs each name).
    std::vector<std::string> voicesPlayed() {
        std::vector<std::string> names;
        const std::string marker = "***********************Sound**:";
        for (const std::string& line : host().takeNewLogLines()) {
            auto at = line.find(marker);
            if (at != std::string::npos) names.push_back(line.substr(at + marker.size()));
        }
        return names;
    }
    static int count(const std::vector<std::string>& names, const std::string& name) {
        int n = 0;
        for (const std::string& s : names) n += s == name;
        return n;
    }
};

}  // namespace storytest
