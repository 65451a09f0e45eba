// Mouse2: the second episode of the Mouse story.
//
// Mouse 1's trap in a new layout and a new order of the six parts: alarm, door, stone, right pit,
// left pit, barricade. The switches pulse instead of rocking, the stone starts low in the grass, the
// loading scene's music goes on. The guide says MOUSE2_MENTOR1 (and, once the trap is undone, cuts it
// at once with MOUSE2_MENTOR2) and has no second voice; after the barricade the go button leads to
// Mouse 3. Everything else is Mouse 1's.
// Depends on: Mouse1.
#pragma once

#include "Classes/Mouse1.h"

class Mouse2 : public Mouse1 {
public:
    // The same states as Mouse 1's; only the order in which the story passes through them differs.
    using Mouse2Story = Mouse1::Mouse1Story;
    static const TrapLayout kMouse2Layout;

    static stage::RefPtr<Mouse2> create();
    Mouse2();
    std::string getDescription() const override { return "Mouse2"; }

protected:
    const TrapLayout& layout() const override { return kMouse2Layout; }
    bool stopsAudio() const override { return false; }
    void mentorSpeak() override;
    void mentorDidLeave() override;
};
