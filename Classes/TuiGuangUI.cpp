// The promotion panel's layer: frame, list of panels, drag detection, keys.
#include "Classes/TuiGuangUI.h"

#include <algorithm>
#include <utility>

#include "Classes/DataCollection.h"
#include "Classes/SceneListeners.h"
#include "Classes/ShowPanel.h"
#include "Classes/TuiGuangIcon.h"
#include "Classes/TuiGuangPanel.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"

namespace {

// Puts up a fixed frame and a scrolling list of promotion panels. The list is created empty with
// the input hooks, then the frame is added, and show() fills the list either at once or after the
// service's fetch. `panels` holds the modules first and the banners last, and this order decides
// the stacking, because the layout works upwards from the bottom. Any change of a panel's height
// has to go through refresh(), which sizes the container again. Touches reach the icons' tap
// handling through the move flag in the TuiGuang service.
constexpr const char* kPage = "tuiguang";
constexpr stage::Vec2 kHomePosition{37.0f, 576.0f};
constexpr stage::Vec2 kWifiPosition{912.0f, 546.0f};
constexpr stage::Vec2 kTickPosition{16.0f, 16.0f};
constexpr stage::Vec2 kHeadingPosition{512.0f, 550.0f};
constexpr float kColourSize = 1024.0f;

}  // namespace

stage::RefPtr<TuiGuangUI> TuiGuangUI::create(TuiGuangData data, bool request) {
    stage::RefPtr<TuiGuangUI> layer = stage::createWithInit<TuiGuangUI>();
    if (!layer || !layer->initWithData(std::move(data), request)) return nullptr;
    layer->scheduleUpdate();
    return layer;
}

TuiGuangUI::~TuiGuangUI() { TuiGuang::forgetUILayer(this); }

bool TuiGuangUI::init() {
    if (!Layer::init()) return false;
    DataCollection::enterPage(kPage);

    stage::RefPtr<stage::Node> container = stage::Node::create();
    // A provisional height; refreshShowWithHeng() replaces it and keeps the width.
    container->setContentSize(stage::Size(kListWidth, kFirstContainerHeight));
    stage::RefPtr<stage::ScrollView> list = stage::ScrollView::create(stage::Size(kListWidth, kListHeight), container);
    list->setDirection(stage::ScrollView::Direction::VERTICAL);
    list->setBounceable(true);
    // The layer's own touch handlers must still see a finger that scrolls the list, or the move
    // flag would not be set during a drag.
    list->setSwallowTouches(false);
    list->setPosition(0.0f, 0.0f);
    scrollView = list.get();
    addChild(list, kListZ);

    listeners::forTouches(this, &TuiGuangUI::onTouchBegan, &TuiGuangUI::onTouchMoved, &TuiGuangUI::onTouchEnded);
    listeners::forKeys(this, &TuiGuangUI::onKeyReleased);
    return true;
}

bool TuiGuangUI::initWithData(TuiGuangData appList, bool request) {
    data = std::move(appList);
    requested = request;
    // Needs `data` in place, since the colour layer is created from its colour.
    initWithHeng();
    if (!request) {
        show();
    } else {
        scheduleOnce([](float) { TuiGuang::getInstance()->requestResourceData(); }, kRequestDelay, "request");
    }
    return true;
}

void TuiGuangUI::update(float /*dt*/) {}

// ---------------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------------

void TuiGuangUI::initWithHeng() {
    stage::RefPtr<stage::ControlButton> home = promoButton("zhuye.png");
    home->setAnchorPoint({0.0f, 1.0f});
    home->setPosition(kHomePosition);
    home->addTargetWithActionForControlEvents([this](stage::Ref*, stage::ControlButton::EventType) { homeClicked(); },
                                              stage::ControlButton::EventType::TOUCH_UP_INSIDE);
    homeButton = home.get();
    addChild(home, kChromeZ);

    stage::RefPtr<stage::ControlButton> wifi = promoButton("wifi.png");
    wifi->setPosition(kWifiPosition);
    wifi->addTargetWithActionForControlEvents([this](stage::Ref*, stage::ControlButton::EventType) { wifiClicked(); },
                                              stage::ControlButton::EventType::TOUCH_UP_INSIDE);
    stage::RefPtr<stage::Sprite> check = promoSprite("duihao.png");
    check->setPosition(kTickPosition);
    check->setVisible(TuiGuang::getInstance()->getOnlyWifiEnable());
    tick = check.get();
    wifi->addChild(check, kTickZ, "duihao");
    wifiButton = wifi.get();
    addChild(wifi, kChromeZ);

    stage::RefPtr<stage::LayerColor> colour = stage::LayerColor::create(data.color, kColourSize, kColourSize);
    // Kept because show() recolours this layer once a fetched list has come in.
    colourLayer = colour.get();
    addChild(colour, kColourZ);

    stage::RefPtr<stage::Sprite> heading = promoSprite("jingpintuijian.png");
    heading->setPosition(kHeadingPosition);
    addChild(heading, kHeadingZ);
}

void TuiGuangUI::homeClicked() {
    stage::Director* director = stage::Director::getInstance();
    // Closing already in this frame (the back key came first): a second pop would end the game.
    if (director->getNextScene()) return;
    director->popScene();
    // The scene change is still pending at this point, so the service lets go of the layer now
    // instead of waiting for the destructor.
    TuiGuang::getInstance()->setUILayer(nullptr);
    DataCollection::exitPage(kPage);
}

