/*
 * Holds the surface's pixel size and the design size, whose ratio converts points; the setters
 * pass changes on to the Director, which otherwise reads both in setOpenGLView().
 */
#include "engine/scene/GLView.h"

#include "engine/scene/Director.h"

namespace stage {

GLView::GLView(std::string viewName, Size framePixels) : viewName_(std::move(viewName)), frameSize_(framePixels) {}

RefPtr<GLView> GLView::create(const std::string& viewName) { return createWithFrameSize(viewName, kDefaultDesignSize); }

RefPtr<GLView> GLView::createWithFrameSize(const std::string& viewName, Size framePixels) {
    return makeRef<GLView>(viewName, framePixels);
}

void GLView::setFrameSize(Size pixels) {
    frameSize_ = pixels;
    Director::getInstance()->setFrameSize(pixels);
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy /*policy: exact fit only*/) {
    // A rejected size leaves the old one in place, since getScale() divides by it.
    if (width <= 0.0f || height <= 0.0f) return;
    designSize_ = Size{width, height};
    Director::getInstance()->setDesignResolutionSize(designSize_);
}

Vec2 GLView::getScale() const {
    return {frameSize_.width / designSize_.width, frameSize_.height / designSize_.height};
}

Vec2 GLView::convertToDesign(Vec2 pixel) const {
    Vec2 s = getScale();
    // A surface with no width or height would mean dividing by zero below.
    if (s.x <= 0.0f || s.y <= 0.0f) return Vec2::ZERO;
    // With design height 640 and scale 2, pixel y 100 becomes 640 - 50 = 590.
    return {pixel.x / s.x, designSize_.height - pixel.y / s.y};
}

}  // namespace stage
