// SelectManager: remembers the current story's three episodes and puts the episode selector overlay
// (SelectButton, read from "doctor/SelectButton.ccbi") into a scene.
//
// Two forms. The episode form (every story episode, the train scenes) shows the back button, which
// returns to the main scene through the loading scene, and the pull tab that lowers a panel with one
// button per episode; the button of the episode showing (`current`, 1 to 3) is disabled. The main form
// (the room, the character pages) hides the panel and keeps only the back button, which goes back to
// the opening scene (the room) or to the main scene (a character page).
// The values stay until the next showButton, so an overlay always shows those of the last call.
// A singleton, made on first use and kept for the whole run.
// Not here: the overlay's own behaviour (SelectButton).
// Depends on: engine/layout (reader, loader library), SelectButton, SceneType.
#pragma once

#include <cstdint>
#include <memory>

#include "Classes/SceneType.h"

namespace stage {
class Node;
}

class SelectManager {
public:
    static constexpr const char* kLayoutFile = "doctor/SelectButton.ccbi";
    static constexpr int kOverlayZ = 50;

    static SelectManager* getInstance();
    // Tests only: drops the singleton; the next getInstance() starts afresh.
    static void destroyInstance();

    void setScene(SceneType first, SceneType second, SceneType third);
    // The episode form in `parent`: the story's three episodes and the one showing (1 to 3).
    void showButton(stage::Node* parent, SceneType first, SceneType second, SceneType third, int current);
    // The main form in `parent`: only the back button; it returns to the opening scene when
    // `backToOpening`, else to the main scene.
    void showButton(stage::Node* parent, bool backToOpening);
    // Hides the overlays that showButton put into `parent` (a scene showing something over them).
    void hideButton(stage::Node* parent);

    SceneType scene1 = SCENE_NONE;
    SceneType scene2 = SCENE_NONE;
    SceneType scene3 = SCENE_NONE;
    bool mainForm = false;       // only the back button shows
    int32_t current = 0;         // the episode showing, 1 to 3 (episode form)
    bool backToOpening = false;  // the back button goes to the opening scene

private:
    SelectManager() = default;
    // Reads the overlay and adds it to `parent` (z-order 50); a layout that cannot be read is logged
    // by the reader and nothing is added.
    void loadOverlay(stage::Node* parent);

    static std::unique_ptr<SelectManager> instance_;
};
