// The exit dialog: shade, panel, two touch-down buttons, and the touch wall.
#include "Classes/CAlertView.h"

#include "Classes/DataCollection.h"
#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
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
    stage::RefPtr<stage::Scale9Sprite> button = stage::Scale9Sprite::create(picture);
    if (!button) return;  // logged by the engine
    button->setPreferredSize(button->getOriginalSize());
    button->setPosition(position);
    stage::Scale9Sprite* raw = button.get();
    panel->addChild(button, kButtonZ, tag);

    // Fires on touch down inside the button and takes the touch, so the dialog's wall never sees it.
    stage::RefPtr<stage::EventListenerTouchOneByOne> press = stage::EventListenerTouchOneByOne::create();
    press->setSwallowTouches(true);
    press->onTouchBegan = [this, raw](stage::Touch* touch, stage::Event* event) {
        if (!raw->isVisible()) return false;
        stage::Vec2 point = raw->getParent()->convertToNodeSpace(touch->getLocation());
        if (!raw->getBoundingBox().containsPoint(point)) return false;
        alertCallBack(raw, event);
        return true;
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(press, raw);
}

bool CAlertView::onTouchBegan(stage::Touch* /*touch*/, stage::Event* event) {
    event->stopPropagation();
    return false;
}

void CAlertView::alertCallBack(stage::Ref* sender, stage::Event* /*event*/) {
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
