// The opening scene: pictures, the turning disc, the music switch, the disc tap and the exit dialog.
#include "Classes/KaiChang.h"

#include "Classes/CAlertView.h"
#include "Classes/DataCollection.h"
#include "Classes/Game.h"
#include "Classes/MainScene.h"
#include "Classes/MenuKey.h"
#include "Classes/SceneListeners.h"
#include "Classes/TuiGuang.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "engine/ui/ControlButton.h"

namespace {

constexpr const char* kCanTapKey = "KaiChang::canTap";
constexpr const char* kTapSound = "s1.wav";
constexpr const char* kMusicButton = "button/button_music_on.png";
constexpr stage::Vec2 kMusicMenuPosition{974.0f, 536.0f};
constexpr stage::Color3B kMusicOffTint{150, 150, 150};
constexpr stage::Vec2 kPromotionPosition{70.0f, 565.0f};

// The pictures of the title screen, bottom to top.
struct Picture {
    const char* file;
    stage::Vec2 position;
    int z;
};
constexpr Picture kBackground{"main/main_bg1.png", {512.0f, 288.0f}, 1};
constexpr Picture kDisc{"main/main_yuan.png", {522.0f, 196.0f}, 2};
constexpr Picture kOverDisc[] = {
    {"main/main_sanjue.png", {535.0f, 197.0f}, 3},
    {"main/main_gaoguang.png", {529.0f, 204.0f}, 4},  // the highlight
};

}  // namespace

stage::RefPtr<KaiChang> KaiChang::create() { return stage::createWithInit<KaiChang>(); }

bool KaiChang::init() {
    if (!stage::Layer::init()) return false;

    // The promotion button, and the one background fetch of the app list (it may offer an update).
    TuiGuang* promotion = TuiGuang::getInstance();
    if (stage::RefPtr<stage::ControlButton> button = promotion->getButton()) {
        button->setPosition(kPromotionPosition);
        addChild(button, kPromotionZ);
    }
    promotion->requestAppData();

    auto addPicture = [this](const Picture& picture) -> stage::Sprite* {
        stage::RefPtr<stage::Sprite> sprite = stage::Sprite::create(picture.file);
        if (!sprite) return nullptr;  // logged by the engine; the scene goes on without it
        sprite->setPosition(picture.position);
        addChild(sprite, picture.z);
        return sprite.get();
    };
    addPicture(kBackground);
    disc = addPicture(kDisc);
    if (disc) {
        disc->runAction(stage::RepeatForever::create(stage::RotateBy::create(kDiscTurnSeconds, kDiscTurnDegrees)));
    }
    for (const Picture& picture : kOverDisc) addPicture(picture);

    listeners::forTouches(this, &KaiChang::touchBegan);
    listeners::forKeys(this, &KaiChang::keyReleased);

    initlizeMusic();
    return true;
}

void KaiChang::initlizeMusic() {
    // Both states show the same picture; "off" is the same picture greyed.
    stage::RefPtr<stage::MenuItemImage> on = stage::MenuItemImage::create(kMusicButton, kMusicButton);
    stage::RefPtr<stage::MenuItemImage> off = stage::MenuItemImage::create(kMusicButton, kMusicButton);
    off->setColor(kMusicOffTint);
    stage::RefPtr<stage::MenuItemToggle> toggle =
        stage::MenuItemToggle::createWithCallback([this](stage::Ref* sender) { musicCallBack(sender); }, on, off);
    musicToggle_ = toggle.get();
    stage::RefPtr<stage::Menu> menu = stage::Menu::create(toggle);
    menu->setPosition(kMusicMenuPosition);
    toggle->setPosition(stage::Vec2::ZERO);
    addChild(menu, kMusicZ);

    stage::AudioEngine::getInstance()->stopAllEffects();
    Game* game = Game::getInstance();
    if (game->music) {
        game->playBgSound(kMusic);
    } else {
        toggle->setSelectedIndex(1);
        stage::AudioEngine::getInstance()->stopBackgroundMusic(false);
    }
}

void KaiChang::musicCallBack(stage::Ref* /*sender*/) {
    // The toggle has already moved to the picture of the new state.
    Game* game = Game::getInstance();
    game->music = !game->music;
    game->playBgSound(kMusic);
    game->saveData();
}

bool KaiChang::touchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    if (getChildByTag(kAlertTag)) {
        // A touch that got past the open dialog: the disc stays shut a moment after it.
        tapBlocked = true;
        scheduleOnce([this](float dt) { canTap(dt); }, kBlockSeconds, kCanTapKey);
        return false;
    }
    if (tapBlocked || !disc) return false;
    stage::Vec2 point = convertToNodeSpace(touch->getLocation());
    if (!disc->getBoundingBox().containsPoint(point)) return false;

    stage::AudioEngine::getInstance()->playEffect(kTapSound, false, 1.0f, 0.0f, 1.0f);
    stage::RefPtr<stage::Scene> scene = stage::Scene::create();
    if (stage::RefPtr<MainScene> room = MainScene::create()) scene->addChild(room);
    // No update prompt in the room: the child has moved on.
    TuiGuang::getInstance()->setShowUpdate(false);
    DataCollection::enterPage("3");
    stage::Director::getInstance()->replaceScene(stage::TransitionSlideInB::create(kTransitionSeconds, scene));
    // For good: the transition is under way.
    tapBlocked = true;
    return false;
}

void KaiChang::keyReleased(int key, stage::Event* /*event*/) {
    if (stage::Node* dialog = getChildByTag(kAlertTag)) {
        removeChild(dialog);
        return;
    }
    if (key == MENU_KEY) return;
    if (stage::RefPtr<CAlertView> dialog = CAlertView::create()) {
        dialog->setPosition(stage::Vec2::ZERO);
        addChild(dialog, kAlertZ, kAlertTag);
    }
}

void KaiChang::canTap(float /*dt*/) { tapBlocked = false; }
