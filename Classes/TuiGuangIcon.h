// TuiGuangIcon: one promoted app on the promotion panel: its picture as a push button, a mark on its
// top-left corner saying whether the app is installed ("dakai.png") or not ("xiazai.png"), and its name
// below it. A banner is the same button with the mark and the name hidden.
//
// A tap opens the app through the host when it is installed and its download link otherwise; with
// downloads allowed only over Wi-Fi and no Wi-Fi, a notice says so instead. This game's own icon only
// says that it is already open. A tap that ends a drag of the list opens nothing: the panel layer
// keeps the service's move flag while a finger drags, and the icon sees its own touch end before the
// layer does. The icon does not swallow its touch, so the list still follows a finger that starts on
// an icon.
//
// Every picture is the downloaded file of that name in the writable directory when there is one, else
// the resource under "update/" (promoPicture(), TuiGuangPanel.h).
// Not here: where the icon stands (its panel), the app list (TuiGuang).
// Depends on: engine/ui (ControlButton, Scale9Sprite), engine/scene (Sprite, Label, LayerColor),
// engine/actions, TuiGuang (the records, the move flag and the host bridge).
#pragma once

#include <string>

#include "Classes/TuiGuang.h"
#include "engine/base/Ref.h"
#include "engine/ui/ControlButton.h"

namespace stage {
class Label;
class Sprite;
}  // namespace stage

class TuiGuangIcon : public stage::ControlButton {
public:
    // The last touch event kind the icon saw.
    enum class TouchKind { NONE, BEGAN, MOVED, ENDED, CANCELED };

    static constexpr float kNameFontSize = 16.0f;
    static constexpr float kNoticeFontSize = 24.0f;
    static constexpr float kNoticeWidth = 280.0f;
    static constexpr float kNoticeHeight = 36.0f;
    static constexpr float kNoticeBottom = 50.0f;
    static constexpr int kNoticeZ = 2;
    static constexpr float kPanelFadeSeconds = 1.0f;
    static constexpr float kTextFadeSeconds = 2.0f;
    static constexpr float kNoticeLingerSeconds = 0.5f;
    // A finger that has gone further than this from where it went down, or from its previous place,
    // drags the list.
    static constexpr float kDragDistance = 10.0f;

    // An icon for one app; its picture is the app's `icon` file, else "update/sprite.png".
    static stage::RefPtr<TuiGuangIcon> create(AppData app);

    bool initWithData(const AppData& data);

    // Asks the host whether the app is installed and shows the matching mark.
    void refresh();
    // Hides the mark and the name (a banner shows only its picture).
    void hideState();
    // The control events of the button: down and drags only record what happened, an end inside the
    // button acts (see the header comment), the rest does nothing.
    void onClick(stage::Ref* sender, stage::ControlButton::EventType event);

    // Shows `text` at the bottom of the running scene for a moment: a black strip that fades in 1 s and
    // goes 0.5 s later, its text fading in 2 s.
    static void showNotice(const std::string& text);
    // True when a finger at `now` has moved far enough from `start` or from `previous` to be a drag.
    static bool isDrag(stage::Vec2 start, stage::Vec2 previous, stage::Vec2 now);

    const AppData& getApp() const { return app; }
    TouchKind getLastEvent() const { return lastEvent; }
    stage::Sprite* getStateSprite() const { return stateSprite; }
    stage::Label* getNameLabel() const { return nameLabel; }
    bool isInstalled() const { return installed; }
    std::string getDescription() const override { return "TuiGuangIcon"; }

private:
    // Acts on a tap that ended on the icon.
    void onTouchEnded();
    // Sets the move flag when the finger's latest place makes the touch a drag.
    void followFinger();

    AppData app;
    TouchKind lastEvent = TouchKind::NONE;
    stage::Sprite* stateSprite = nullptr;  // child of the icon
    bool installed = false;
    stage::Label* nameLabel = nullptr;  // child of the icon, named "appname"
    stage::Vec2 touchStart;  // where the icon's touch went down, and where it was last seen
    stage::Vec2 touchPrevious;
};
