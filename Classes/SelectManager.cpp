// The episode selector's memory and the reading of its overlay.
#include "Classes/SelectManager.h"

#include "Classes/SelectButton.h"
#include "Classes/SelectButtonLoad.h"
#include "engine/layout/NodeGraphReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Node.h"

// Holds the selector's choices in one shared object and reads a new overlay from the layout file
// on each showButton call. The fields must be set before the file is read:
// SelectButton::onNodeLoaded looks at mainForm and current during the read, while its buttons
// fetch the scenes and backToOpening only when pressed.
std::unique_ptr<SelectManager> SelectManager::instance_;

SelectManager* SelectManager::getInstance() {
    if (!instance_) instance_.reset(new SelectManager());
    return instance_.get();
}

void SelectManager::destroyInstance() { instance_.reset(); }

void SelectManager::setScene(SceneType first, SceneType second, SceneType third) {
    scene1 = first;
    scene2 = second;
    scene3 = third;
}

void SelectManager::showButton(stage::Node* parent, SceneType first, SceneType second, SceneType third, int showing) {
    mainForm = false;
    backToOpening = false;
    current = showing;
    setScene(first, second, third);
    loadOverlay(parent);
}

// Leaves current and the three scenes as the last episode form set them; the panel whose buttons
// use them is hidden in this form.
void SelectManager::showButton(stage::Node* parent, bool toOpening) {
    mainForm = true;
    backToOpening = toOpening;
    loadOverlay(parent);
}

void SelectManager::hideButton(stage::Node* parent) {
    if (!parent) return;
    // Only direct children are looked at, so this needs the same parent that showButton was given.
    // The overlay is hidden, not removed.
    for (const auto& child : parent->getChildren()) {
        if (dynamic_cast<SelectButton*>(child.get())) child->setVisible(false);
    }
}

void SelectManager::loadOverlay(stage::Node* parent) {
    if (!parent) return;
    stage::RefPtr<stage::NodeLoaderLibrary> library = stage::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    library->registerNodeLoader("SelectButton", SelectButtonLoad::loader());
    // No assigner, resolver or listener of the reader's own: the SelectButton node answers them.
    stage::NodeGraphReader reader(library.get());
    if (stage::RefPtr<stage::Node> overlay = reader.readNodeGraphFromFile(kLayoutFile, parent)) {
        parent->addChild(overlay, kOverlayZ);
    }
}
