// The episode selector overlay: binding to its layout, its form, the panel moves and the buttons.
#include "Classes/SelectButton.h"

#include "Classes/Check.h"
#include "Classes/DataCollection.h"
#include "Classes/Game.h"
#include "Classes/KaiChang.h"
#include "Classes/SelectManager.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"

namespace {

constexpr float kTransitionSeconds = 1.0f;
// The pull tab's turn while the panel is down: its arrow then points up.
constexpr float kPullTabTurnedOver = 180.0f;
// The labels of the failed-check lines for a member the layout binds to a node of the wrong kind.
constexpr int kPanelCheckLine = 41;
constexpr int kItemCheckLine = 47;

void playEffect(const char* file) { stage::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f); }

// The first menu item under `node` (depth first) that is none of `except`.
stage::MenuItem* findOtherMenuItem(stage::Node* node, const stage::MenuItem* const (&except)[3]) {
    for (const auto& child : node->getChildren()) {
        auto* item = dynamic_cast<stage::MenuItem*>(child.get());
        if (item && item != except[0] && item != except[1] && item != except[2]) return item;
        if (stage::MenuItem* found = findOtherMenuItem(child.get(), except)) return found;
    }
    return nullptr;
}

}  // namespace

stage::RefPtr<SelectButton> SelectButton::create() { return stage::createWithInit<SelectButton>(); }

bool SelectButton::init() {
    if (!stage::Layer::init()) return false;
    stage::RefPtr<stage::EventListenerTouchOneByOne> touches = stage::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](stage::Touch* touch, stage::Event* event) { return touchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------------------------------
bool SelectButton::onAssignMember(stage::Ref* target, const std::string& memberName, stage::Node* node) {
    if (target != this) return false;
    if (memberName == "button") {
        button = dynamic_cast<stage::Sprite*>(node);
        KD_ERROR_IF(!button, "onAssignMember", kPanelCheckLine);
        return true;
    }
    stage::MenuItemImage** item = memberName == "item1"   ? &item1
                                  : memberName == "item2" ? &item2
                                  : memberName == "item3" ? &item3
                                                          : nullptr;
    if (!item) return false;
    *item = dynamic_cast<stage::MenuItemImage*>(node);
    KD_ERROR_IF(!*item, "onAssignMember", kItemCheckLine);
    return true;
}

std::function<void(stage::Ref*)> SelectButton::onResolveMenuItemSelector(stage::Ref* target, const std::string& selectorName) {
    if (target != this) return {};
    if (selectorName == "onBtn1") return [this](stage::Ref* sender) { onBtn1(sender); };
    if (selectorName == "onBtn2") return [this](stage::Ref* sender) { onBtn2(sender); };
    if (selectorName == "onBtn3") return [this](stage::Ref* sender) { onBtn3(sender); };
    if (selectorName == "onBtnPull") return [this](stage::Ref* sender) { onBtnPull(sender); };
    if (selectorName == "onBtnBack") return [this](stage::Ref* sender) { onBtnBack(sender); };
    return {};
}

void SelectButton::onNodeLoaded(stage::Node* /*node*/, stage::NodeLoader* /*loader*/) {
    const SelectManager* manager = SelectManager::getInstance();
    // The main form keeps only what lies outside the panel: the back button.
    if (manager->mainForm && button) button->setVisible(false);
    // The layout binds no member for the pull tab: it is the panel's other menu item.
    const stage::MenuItem* const episodeButtons[3] = {item1, item2, item3};
    if (button) pullTab_ = findOtherMenuItem(button, episodeButtons);
    stage::MenuItemImage* showing = getItem(manager->current);
    if (!showing) return;  // not 1 to 3 (the main form): the buttons stay as the file has them
    for (int episode = 1; episode <= 3; ++episode) {
        if (stage::MenuItemImage* item = getItem(episode)) item->setEnabled(item != showing);
    }
}

stage::MenuItemImage* SelectButton::getItem(int episode) const {
    switch (episode) {
        case 1: return item1;
        case 2: return item2;
        case 3: return item3;
        default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------------
void SelectButton::onBtn1(stage::Ref* /*sender*/) {
    playEffect("s1.wav");
    Game::getInstance()->loadingScene(SelectManager::getInstance()->scene1);
}

void SelectButton::onBtn2(stage::Ref* /*sender*/) {
    playEffect("s1.wav");
    Game::getInstance()->loadingScene(SelectManager::getInstance()->scene2);
}

void SelectButton::onBtn3(stage::Ref* /*sender*/) {
    playEffect("s1.wav");
    Game::getInstance()->loadingScene(SelectManager::getInstance()->scene3);
}

void SelectButton::onBtnBack(stage::Ref* /*sender*/) {
    playEffect("s1.wav");
    if (!SelectManager::getInstance()->backToOpening) {
        Game::getInstance()->loadingScene(SCENE_MAIN);
        return;
    }
    // The room's back button: the opening scene slides in from the top, as with the back key.
    DataCollection::exitPage("3");
    stage::RefPtr<stage::Scene> scene = stage::Scene::create();
    if (stage::RefPtr<KaiChang> opening = KaiChang::create()) scene->addChild(opening);
    stage::Director::getInstance()->replaceScene(stage::TransitionSlideInT::create(kTransitionSeconds, scene));
}

void SelectButton::onBtnPull(stage::Ref* /*sender*/) {
    playEffect("s5.wav");
    if (opened) {
        onBack();
        return;
    }
    if (!movable || moving || !button) return;
    button->runAction(stage::Sequence::create(stage::MoveBy::create(kPanelMoveSeconds, {0.0f, -kPanelDrop}),
                                              stage::CallFunc::create([this] { moveEnd(true); })));
    moving = true;
}

void SelectButton::onBack() {
    if (!opened || !movable || moving || !button) return;
    button->runAction(stage::Sequence::create(stage::MoveBy::create(kPanelMoveSeconds, {0.0f, kPanelDrop}),
                                              stage::CallFunc::create([this] { moveEnd(false); })));
    moving = true;
}

void SelectButton::moveEnd(bool lowered) {
    opened = lowered;
    moving = false;
    if (pullTab_) pullTab_->setRotation(lowered ? kPullTabTurnedOver : 0.0f);
}

bool SelectButton::touchBegan(stage::Touch* /*touch*/, stage::Event* /*event*/) {
    onBack();
    return false;
}
