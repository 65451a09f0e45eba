// A module panel of the promotion panel, and the pictures of all its classes.
#include "Classes/TuiGuangPanel.h"

#include <algorithm>
#include <utility>

#include "Classes/TuiGuangIcon.h"
#include "Classes/TuiGuangUI.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"

namespace {

// Turns a picture name into a file that loads, makes sprites, nine-slice sprites and buttons from
// it, and builds a module panel out of those. Initialising a panel makes its title, background and
// fold button as children and keeps plain pointers to them; icons are appended later and have no
// place until resetWithHeng() runs. A fold click flips one flag, and the new layout goes through
// the enclosing TuiGuangUI when there is one, because a changed height also moves the panels
// stacked above.
constexpr const char* kResourceFolder = "update/";
constexpr const char* kBackgroundPicture = "bg.png";
constexpr const char* kFoldedPicture = "push.png";
constexpr const char* kUnfoldedPicture = "pop.png";
// The background's picture rectangle and the inner rectangle that stretches.
const stage::Rect kBackgroundRect{0.0f, 0.0f, 988.0f, 170.0f};
// Leaves a border of 20 on each side (20 + 948 + 20 = 988, 20 + 130 + 20 = 170), so the edges keep
// their shape when resetWithHeng() makes the background taller.
const stage::Rect kBackgroundInsets{20.0f, 20.0f, 948.0f, 130.0f};

// Loads `path` into the texture cache; a downloaded file is read again, as it may have been replaced.
bool loads(const std::string& path, bool downloaded) {
    if (path.empty() || !stage::FileUtils::getInstance().isFileExist(path)) return false;
    stage::TextureCache& cache = stage::TextureCache::getInstance();
    if (downloaded) cache.removeTextureForKey(path);
    // A file that exists but does not decode gives null here, which sends promoPicturePath() on to
    // its next candidate.
    return cache.addImage(path) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------------

std::string promoPicturePath(const std::string& name, const char* fallback) {
    // Names come from the app list (a package name plus ".png"): they are reduced as the service
    // reduces them when it writes a download, and one that cannot be a file name is looked up nowhere.
    const std::string safe = TuiGuang::safeFileName(name);
    if (!safe.empty()) {
        const std::string downloaded = TuiGuang::downloadedPath(safe);
        if (loads(downloaded, true)) return downloaded;
        const std::string packaged = kResourceFolder + safe;
        if (loads(packaged, false)) return packaged;
    }
    // Also reached when the name was rejected above. The fallback is used as given, without
    // safeFileName(), and is looked up among the packaged pictures only.
    if (fallback) {
        const std::string packaged = std::string(kResourceFolder) + fallback;
        if (loads(packaged, false)) return packaged;
    }
    stage::log("TuiGuang: no picture %s", name.c_str());
    return "";
}

stage::RefPtr<stage::Sprite> promoSprite(const std::string& name, const char* fallback) {
    const std::string path = promoPicturePath(name, fallback);
    // An empty path and a create that returns null both end in the empty sprite below, so callers
    // use the result without a null check.
    stage::RefPtr<stage::Sprite> sprite = path.empty() ? nullptr : stage::Sprite::create(path);
    return sprite ? sprite : stage::Sprite::create();
}

stage::RefPtr<stage::Scale9Sprite> promoScale9(const std::string& name, const char* fallback) {
    const std::string path = promoPicturePath(name, fallback);
    stage::RefPtr<stage::Scale9Sprite> sprite = path.empty() ? nullptr : stage::Scale9Sprite::create(path);
    return sprite ? sprite : stage::Scale9Sprite::create();
}

stage::RefPtr<stage::ControlButton> promoButton(const std::string& name) {
    // No fallback is passed, so a missing picture gives a button with an empty background.
    stage::RefPtr<stage::ControlButton> button = stage::ControlButton::create(promoScale9(name));
    button->setZoomOnTouchDown(false);
    button->setName("button");
    return button;
}

// ---------------------------------------------------------------------------------------------------
// Module panel
// ---------------------------------------------------------------------------------------------------

stage::RefPtr<TuiGuangPanel> TuiGuangPanel::create(const std::string& title) {
    stage::RefPtr<TuiGuangPanel> panel(new TuiGuangPanel());
    if (!panel->initWithTittle(title)) return nullptr;
    return panel;
}

stage::RefPtr<stage::Scale9Sprite> TuiGuangPanel::createBackground() {
    const std::string path = promoPicturePath(kBackgroundPicture);
    stage::RefPtr<stage::Scale9Sprite> sprite =
        path.empty() ? nullptr : stage::Scale9Sprite::create(path, kBackgroundRect, kBackgroundInsets);
    return sprite ? sprite : stage::Scale9Sprite::create();
}

bool TuiGuangPanel::initWithTittle(const std::string& title) {
    if (!Node::init()) return false;

    stage::RefPtr<stage::Sprite> titlePicture = promoSprite(title, kFallbackPicture);
    titleSprite = titlePicture.get();
    addChild(titlePicture, kTitleZ);

    stage::RefPtr<stage::Scale9Sprite> panelBackground = createBackground();
    // The anchor is the top-left corner at the panel's origin, so a taller background grows
    // downwards, towards the negative y of the lower icon rows.
    panelBackground->setAnchorPoint({0.0f, 1.0f});
    panelBackground->setPosition(0.0f, 0.0f);
    background = panelBackground.get();
    addChild(panelBackground);

    stage::RefPtr<stage::ControlButton> fold = promoButton(kFoldedPicture);
    fold->setScale(kFoldButtonScale);
    fold->addTargetWithActionForControlEvents([this](stage::Ref*, stage::ControlButton::EventType) { foldClicked(); },
                                              stage::ControlButton::EventType::TOUCH_UP_INSIDE);
    foldButton = fold.get();
    addChild(fold, kFoldButtonZ);
    return true;
}

void TuiGuangPanel::refreshIcon() {
    for (TuiGuangIcon* icon : icons) icon->refresh();
}

// Icons, fold button and background are worked out from the icon count and the fold flag alone, so
// this can run again after either changes. Each run also asks for the installed state anew.
void TuiGuangPanel::resetWithHeng() {
    refreshIcon();
    auto cellPosition = [](int cell) {
        // Cell 9, for example, is column 2 of row 1: x = 112 + 2 x 135 = 382, y = -76 - 152 =
        // -228.
        return stage::Vec2{kFirstIconX + static_cast<float>(cell % kColumns) * kCellWidth,
                           kFirstIconY - static_cast<float>(cell / kColumns) * kCellHeight};
    };
    const int count = static_cast<int>(icons.size());
    const bool foldable = count > kColumns;
    for (int i = 0; i < count; ++i) {
        icons[static_cast<size_t>(i)]->setPosition(cellPosition(i));
        // With 10 icons folded, 0 to 5 stay visible and 6 to 9 are hidden, which frees cell 6 for
        // the button.
        icons[static_cast<size_t>(i)]->setVisible(!(foldable && folded && i >= kFoldedCell));
    }

    // The - 1 keeps 7 icons on row 0, and an empty panel still gets the height of one row.
    int lastRow = count > 0 ? (count - 1) / kColumns : 0;
    foldButton->setVisible(foldable);
    if (foldable) {
        // The button can open a row of its own: 14 icons unfolded fill rows 0 and 1, the button
        // goes to cell 14 on row 2, and the height becomes 170 + 2 x 170 = 510.
        const int buttonCell = folded ? kFoldedCell : count;
        foldButton->setPosition(cellPosition(buttonCell));
        lastRow = buttonCell / kColumns;
    }
    const float height = kRowHeight + kRowHeight * static_cast<float>(lastRow);
    background->setContentSize(stage::Size(kWidth, height));
    titleSprite->setPosition(kTitleX, -height / 2.0f);
}

void TuiGuangPanel::resetWithShu() { resetWithHeng(); }

// Meaningful only after resetWithHeng() has sized the background, which is why the list lays a
// panel out before asking.
float TuiGuangPanel::getHeight() { return background->getContentSize().height; }

void TuiGuangPanel::addIcon(AppData app) {
    stage::RefPtr<TuiGuangIcon> icon = TuiGuangIcon::create(std::move(app));
    // A failed icon is dropped here, so the loops over `icons` need no null check.
    if (!icon) return;
    icons.push_back(icon.get());
    addChild(icon, kIconZ);
}

void TuiGuangPanel::foldClicked() {
    folded = !folded;
    TuiGuangUI* layer = nullptr;
    // The panel sits inside the scroll view's container, so the layer is several parents up and
    // has to be searched for.
    for (stage::Node* node = getParent(); node && !layer; node = node->getParent()) layer = dynamic_cast<TuiGuangUI*>(node);
    // A panel outside the panel layer only lays itself out.
    if (layer) {
        layer->refresh(this);
    } else {
        resetWithHeng();
    }
    foldButton->setBackgroundSpriteForState(promoScale9(folded ? kFoldedPicture : kUnfoldedPicture),
                                            stage::ControlButton::State::NORMAL);
}
