// TuiGuangUI: the promotion panel's full-screen layer, pushed in its own scene over the opening scene.
//
// It holds a vertical list of panels: one panel per module of the app list (a title picture and a grid
// of app icons that folds to one row) and the banner panel on top. A home button and the back key close
// it; a check box switches downloads-only-over-Wi-Fi.
// Depends on: engine/scene, engine/ui, TuiGuang (the app list records and the host bridge).
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

struct TuiGuangData;

class TuiGuangUI : public stage::Layer {
public:
    // Builds the layer for `data`. With `request` the panel's own fetch starts 0.1 s later and the
    // service calls show() when the pictures are in; without it the panels are built at once.
    static stage::RefPtr<TuiGuangUI> create(TuiGuangData data, bool request);

    // Builds the panels from the layer's copy of the app list and lays the list out.
    void show();

    std::string getDescription() const override { return "TuiGuangUI"; }
};
