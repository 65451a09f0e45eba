// DesktopInput: turns SDL2's mouse, touch-screen and keyboard events into the engine's touches and
// keys.
//
//   - The left mouse button is finger 0: down, motion while held, up. Mouse events SDL synthesises
//     from a touch screen are ignored (the finger events carry them already).
//   - Each touch-screen finger gets its own small id (1, 2, ...) for as long as it is down.
//   - Positions: window coordinates (points, y down) are scaled to drawable pixels (they differ on
//     high-density screens) and converted to design points by the GL view (exact fit).
//   - Keys, on release: Escape, Backspace and the Android back key are the device's back key, F1 and
//     the menu key are the menu key (18). Other keys reach the game not at all: the game treats every
//     key that is not the menu key as back. F11 (on press) asks the host to toggle full screen.
//   - cancelAll() ends every touch that is down as cancelled (the window lost focus or was hidden),
//     so no listener waits for an "ended" that will never come.
// Depends on: SDL2 (event structs only), GLView, EventDispatcher.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>

#include "engine/base/Types.h"

namespace stage {

class EventDispatcher;
class GLView;

class DesktopInput {
public:
    enum class Command { None, ToggleFullscreen };

    // The window's size in points and its drawable in pixels.
    void setWindowGeometry(Size windowPoints, Size drawablePixels);

    // Dispatches the event if it is input; returns what the host should do besides.
    Command handle(const SDL_Event& event, const GLView& view, EventDispatcher& dispatcher);
    void cancelAll(const GLView& view, EventDispatcher& dispatcher);
    size_t touchesDown() const { return (mouseDown_ ? 1 : 0) + fingers_.size(); }

    static constexpr int kMouseTouchId = 0;

private:
    Vec2 windowToDesign(float x, float y, const GLView& view) const;
    Vec2 fingerToDesign(float nx, float ny, const GLView& view) const;

    Size window_ = kDefaultDesignSize;
    Size drawable_ = kDefaultDesignSize;
    bool mouseDown_ = false;
    Vec2 mouseLast_;
    struct Finger {
        int id;
        Vec2 last;
    };
    std::map<int64_t, Finger> fingers_;
};

}  // namespace stage
