// SelectButton: the episode selector overlay, the root node of "doctor/SelectButton.ccbi".
//
// The file supplies the layout; this class binds its members ("button": the panel, a sprite;
// "item1" to "item3": the episode buttons, menu image items) and its menu handlers ("onBtn1" to
// "onBtn3", "onBtnPull", "onBtnBack"), and when the file is read it shapes itself after the
// SelectManager: the main form hides the panel, and the button of the episode showing is disabled.
//
// The panel starts raised. The pull tab lowers it by 80 points in 0.2 s and, when it is down, raises
// it again; any touch that no button takes raises a lowered panel too, and still goes on to the scene
// (the overlay never claims a touch). Presses during a move do nothing. The pull tab (the panel's one
// menu item that is not an episode button) is turned over while the panel is down, so the arrow its
// picture draws points the way the next press moves the panel. The episode buttons open their
// episode through the loading scene; the back button returns to the main scene, or, in the room, slides
// the opening scene in from the top.
// Depends on: engine/layout (the three reader callbacks), engine/scene, engine/actions, engine/audio,
// SelectManager, Game, KaiChang, DataCollection.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/layout/NodeGraphCallbacks.h"
#include "engine/scene/Scene.h"

namespace stage {
class Event;
class MenuItem;
class MenuItemImage;
class Sprite;
class Touch;
}  // namespace stage

class SelectButton : public stage::Layer,
                     public stage::MemberVariableAssigner,
                     public stage::SelectorResolver,
                     public stage::NodeLoaderListener {
public:
    static constexpr float kPanelDrop = 80.0f;
    static constexpr float kPanelMoveSeconds = 0.2f;

    static stage::RefPtr<SelectButton> create();
    bool init() override;

    // --- the reader's callbacks ------------------------------------------------------------------
    bool onAssignMember(stage::Ref* target, const std::string& memberName, stage::Node* node) override;
    std::function<void(stage::Ref*)> onResolveMenuItemSelector(stage::Ref* target, const std::string& selectorName) override;
    void onNodeLoaded(stage::Node* node, stage::NodeLoader* loader) override;

    // --- the buttons ----------------------------------------------------------------------------
    void onBtn1(stage::Ref* sender);
    void onBtn2(stage::Ref* sender);
    void onBtn3(stage::Ref* sender);
    void onBtnBack(stage::Ref* sender);
    void onBtnPull(stage::Ref* sender);
    // Raises a lowered panel.
    void onBack();
    // A panel move is over: the panel is now lowered or raised.
    void moveEnd(bool lowered);
    // Any touch no button took: raises the panel. Returns false (the touch goes on).
    bool touchBegan(stage::Touch* touch, stage::Event* event);

    bool isMovable() const { return movable; }
    bool isMoving() const { return moving; }
    bool isOpened() const { return opened; }
    stage::Sprite* getPanel() const { return button; }
    stage::MenuItemImage* getItem(int episode) const;
    // The panel's menu item that is not an episode button, or null.
    stage::MenuItem* getPullTab() const { return pullTab_; }

    std::string getDescription() const override { return "SelectButton"; }

private:
    bool movable = true;   // the panel may move (never changes)
    bool moving = false;   // the panel is moving
    bool opened = false;   // the panel is lowered
    stage::Sprite* button = nullptr;  // the panel (owned by the scene graph)
    stage::MenuItemImage* item1 = nullptr;
    stage::MenuItemImage* item2 = nullptr;
    stage::MenuItemImage* item3 = nullptr;
    stage::MenuItem* pullTab_ = nullptr;  // found in the panel when the file is read
};
