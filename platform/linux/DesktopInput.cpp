// DesktopInput: SDL2 events to touches and keys; see the header.
#include "platform/linux/DesktopInput.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/GLView.h"

namespace stage {

// Turns SDL events into engine touches and key releases, remembering which pointers are down and
// where they last were in design points. Mouse points are scaled by the sizes stored here, finger
// fractions are multiplied by the drawable alone, and the view converts both. The sizes must be
// current before an event is handled, since stored positions are not recomputed. handle() and
// cancelAll() share the record of pressed pointers, so a touch that began is ended or cancelled at
// most once.
void DesktopInput::setWindowGeometry(Size windowPoints, Size drawablePixels) {
    window_ = windowPoints;
    drawable_ = drawablePixels;
}

// With a 1024-wide window on a 2048-wide drawable the factor is 2, so x 256 becomes pixel 512. A
// zero window size takes factor 1 instead of dividing by zero.
Vec2 DesktopInput::windowToDesign(float x, float y, const GLView& view) const {
    float sx = window_.width > 0.0f ? drawable_.width / window_.width : 1.0f;
    float sy = window_.height > 0.0f ? drawable_.height / window_.height : 1.0f;
    return view.convertToDesign(Vec2{x * sx, y * sy});
}

Vec2 DesktopInput::fingerToDesign(float nx, float ny, const GLView& view) const {
    // Finger positions are 0..1 across the window.
    return view.convertToDesign(Vec2{nx * drawable_.width, ny * drawable_.height});
}

DesktopInput::Command DesktopInput::handle(const SDL_Event& e, const GLView& view, EventDispatcher& dispatcher) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            mouseDown_ = true;
            mouseLast_ = windowToDesign(float(e.button.x), float(e.button.y), view);
            dispatcher.dispatchTouchBegan(kMouseTouchId, mouseLast_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mouseLast_ = windowToDesign(float(e.motion.x), float(e.motion.y), view);
            dispatcher.dispatchTouchMoved(kMouseTouchId, mouseLast_);
            break;
        case SDL_MOUSEBUTTONUP:
            // After cancelAll() the button counts as up, so the real release that follows is
            // dropped instead of ending a cancelled touch.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            mouseLast_ = windowToDesign(float(e.button.x), float(e.button.y), view);
            dispatcher.dispatchTouchEnded(kMouseTouchId, mouseLast_);
            break;
        case SDL_FINGERDOWN: {
            if (fingers_.count(e.tfinger.fingerId)) break;
            // The smallest id above the mouse's that no finger down now uses.
            int id = kMouseTouchId + 1;
            // The map is ordered by SDL's finger id, not by ours, so a raised id may equal one
            // already passed and the scan starts over. With 2 and 1 in map order, 1 becomes 2, the
            // second pass makes it 3, and the third finds it free.
            for (bool taken = true; taken; ) {
                taken = false;
                for (const auto& [key, f] : fingers_)
                    if (f.id == id) { taken = true; ++id; break; }
            }
            Vec2 p = fingerToDesign(e.tfinger.x, e.tfinger.y, view);
            fingers_[e.tfinger.fingerId] = Finger{id, p};
            dispatcher.dispatchTouchBegan(id, p);
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) break;
            it->second.last = fingerToDesign(e.tfinger.x, e.tfinger.y, view);
            dispatcher.dispatchTouchMoved(it->second.id, it->second.last);
            break;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) break;
            // The id is copied out because erase() invalidates the iterator; listeners then run
            // with the finger already gone from the record.
            int id = it->second.id;
            Vec2 p = fingerToDesign(e.tfinger.x, e.tfinger.y, view);
            fingers_.erase(it);
            dispatcher.dispatchTouchEnded(id, p);
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) return Command::ToggleFullscreen;
            break;
        case SDL_KEYUP:
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK: dispatcher.dispatchKeyReleased(KeyCode::BACK); break;
                case SDLK_F1:
                case SDLK_MENU: dispatcher.dispatchKeyReleased(KeyCode::MENU); break;
                default: break;
            }
            break;
        default: break;
    }
    return Command::None;
}

void DesktopInput::cancelAll(const GLView&, EventDispatcher& dispatcher) {
    if (mouseDown_) {
        mouseDown_ = false;
        dispatcher.dispatchTouchCancelled(kMouseTouchId, mouseLast_);
    }
    // Looping over a local map keeps the iterators valid if a listener calls back into this
    // object. clear() is needed because a moved-from map has no promised contents.
    auto fingers = std::move(fingers_);
    fingers_.clear();
    for (const auto& [key, f] : fingers) dispatcher.dispatchTouchCancelled(f.id, f.last);
}

}  // namespace stage
