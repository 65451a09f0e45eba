// Touch: one finger (or the mouse) from the moment it goes down until it is lifted.
//
// All locations are in design points (origin bottom-left, y up): the host converts window pixels
// before it dispatches. The event dispatcher creates a Touch on began, moves it on every moved event
// and drops it after ended or cancelled; listeners receive it as a plain pointer and may keep a
// RefPtr if they need it longer.
// Depends on engine/base only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace stage {

class Touch : public Ref {
public:
    Touch(int id, Vec2 location) : id_(id), start_(location), previous_(location), location_(location) {}

    // The host's identifier of this finger; unique among the touches that are down at one time.
    int getId() const { return id_; }
    // Where the touch is now, where it was at the previous event, and where it went down.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    // How far the last event moved it: location - previous location.
    Vec2 getDelta() const { return location_ - previous_; }

    // The dispatcher's update for a moved, ended or cancelled event.
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 location_;
};

}  // namespace stage
