// GLView: the surface the design space is shown on — its name, its size in pixels, and how the
// design resolution maps onto it.
//
// The engine's only policy is exact fit: the design area is stretched to fill the whole surface in
// both directions, without borders and without keeping the aspect ratio. A platform backend (desktop
// window, offscreen target) subclasses it to own a real surface; the base class alone is a surface of
// a given size with no pixels, which is what a headless host needs.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace stage {

enum class ResolutionPolicy { EXACT_FIT };

class GLView : public Ref {
public:
    static RefPtr<GLView> create(const std::string& viewName);
    static RefPtr<GLView> createWithFrameSize(const std::string& viewName, Size framePixels);

    const std::string& getViewName() const { return viewName_; }
    // The surface size in pixels.
    virtual void setFrameSize(Size pixels);
    Size getFrameSize() const { return frameSize_; }

    // Sets the Director's design space too.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    // Pixels per design point along each axis.
    Vec2 getScale() const;

    // A surface point in pixels (origin top-left, y down, as windows report them) to design points
    // (origin bottom-left, y up).
    Vec2 convertToDesign(Vec2 pixel) const;

    // Whether a real GL context is behind this view.
    virtual bool isOpenGLReady() const { return false; }
    virtual void swapBuffers() {}
    // Asks the platform to close the surface.
    virtual void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

    GLView(std::string viewName, Size framePixels);

private:
    std::string viewName_;
    Size frameSize_;
    Size designSize_ = kDefaultDesignSize;
    bool ended_ = false;
};

}  // namespace stage
