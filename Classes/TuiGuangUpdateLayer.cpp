// The update prompt: its picture, its two areas and its key.
#include "Classes/TuiGuangUpdateLayer.h"

#include "Classes/SceneListeners.h"
#include "engine/input/Event.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"

// Shows a picture with two touch areas and goes away when either is touched or a key is released.
// The picture and the input hooks are set up first, then the app is handed in, whose package the
// update area opens. Touches and keys are stopped here, so listeners further down the line do not
// react to them.
stage::RefPtr<TuiGuangUpdateLayer> TuiGuangUpdateLayer::create(const AppData& app) {
    stage::RefPtr<TuiGuangUpdateLayer> layer = stage::createWithInit<TuiGuangUpdateLayer>();
    if (layer) layer->initWithData(app);
    return layer;
}

bool TuiGuangUpdateLayer::init() {
    if (!stage::Layer::init()) return false;
    std::string downloaded = TuiGuang::downloadedPath(kPicture);
    stage::RefPtr<stage::Sprite> picture = stage::Sprite::create(downloaded.empty() ? kPackagedPicture : downloaded);
    if (!picture && !downloaded.empty()) picture = stage::Sprite::create(kPackagedPicture);  // a broken download
    if (picture) {
        picture->setPosition(kPicturePosition);
        addChild(picture);
    }
    listeners::forTouches(this, &TuiGuangUpdateLayer::touchBegan, &TuiGuangUpdateLayer::touchMoved,
                          &TuiGuangUpdateLayer::touchEnded);
    listeners::forKeys(this, &TuiGuangUpdateLayer::keyReleased);
    return true;
}

bool TuiGuangUpdateLayer::touchBegan(stage::Touch* touch, stage::Event* event) {
    event->stopPropagation();
    stage::Vec2 location = touch->getLocation();
    if (kUpdateArea.containsPoint(location)) {
        TuiGuang::getInstance()->openUrl(app.package);
        // Comes after the package has been read, since leaving the parent may free this layer.
        removeFromParent();
    } else if (kCloseArea.containsPoint(location)) {
        removeFromParent();
    }
    // Everything happens on touch down, so the rest of the touch is not claimed; a touch outside
    // both areas leaves the prompt open.
    return false;
}

void TuiGuangUpdateLayer::keyReleased(int /*key*/, stage::Event* event) {
    event->stopPropagation();
    removeFromParent();
}
