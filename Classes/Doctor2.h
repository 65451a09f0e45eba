// Doctor2: the second Doctor episode, laid out in "Doctor2.ccbi".
//
// The six parts are asked for again in order (the part asked for blinks), now with six floating
// medicine bottles labelled with the parts' characters. Only the bottle of the blinking part counts:
// it stops floating, "dianyao.wav", the part's character ("d_zi<n>"), and 0.8 s later the praise
// "d1_right<organIndex % 5 + 1>" (organIndex read when it plays, so the praises after parts 1 to 6 are
// 2, 3, 4, 5, 1, 2); the bottle flies to its tray place in 0.3 s, shrinking to 0.6, and the part is
// marked done. Any other bottle, or a bottle already on the tray, is a miss ("c1_error<n>"). After six
// parts, once the sixth praise has been said (the boy's line would cut it if it came 0.5 s after the
// sixth part, with the praise), the boy speaks (DOCTOR2_BOY2) and the go button leads to Doctor 3;
// touch stays open until the boy speaks, and a touch then already leads on. The character's voice
// comes before the bottle's sound, which a voice starting after it would silence at once.
//
// Opening: DOCTOR2_BOY1, then the guide (DOCTOR2_MENTOR1, no second voice); whenever the guide leaves
// while part 1 is asked for, part 1's highlight (re)starts.
// Members: s1 to s6, a1 to a6, m1 to m6 (sprites). The seventh record stays empty.
// Depends on: DoctorLayer, StoryLayer, Game.
#pragma once

#include <array>

#include "Classes/DoctorLayer.h"

class Doctor2 : public DoctorLayer {
public:
    struct MedicineSlot {
        int index = 0;
        stage::Sprite* s = nullptr;  // the part's picture on the question panel
        stage::Sprite* a = nullptr;  // the done picture
        stage::Sprite* m = nullptr;  // the medicine bottle
        bool visited = false;
    };
    // Where bottle n flies (layer space).
    static constexpr std::array<stage::Vec2, 6> kTray = {
        {{160.0f, 68.0f}, {226.0f, 68.0f}, {295.0f, 68.0f}, {356.0f, 68.0f}, {430.0f, 68.0f}, {519.0f, 68.0f}}};
    static constexpr float kFloatBy = 10.0f, kFloatHalf = 0.5f;
    static constexpr float kFlySeconds = 0.3f, kTrayScale = 0.6f;

    static stage::RefPtr<Doctor2> create();
    Doctor2();
    bool init() override;
    std::string getDescription() const override { return "Doctor2"; }

    // --- the story's steps -----------------------------------------------------------------------
    void initlize() override;
    void remind(int i);
    void isTapMedicine(stage::Touch* touch);
    void tapMedicine(int n);
    void playZi();
    void moveEnd(int n);
    void checkOrgan(int i);
    void gameOver() override;

    // --- for the tools and the tests -------------------------------------------------------------
    int getOrganIndex() const { return organIndex; }
    const MedicineSlot& getOrgan(int r) const { return organs.at(static_cast<size_t>(r)); }

protected:
    void mentorSpeak() override;
    void mentorDidLeave() override;
    bool isEpisodeFinished() const override { return organIndex > 5; }
    TouchClaim claimTouch(stage::Touch* touch) override;

private:
    std::array<MedicineSlot, kRecordCount> organs{};
    int organIndex = 0;
};
