// ShowPanel: the banner panel at the top of the promotion panel: the banners side by side in a
// horizontal scroll view, between a left and a right arrow, on the panel background.
//
// A banner is an icon (TuiGuangIcon) whose picture is the banner's picture, with its mark and name
// hidden; tapping it acts as tapping the app it advertises. Banner i stands at (148 + 321 i, 104) in
// the scroll view, whose content is max(321 n + 23, 940) wide for n banners. The panel is always 208
// high. The scroll view swallows its touches, so dragging the banners sideways does not move the list.
// Not here: the module panels' grid and fold (TuiGuangPanel).
// Depends on: TuiGuangPanel, TuiGuangIcon, engine/ui (ScrollView, Scale9Sprite), engine/scene (Sprite).
#pragma once

#include "Classes/TuiGuangPanel.h"

namespace stage {
class ScrollView;
}

class ShowPanel : public TuiGuangPanel {
public:
    static constexpr float kHeight = 208.0f;
    static constexpr float kViewWidth = 940.0f;
    static constexpr float kViewX = 24.0f;
    static constexpr float kFirstBannerX = 148.0f;
    static constexpr float kBannerSpacing = 321.0f;
    static constexpr float kBannerY = 104.0f;
    static constexpr float kContentMargin = 23.0f;
    static constexpr float kLeftArrowX = 2.0f;
    static constexpr int kViewZ = 1;
    static constexpr int kArrowZ = 3;
    static constexpr int kBannerZ = 2;

    static stage::RefPtr<ShowPanel> create();

    bool init() override;
    // Banners show no installed mark.
    void refreshIcon() override {}
    void resetWithHeng() override;
    float getHeight() override { return kHeight; }
    // Adds a banner: an icon for `app` (whose `icon` is the banner picture) without mark and name.
    void addIcon(AppData app) override;

    stage::ScrollView* getBannerView() const { return bannerView; }
    std::string getDescription() const override { return "ShowPanel"; }

private:
    stage::ScrollView* bannerView = nullptr;  // child of the panel
};
