// One promoted app's icon: picture, installed mark, name, tap and notice.
#include "Classes/TuiGuangIcon.h"

#include <utility>

#include "Classes/TuiGuangPanel.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"

namespace {

constexpr const char* kOwnAppNotice = "当前应用已打开";
constexpr const char* kWifiOnlyNotice = "当前只允许wifi下载";
constexpr const char* kInstalledMark = "dakai.png";
constexpr const char* kDownloadMark = "xiazai.png";

// The mark hangs from the icon's top-left corner; the name sits under the icon's middle.
constexpr stage::Vec2 kStatePosition{0.0f, 120.0f};
constexpr stage::Vec2 kNamePosition{60.0f, -16.0f};
const stage::Color4B kNameColor{0, 79, 112, 255};

}  // namespace

stage::RefPtr<TuiGuangIcon> TuiGuangIcon::create(AppData app) {
    stage::RefPtr<TuiGuangIcon> icon(new TuiGuangIcon());
    // The picture in every state: the downloaded icon, else the fallback tile.
    stage::RefPtr<stage::Scale9Sprite> picture = promoScale9(app.icon, kFallbackPicture);
    if (!icon->initWithLabelAndBackground(nullptr, picture)) return nullptr;
    if (picture) icon->setPreferredSize(picture->getOriginalSize());
    icon->setZoomOnTouchDown(false);
    if (!icon->initWithData(app)) return nullptr;
    return icon;
}

bool TuiGuangIcon::initWithData(const AppData& data) {
    app = data;

    stage::RefPtr<stage::Sprite> mark = promoSprite(kInstalledMark);
    mark->setAnchorPoint({0.0f, 1.0f});
    mark->setPosition(kStatePosition);
    stateSprite = mark.get();
    addChild(mark);

    stage::RefPtr<stage::Label> name = stage::Label::createWithSystemFont(app.name, "", kNameFontSize);
    name->setPosition(kNamePosition);
    name->setTextColor(kNameColor);
    nameLabel = name.get();
    addChild(name, 0, "appname");

    // The list behind the icon must still see the touch, so that a finger starting here scrolls it.
    setSwallowTouches(false);
    addTargetWithActionForControlEvents([this](stage::Ref* sender, EventType event) { onClick(sender, event); },
                                        kAllEvents);
    return true;
}

void TuiGuangIcon::refresh() {
    installed = TuiGuang::getInstance()->isAppExist(app.package) != "0";
    const std::string mark = promoPicturePath(installed ? kInstalledMark : kDownloadMark);
    if (!mark.empty()) stateSprite->setTexture(mark);
}

void TuiGuangIcon::hideState() {
    stateSprite->setVisible(false);
    nameLabel->setVisible(false);
}

void TuiGuangIcon::onClick(stage::Ref* /*sender*/, EventType event) {
    switch (event) {
        case EventType::TOUCH_DOWN:
            lastEvent = TouchKind::BEGAN;
            touchStart = touchPrevious = getTouchLocation();
            // A new touch starts undragged, also where the panel layer never hears it (a banner's
            // scroll view keeps its touches to itself).
            TuiGuang::getInstance()->setMove(false);
            break;
        case EventType::DRAG_INSIDE:
        case EventType::DRAG_OUTSIDE:
        case EventType::DRAG_ENTER:
        case EventType::DRAG_EXIT:
            lastEvent = TouchKind::MOVED;
            followFinger();
            break;
        case EventType::TOUCH_UP_INSIDE:
            lastEvent = TouchKind::ENDED;
            followFinger();
            onTouchEnded();
            break;
        case EventType::TOUCH_UP_OUTSIDE:
        case EventType::TOUCH_CANCEL:
            lastEvent = TouchKind::CANCELED;
            break;
    }
}

void TuiGuangIcon::followFinger() {
    const stage::Vec2 now = getTouchLocation();
    if (isDrag(touchStart, touchPrevious, now)) TuiGuang::getInstance()->setMove(true);
    touchPrevious = now;
}

bool TuiGuangIcon::isDrag(stage::Vec2 start, stage::Vec2 previous, stage::Vec2 now) {
    return now.distance(start) > kDragDistance || now.distance(previous) > kDragDistance;
}

void TuiGuangIcon::onTouchEnded() {
    TuiGuang* service = TuiGuang::getInstance();
    if (app.package == service->getPackage()) {
        showNotice(kOwnAppNotice);
        return;
    }
    if (service->getMove()) return;
    stage::log("touch");
    if (installed) {
        service->openApp(app.package);
    } else if (!service->isWifiConnected()) {
        showNotice(kWifiOnlyNotice);
    } else {
        service->openUrl(app.package);
    }
}

void TuiGuangIcon::showNotice(const std::string& text) {
    stage::Director* director = stage::Director::getInstance();
    stage::Scene* scene = director->getRunningScene();
    if (!scene) return;

    stage::RefPtr<stage::LayerColor> strip =
        stage::LayerColor::create(stage::Color4B(0, 0, 0, 255), kNoticeWidth, kNoticeHeight);
    // Centred on the screen's middle, standing on the line 50 points above the bottom.
    strip->setIgnoreAnchorPointForPosition(false);
    strip->setAnchorPoint({0.5f, 0.0f});
    strip->setPosition(director->getVisibleSize().width / 2.0f, kNoticeBottom);

    stage::RefPtr<stage::Label> words = stage::Label::createWithSystemFont(text, "", kNoticeFontSize);
    words->setTextColor(stage::Color4B(255, 255, 255, 255));
    words->setPosition(kNoticeWidth / 2.0f, kNoticeHeight / 2.0f);
    strip->addChild(words);
    scene->addChild(strip, kNoticeZ);

    strip->runAction(stage::Sequence::create(stage::FadeOut::create(kPanelFadeSeconds),
                                             stage::DelayTime::create(kNoticeLingerSeconds),
                                             stage::RemoveSelf::create()));
    words->runAction(stage::Sequence::create(stage::FadeOut::create(kTextFadeSeconds),
                                             stage::DelayTime::create(kNoticeLingerSeconds),
                                             stage::RemoveSelf::create()));
}
