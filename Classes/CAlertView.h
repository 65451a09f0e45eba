// CAlertView: the dialog that asks whether to leave the game.
//
// It darkens the whole screen (black, opacity 127), shows the panel "qiu_bg.png" at the centre with a
// confirm and a cancel button, and keeps every touch from reaching what lies below it. The buttons
// fire as soon as a finger goes down on them: confirm ends the application, cancel takes the dialog
// away (on the next action step), leaving the scene below as it was.
//
// The buttons are push buttons on their nine-slice pictures, at the pictures' own size, whose action
// fires on touch down; they sit in front of the dialog, so they take a touch before the dialog stops it.
// A missing picture is logged by the engine: the panel then is an empty sprite at the same place and
// a missing button is left out (the back key still closes the dialog from the opening scene).
// Not here: when the dialog is shown or removed (the opening scene does that on the back key).
// Depends on: engine/scene (LayerColor, Sprite), engine/ui (ControlButton, Scale9Sprite), engine/input,
// engine/actions (RemoveSelf), DataCollection.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/ControlButton.h"

namespace stage {
class Event;
class Scene;
class Sprite;
class Touch;
}  // namespace stage

class CAlertView : public stage::LayerColor {
public:
    static constexpr int kTagCancel = 101;
    static constexpr int kTagConfirm = 102;
    static constexpr uint8_t kShadeOpacity = 127;
    static constexpr int kPanelZ = 30;
    static constexpr int kButtonZ = 2;

    static stage::RefPtr<CAlertView> create();
    // A scene holding one dialog.
    static stage::RefPtr<stage::Scene> createScene();

    ~CAlertView() override;
    bool init() override;

    // Stops the touch here: no listener after this one receives it. Never claims the touch.
    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    // Both buttons' action, chosen by the sender's tag: 101 cancel, 102 confirm, others nothing.
    void alertCallBack(stage::Ref* sender, stage::ControlButton::EventType event);

    stage::Sprite* getPanel() const { return panel; }
    std::string getDescription() const override { return "CAlertView"; }

private:
    // Adds a button of `picture` at `position` in the panel; fires alertCallBack on touch down.
    void addButton(const char* picture, stage::Vec2 position, int tag);

    stage::Sprite* panel = nullptr;  // the panel picture (owned by the dialog)
};