void TuiGuangUI::wifiClicked() {
    TuiGuang* service = TuiGuang::getInstance();
    service->setOnlyWifiEnable(!service->getOnlyWifiEnable());
    // Reads the setting back from the service, so the tick shows what is stored there.
    tick->setVisible(service->getOnlyWifiEnable());
    service->saveData();
}

// ---------------------------------------------------------------------------------------------------
// Content
// ---------------------------------------------------------------------------------------------------

void TuiGuangUI::show() {
    if (shown) return;
    shown = true;
    if (requested) {
        // The panel's own fetch has just read the list again: show that one, not the copy taken when
        // the panel opened, which is empty when the child opened it before the background fetch came
        // back (whose answer the panel's fetch then overrides).
        data = TuiGuang::getInstance()->getData();
        colourLayer->setColor(stage::Color3B(data.color.r, data.color.g, data.color.b));
        colourLayer->setOpacity(data.color.a);
    }
    stage::Node* list = scrollView->getContainer();
    for (const ModuleData& module : data.modules) {
        stage::RefPtr<TuiGuangPanel> panel = TuiGuangPanel::create(module.image);
        if (!panel) continue;
        for (const AppData& app : module.apps) panel->addIcon(app);
        panels.push_back(panel.get());
        list->addChild(panel, kModulePanelZ);
    }
    // The banners come after the modules so that they are last in `panels` and get the highest
    // offset.
    initShowWithHeng();
    // Has to run before the offset is set below, because the list's bounds depend on the container
    // height it assigns.
    refresh();
    // The list opens at its top: the banners and the first rows under the heading.
    scrollView->setContentOffset({0.0f, scrollView->minContainerOffset().y});
}

void TuiGuangUI::initShowWithHeng() {
    stage::RefPtr<ShowPanel> banners = ShowPanel::create();
    if (!banners) return;
    for (const ShowData& show : data.shows) {
        AppData app;  // stays empty when no module lists the advertised app
        for (const ModuleData& module : data.modules) {
            auto it = std::find_if(module.apps.begin(), module.apps.end(),
                                   [&](const AppData& a) { return a.package == show.package; });
            // The first module that lists the package wins; later ones are not searched.
            if (it != module.apps.end()) {
                app = *it;
                break;
            }
        }
        // Set after the copy, which would otherwise put the app's own icon back in place of the
        // banner picture.
        app.icon = show.image;
        banners->addIcon(app);
    }
    panels.push_back(banners.get());
    scrollView->getContainer()->addChild(banners, kBannerPanelZ);
}

void TuiGuangUI::refresh(TuiGuangPanel* keep) {
    // Read before the layout moves the panel. If unfolding lifts its top from 800 to 970, the
    // offset below drops by 170 and the top stays put on screen.
    const float keptTop = keep ? keep->getPositionY() : 0.0f;
    refreshShowWithHeng();
    if (keep) {
        // The list moves by as much as the panel moved in it, within the list's bounds.
        const float y = scrollView->getContentOffset().y + keptTop - keep->getPositionY();
        // A list shorter than the view can have its highest offset below its lowest; the max()
        // keeps the range valid, as std::clamp requires.
        const float lowest = scrollView->minContainerOffset().y, highest = scrollView->maxContainerOffset().y;
        scrollView->setContentOffset({0.0f, std::clamp(y, lowest, std::max(lowest, highest))});
    }
}

void TuiGuangUI::refreshShowWithHeng() {
    float total = 0.0f;
    // Heights are known only after each panel has laid itself out, and the starting offset needs
    // their sum, hence two passes.
    for (TuiGuangPanel* panel : panels) {
        panel->resetWithHeng();
        total += panel->getHeight() + kPanelGap;
    }
    // A short list is pushed up to end at 576. Two panels of 170 give a total of 368 and a start
    // of 208, so their tops stand at 392 and 576. A total of 700 starts at 0 and ends at 700.
    float offset = total <= kDesignHeight - 1.0f ? kDesignHeight - total : 0.0f;
    for (TuiGuangPanel* panel : panels) {
        // Added before placing, because a panel's origin is its top edge and its content hangs
        // below it.
        offset += panel->getHeight() + kPanelGap;
        panel->setPosition(kPanelX, offset);
    }
    stage::Node* list = scrollView->getContainer();
    list->setContentSize(stage::Size(list->getContentSize().width, offset));
}

// ---------------------------------------------------------------------------------------------------
// Touch and keys
// ---------------------------------------------------------------------------------------------------

bool TuiGuangUI::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    touchStart = touchPrevious = touch->getLocation();
    return true;
}

void TuiGuangUI::onTouchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    const stage::Vec2 now = touch->getLocation();
    // Only ever sets the flag, so a finger that drags away and returns to its start still counts
    // as a drag until it lifts.
    if (TuiGuangIcon::isDrag(touchStart, touchPrevious, now)) TuiGuang::getInstance()->setMove(true);
    // Updated after the test; done earlier, the distance from the previous place would be zero.
    touchPrevious = now;
}

void TuiGuangUI::onTouchEnded(stage::Touch* /*touch*/, stage::Event* /*event*/) {
    TuiGuang::getInstance()->setMove(false);
}

void TuiGuangUI::onKeyReleased(int /*key*/, stage::Event* /*event*/) { TuiGuang::getInstance()->onKeyRelease(); }
