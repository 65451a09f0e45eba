// zigarden-desktop-demo: a small application on the desktop host, for trying the window without the
// game and for the window's end-to-end test.
//
// It shows the splash picture "denglu.png" centred (a plain orange picture when the resources have
// none), logs every touch and released key ("demo: touch began X Y", "demo: key released N"), marks
// each finished touch with a green square where it ended, logs the background and foreground
// callbacks, and ends on the menu key (F1).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/base/Log.h"
#include "engine/host/Application.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/linux/DesktopHost.h"

using namespace stage;

namespace {

class DemoApplication final : public Application {
public:
    void initGLContextAttrs() override { setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8}); }

    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        if (!director->getOpenGLView()) director->setOpenGLView(GLView::create("Zi Garden desktop demo"));
        director->setAnimationInterval(1.0 / 60.0);
        director->getOpenGLView()->setDesignResolutionSize(1024, 576, ResolutionPolicy::EXACT_FIT);

        RefPtr<Scene> scene = Scene::create();
        RefPtr<Sprite> splash;
        if (FileUtils::getInstance().isFileExist("denglu.png")) splash = Sprite::create("denglu.png");
        if (!splash) {
            std::vector<uint8_t> orange(400 * 200 * 4);
            for (size_t i = 0; i < orange.size(); i += 4) {
                orange[i] = 255; orange[i + 1] = 140; orange[i + 2] = 0; orange[i + 3] = 255;
            }
            splash = Sprite::createWithTexture(
                Texture2D::createWithImage(Image::fromStraightRgba(400, 200, std::move(orange)), "demo-splash"));
        }
        splash->setPosition(512, 288);
        scene->addChild(splash, 1);
        Scene* raw = scene.get();

        auto touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [](Touch* t, Event*) {
            log("demo: touch began %.0f %.0f", t->getLocation().x, t->getLocation().y);
            return true;
        };
        touches->onTouchMoved = [](Touch* t, Event*) { log("demo: touch moved %.0f %.0f", t->getLocation().x, t->getLocation().y); };
        touches->onTouchEnded = [raw](Touch* t, Event*) {
            log("demo: touch ended %.0f %.0f", t->getLocation().x, t->getLocation().y);
            RefPtr<LayerColor> mark = LayerColor::create(Color4B{0, 255, 0, 255}, 40, 40);
            mark->setPosition(t->getLocation().x - 20, t->getLocation().y - 20);
            raw->addChild(mark, 2);
        };
        touches->onTouchCancelled = [](Touch* t, Event*) { log("demo: touch cancelled %.0f %.0f", t->getLocation().x, t->getLocation().y); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, raw);

        auto keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [](KeyCode key, Event*) {
            log("demo: key released %d", int(key));
            if (key == KeyCode::MENU) Director::getInstance()->end();
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, raw);

        director->runWithScene(scene);
        log("demo: launched");
        return true;
    }

    void applicationDidEnterBackground() override {
        log("demo: background");
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        log("demo: foreground");
        Director::getInstance()->startAnimation();
    }
};

}  // namespace

int main(int argc, char** argv) {
    DesktopOptions options;
    options.defaultViewName = "Zi Garden desktop demo";
    std::string error;
    if (!parseDesktopArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "zigarden-desktop-demo: %s\n%s", error.c_str(), desktopUsage());
        return 2;
    }
    // Log lines go to stdout here, one a line, so a test can follow them.
    setLogSink([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    DemoApplication app;
    return runDesktop(app, options);
}
