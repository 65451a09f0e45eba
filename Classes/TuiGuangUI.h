// TuiGuangUI: the promotion panel's full-screen layer, pushed in its own scene over the opening scene.
//
// Frame: the home button (top left), the Wi-Fi check box (top right), the heading "jingpintuijian.png"
// and a colour layer in the app list's colour behind everything. Content (show()): a vertical list of
// panels in a scroll view of 1024 x 521 under the heading: one TuiGuangPanel per module of the app list
// and the banner panel (ShowPanel) on top.
//
// List layout (refresh): with S the sum of the panels' heights plus 14 each, the offset starts at
// 576 - S when S <= 575 and at 0 otherwise; each panel in turn adds its height + 14 and stands with its
// top-left corner at (18, offset). The container is as high as the final offset, so the first module
// is lowest and the banners highest. After the first layout the list shows its top; when a panel
// folds or unfolds, the list moves so that panel's top stays where it was on screen (kept inside the
// list's bounds).
//
// Touch: the layer claims every touch that reaches it and keeps the service's move flag: set once the
// finger is more than 10 points from where it went down or from its previous place, cleared when it
// lifts. Icons hear a touch's end before the layer, so a drag ending on an icon opens nothing.
// Keys: any released key is the service's back key (TuiGuang::onKeyRelease). The home button pops the
// panel's scene.
// Not here: fetching the list and the pictures (TuiGuang), a panel's own grid (TuiGuangPanel).
// Depends on: engine/scene, engine/ui (ScrollView, ControlButton), TuiGuang, TuiGuangPanel, ShowPanel,
// DataCollection (the page-visit hooks).
#pragma once

#include <vector>

#include "Classes/TuiGuang.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace stage {
class ControlButton;
class Event;
class LayerColor;
class ScrollView;
class Touch;
}  // namespace stage

class TuiGuangPanel;

class TuiGuangUI : public stage::Layer {
public:
    static constexpr float kListWidth = 1024.0f;
    static constexpr float kListHeight = 521.0f;
    static constexpr float kFirstContainerHeight = 1024.0f;
    static constexpr float kDesignHeight = 576.0f;
    static constexpr float kPanelX = 18.0f;
    static constexpr float kPanelGap = 14.0f;
    static constexpr int kListZ = 10;
    static constexpr int kModulePanelZ = 20;
    static constexpr int kBannerPanelZ = 10;
    static constexpr int kChromeZ = 100;
    static constexpr int kColourZ = 1;
    static constexpr int kHeadingZ = 3;
    static constexpr int kTickZ = 1;
    static constexpr float kRequestDelay = 0.1f;

    // Builds the layer for `data`. With `request` the panel's own fetch starts 0.1 s later and the
    // service calls show() when the pictures are in; without it the panels are built at once.
    static stage::RefPtr<TuiGuangUI> create(TuiGuangData data, bool request);
    // A layer that goes away by any road (its scene replaced, the game ending) takes itself out of
    // the service, so a picture chain that finishes later never reaches a freed layer.
    ~TuiGuangUI() override;

    bool init() override;
    bool initWithData(TuiGuangData appList, bool request);
    void update(float dt) override;

    // Builds the panels from the layer's copy of the app list and lays the list out. Builds them once:
    // a second call finds them there. A layer that asked for the panel's fetch first takes the list
    // that fetch has just read (and its colour).
    void show();
    // Lays every panel and the list out again (refreshShowWithHeng); with `keep`, that panel's top
    // stays where it was on screen.
    void refresh(TuiGuangPanel* keep = nullptr);

    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void onTouchMoved(stage::Touch* touch, stage::Event* event);
    virtual void onTouchEnded(stage::Touch* touch, stage::Event* event);
    void onKeyReleased(int key, stage::Event* event);

    // The home button's click: pops the panel's scene and reports leaving the page.
    void homeClicked();
    // The Wi-Fi box's click: flips downloads-only-over-Wi-Fi, shows or hides the tick and saves it.
    void wifiClicked();

    stage::ScrollView* getScrollView() const { return scrollView; }
    const TuiGuangData& getData() const { return data; }
    const std::vector<TuiGuangPanel*>& getPanels() const { return panels; }
    stage::ControlButton* getHomeButton() const { return homeButton; }
    stage::ControlButton* getWifiButton() const { return wifiButton; }
    stage::Node* getTick() const { return tick; }
    std::string getDescription() const override { return "TuiGuangUI"; }

private:
    // The frame: home button, Wi-Fi box, colour layer, heading.
    void initWithHeng();
    // The banner panel: one banner per show, each standing for the first listed app of its package.
    void initShowWithHeng();
    void refreshShowWithHeng();

    stage::ScrollView* scrollView = nullptr;  // child of the layer
    TuiGuangData data;
    std::vector<TuiGuangPanel*> panels;       // children of the list's container

    stage::ControlButton* homeButton = nullptr;  // children of the layer
    stage::ControlButton* wifiButton = nullptr;
    stage::Node* tick = nullptr;                 // child of the Wi-Fi box, named "duihao"
    stage::Vec2 touchStart;                      // the layer's touch: where it went down and last was
    stage::Vec2 touchPrevious;
    stage::LayerColor* colourLayer = nullptr;    // child of the layer
    bool requested = false;                      // the panel's fetch runs before show()
    bool shown = false;
};
