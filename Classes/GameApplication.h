// GameApplication: the game's application object, whose callbacks the host invokes.
//
// Launch configures the engine once (surface, frame interval, resource search paths, design
// resolution), shows the splash and loads the saved progress before the first frame. Going to the
// background stops the frame loop, every playing effect and the music, and pauses the engine, so no
// timer, action or update of the game runs there; coming back resumes the music and the engine but
// not the stopped effects. It holds no state of its own.
// Depends on: engine/host, engine/scene, engine/audio, engine/assets (FileUtils), Game, DataCollection.
#pragma once

#include "engine/host/Application.h"

class GameApplication : public stage::Application {
public:
    // The resource search paths, appended in this order after the resources root.
    static constexpr const char* kSearchPaths[] = {
        "sound",       "scene",         "scene/shizi",  "scene/dongwu", "scene/dongzuo", "scene/shuzi",
        "scene/doctor", "scene/qiguan", "scene/yanse",  "scene/train",  "sound/cha",     "sound/doc",
        "sound/app",   "sound/mou",     "sound/zi",     "sound/jiang",  "sound/effect",  "sound/other",
    };
    static constexpr float kDesignWidth = 1024.0f;
    static constexpr float kDesignHeight = 576.0f;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
