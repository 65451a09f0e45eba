// TuiGuangUpdateLayer: the update prompt the promotion service puts over the running scene when the
// app list names a newer version of this game.
//
// One picture, "gengxin.png" (a downloaded one in the writable directory, else the resource
// "update/gengxin.png"), centred on the design space. Its update button covers kUpdateArea: a touch
// there opens the game's download link through the host (TuiGuang::openUrl with the listed package)
// and closes the prompt; its close button covers kCloseArea and only closes it. Every touch and every
// key stops at the prompt (nothing below hears them while it is up); a touch elsewhere does nothing,
// any key closes the prompt without opening anything.
// Not here: when the prompt is shown (TuiGuang::checkUpdate).
// Depends on: engine/scene (Layer, Sprite), engine/input, TuiGuang.
#pragma once

#include "Classes/TuiGuang.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace stage {
class Event;
class Touch;
}  // namespace stage

class TuiGuangUpdateLayer : public stage::Layer {
public:
    static constexpr const char* kPicture = "gengxin.png";
    static constexpr const char* kPackagedPicture = "update/gengxin.png";
    static constexpr stage::Vec2 kPicturePosition{512.0f, 288.0f};
    static constexpr stage::Rect kUpdateArea{305.0f, 134.0f, 200.0f, 100.0f};
    static constexpr stage::Rect kCloseArea{523.0f, 134.0f, 200.0f, 100.0f};

    // The prompt for the listed record of this game. Null when the layer cannot be built.
    static stage::RefPtr<TuiGuangUpdateLayer> create(const AppData& app);

    bool init() override;
    void initWithData(const AppData& app) { this->app = app; }

    // Stops the touch; opens the link over the update area, closes over either area. Never claims.
    bool touchBegan(stage::Touch* touch, stage::Event* event);
    void touchMoved(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
    void touchEnded(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
    // Any key closes the prompt; the key goes no further.
    void keyReleased(int key, stage::Event* event);

    const AppData& getApp() const { return app; }
    std::string getDescription() const override { return "TuiGuangUpdateLayer"; }

private:
    AppData app;  // the listed record of this game
};
