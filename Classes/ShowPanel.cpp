// The banner panel of the promotion panel.
#include "Classes/ShowPanel.h"

#include <algorithm>
#include <utility>

#include "Classes/TuiGuangIcon.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"

stage::RefPtr<ShowPanel> ShowPanel::create() { return stage::createWithInit<ShowPanel>(); }

bool ShowPanel::init() {
    if (!Node::init()) return false;

    stage::RefPtr<stage::ScrollView> view = stage::ScrollView::create(stage::Size(kViewWidth, kHeight));
    view->setDirection(stage::ScrollView::Direction::HORIZONTAL);
    view->setBounceable(true);
    view->setSwallowTouches(true);
    view->setPosition(kViewX, -kHeight);
    bannerView = view.get();
    addChild(view, kViewZ);

    stage::RefPtr<stage::Scale9Sprite> panelBackground = createBackground();
    panelBackground->setAnchorPoint({0.0f, 0.0f});
    // The panel's origin is its top edge and its contents hang below it, so the background covers
    // y -208 to 0.
    panelBackground->setPosition(0.0f, -kHeight);
    panelBackground->setContentSize(stage::Size(kWidth, kHeight));
    background = panelBackground.get();
    // Added without a z-order, the background stays under the scroll view (1) and the arrows (3).
    addChild(panelBackground);

    stage::RefPtr<stage::Sprite> left = promoSprite("left.png");
    left->setAnchorPoint({0.0f, 0.5f});
    left->setPosition(kLeftArrowX, -kHeight / 2.0f);
    addChild(left, kArrowZ);

    stage::RefPtr<stage::Sprite> right = promoSprite("right.png");
    // Anchored by its right edge, the arrow ends exactly at the panel's width, whatever the width
    // of its picture.
    right->setAnchorPoint({1.0f, 0.5f});
    right->setPosition(kWidth, -kHeight / 2.0f);
    addChild(right, kArrowZ);
    return true;
}

// The banner gets no position here and the scroll content does not grow, so resetWithHeng has to
// run after banners are added.
void ShowPanel::addIcon(AppData app) {
    stage::RefPtr<TuiGuangIcon> banner = TuiGuangIcon::create(std::move(app));
    if (!banner) return;
    banner->hideState();
    icons.push_back(banner.get());
    bannerView->getContainer()->addChild(banner, kBannerZ);
}

// Three banners stand at x 148, 469 and 790 in a content 321 * 3 + 23 = 986 wide.
void ShowPanel::resetWithHeng() {
    for (size_t i = 0; i < icons.size(); ++i) {
        icons[i]->setPosition(kFirstBannerX + kBannerSpacing * static_cast<float>(i), kBannerY);
    }
    // The content is never narrower than the view: two banners need 665, which is raised to 940.
    const float width = std::max(kBannerSpacing * static_cast<float>(icons.size()) + kContentMargin, kViewWidth);
    bannerView->getContainer()->setContentSize(stage::Size(width, kHeight));
}
