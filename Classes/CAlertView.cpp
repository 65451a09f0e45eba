// The exit dialog: shade, panel, two touch-down buttons, and the touch wall.
#include "Classes/CAlertView.h"

#include <utility>

#include "Classes/DataCollection.h"
#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"

namespace {

constexpr float kFirstWidth = 1024.0f;
constexpr float kFirstHeight = 512.0f;
constexpr stage::Vec2 kPanelPosition{512.0f, 288.0f};
constexpr stage::Vec2 kConfirmPosition{150.0f, 100.0f};
constexpr stage::Vec2 kCancelPosition{300.0f, 100.0f};

}  // namespace

stage::RefPtr<CAlertView> CAlertView::create() { return stage::createWithInit<CAlertView>(); }

stage::RefPtr<stage::Scene> CAlertView::createScene() {
    stage::RefPtr<stage::Scene> scene = stage::Scene::create();
    if (stage::RefPtr<CAlertView> dialog = create()) scene->addChild(dialog);
    return scene;
}

CAlertView::~CAlertView() = default;

bool CAlertView::init() {
    // The first size is the one the dialog was laid out with; the colour then sizes it to the window.
    setContentSize(stage::Size(kFirstWidth, kFirstHeight));
    if (!initWithColor(stage::Color4B(0, 0, 0, kShadeOpacity))) return false;

    stage::RefPtr<stage::EventListenerTouchOneByOne> wall = stage::EventListenerTouchOneByOne::create();
    wall->onTouchBegan = [this](stage::Touch* touch, stage::Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(wall, this);

    stage::RefPtr<stage::Sprite> picture = stage::Sprite::create("qiu_bg.png");
    if (!picture) picture = stage::Sprite::create();  // logged by the engine; the buttons keep their place
    picture->setPosition(kPanelPosition);
    panel = picture.get();
    addChild(picture, kPanelZ);

    addButton("confirm.png", kConfirmPosition, kTagConfirm);
    addButton("cancel.png", kCancelPosition, kTagCancel);
    return true;
}

void CAlertView::addButton(const char* picture, stage::Vec2 position, int tag) {
    stage::RefPtr<stage::Scale9Sprite> background = stage::Scale9Sprite::create(picture);
    if (!background) return;  // logged by the engine
    const stage::Size pictureSize = background->getOriginalSize();
    stage::RefPtr<stage::ControlButton> button = stage::ControlButton::create(std::move(background));
    button->setPreferredSize(pictureSize);
    button->setPosition(position);
    // Fires as the finger goes down; the button takes the touch, so the dialog's wall never sees it.
    button->addTargetWithActionForControlEvents(
        [this](stage::Ref* sender, stage::ControlButton::EventType event) { alertCallBack(sender, event); },
        stage::ControlButton::EventType::TOUCH_DOWN);
    panel->addChild(button, kButtonZ, tag);
}

bool CAlertView::onTouchBegan(stage::Touch* /*touch*/, stage::Event* event) {
    event->stopPropagation();
    return false;
}

void CAlertView::alertCallBack(stage::Ref* sender, stage::ControlButton::EventType /*event*/) {
    auto* node = dynamic_cast<stage::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
        case kTagCancel:
            runAction(stage::RemoveSelf::create(true));
            break;
        case kTagConfirm:
            DataCollection::end();
            stage::Director::getInstance()->end();
            break;
        default:
            break;
    }
}
