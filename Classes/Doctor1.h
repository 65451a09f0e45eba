// Doctor1: the first Doctor episode, laid out in "Doctor1.ccbi".
//
// The patient fills the screen; the question panel asks for his six places one after the other (the
// part asked for blinks). The child taps that place on the body: its hurt mark fades in, the part's
// character is said ("d_zi<n>") and 0.8 s later its line ("d1_<n>"), and after 1.5 s the part is
// marked done and the next one blinks. Part 3 (the ears) has two places: "d3" and "d7" are both
// accepted while it is asked for ("d7" shows "h7" and says "d1_7"). A tap anywhere else, also on a
// part found before or asked for later, is a miss ("c1_error<n>"). After six parts the boy, the guide
// and the boy again close the episode and the go button leads to Doctor 2.
//
// Opening: the boy's line (DOCTOR1_BOY1), then the guide (DOCTOR1_MENTOR1 and, if it is still down
// 4 s later, "doctor1_2_1.wav", then it leaves 2.5 s after that); its first leave does not open touch:
// the boy says DOCTOR1_BOY2 and then part 1 blinks and touch opens.
// Members: s1 to s7, a1 to a6 and k7 (sprites), d1 to d7 (any node), h1 to h7 (sprites).
// Depends on: DoctorLayer, StoryLayer, Game.
#pragma once

#include <array>

#include "Classes/DoctorLayer.h"

class Doctor1 : public DoctorLayer {
public:
    struct OrganSlot {
        int index = 0;
        stage::Sprite* s = nullptr;  // the part's picture on the question panel
        stage::Sprite* a = nullptr;  // the done picture
        stage::Node* d = nullptr;    // the tap area on the body
        stage::Sprite* h = nullptr;  // the hurt picture on the body
        bool visited = false;
    };
    static constexpr float kSecondVoiceAfter = 4.0f;
    static constexpr float kLeaveAfterSecondVoice = 2.5f;

    static stage::RefPtr<Doctor1> create();
    Doctor1();
    bool init() override;
    std::string getDescription() const override { return "Doctor1"; }

    // --- the story's steps -----------------------------------------------------------------------
    void initlize() override;
    void playSound2();
    void boySay();
    void remind(int i);
    void isTapBody(stage::Touch* touch);
    void showHurt(int r);
    void playZi(int r);
    void didShowHurt(int r);
    void checkOrgan(int i);
    void gameOver() override;

    // --- for the tools and the tests -------------------------------------------------------------
    int getOrganIndex() const { return organIndex; }
    int getErrors() const { return errorCount; }
    bool isIntroDone() const { return introDone != 0; }
    const OrganSlot& getOrgan(int r) const { return organs.at(static_cast<size_t>(r)); }

protected:
    void mentorSpeak() override;
    bool leaveOpensTouch() const override { return introDone != 0; }
    void mentorDidLeave() override;
    bool isEpisodeFinished() const override { return organIndex > 5; }
    TouchClaim claimTouch(stage::Touch* touch) override;

private:
    std::array<OrganSlot, kRecordCount> organs{};
    int introDone = 0;
    int organIndex = 0;
};
