// Doctor3: the last Doctor episode, laid out in "Doctor3.ccbi".
//
// Six floating bottles, each to be dragged onto the place on the patient's body where it belongs, in
// any order. A drop whose bottle box meets its place's area (part 3's bottle: either ear) makes the
// bottle fade out, says the part's character ("d_zi<n>") and 0.8 s later its line ("d2_<record + 1>"),
// shows the cure mark there for 1.5 s and marks the part done; any other drop sends the bottle home in
// 0.2 s with an error voice ("c1_error<n>"). A bottle that has cured its part is no longer taken, and
// the episode ends when all six parts are cured (touch shut from then until the reward or the go
// button, so that no touch leaves before the finished story is recorded): the worried face "ren" fades out, the happy face
// "good" fades in, the guide speaks (DOCTOR3_MENTOR2, then "doctor3_2_1.wav" 2.5 s later if it is still
// down), and the story's prop reward (the first time; it saves at once) or the go button follows; a
// touch then returns to the room.
//
// Opening: the guide is made at once; DOCTOR3_BOY1, then the guide (DOCTOR3_MENTOR1). 0.1 s after the
// layout is read the bottles float (each half of the float lasts 1 - k / 10 s, k drawn from 3 to 7)
// and the second ear's record takes part 3's bottle.
// Members: s1 to s7, a1 to a7, m1 to m7, h1 to h7, ren, good (sprites), d1 to d7 (any node).
// Depends on: DoctorLayer, StoryLayer (prop reward, go button), Game, engine/base/Random.
#pragma once

#include <array>

#include "Classes/DoctorLayer.h"

class Doctor3 : public DoctorLayer {
public:
    struct CureSlot {
        int index = 0;
        stage::Sprite* s = nullptr;  // the part's picture on the question panel
        stage::Sprite* a = nullptr;  // the done picture
        stage::Node* d = nullptr;    // the drop area on the body
        stage::Sprite* m = nullptr;  // the medicine bottle
        stage::Sprite* h = nullptr;  // the cure picture on the body
        stage::Vec2 home{0.0f, 0.0f};
        bool visited = false;
    };
    static constexpr float kFloatBy = 10.0f;
    static constexpr float kBackSeconds = 0.2f, kFadeOutSeconds = 0.2f;
    static constexpr float kSecondVoiceAfter = 2.5f, kLeaveAfterSecondVoice = 4.0f;
    static constexpr float kRenFadeSeconds = 1.0f, kGoodWait = 0.5f, kGoodFadeSeconds = 1.0f;

    static stage::RefPtr<Doctor3> create();
    Doctor3();
    bool init() override;
    std::string getDescription() const override { return "Doctor3"; }

    // --- the story's steps -----------------------------------------------------------------------
    void initlize() override;
    void playSound2();
    // The first bottle (1 to 6) under the touch whose part is not cured yet; true when one is taken.
    bool isTapMedicine(stage::Touch* touch);
    void isInRightPlace(int index);
    void showCure(int r);
    void playZi(int r);
    void didShowCure(int r);
    void noRight();
    void checkOrgan(int i);
    // The closing talk: the guide comes down with DOCTOR3_MENTOR2, and its leave ends the episode. A
    // guide the child called during the last cure is let finish first: its leave then brings the
    // closing talk, or, if it already gave it, the end.
    void gameOver() override;

    // --- platform call-backs ---------------------------------------------------------------------
    void touchMoved(stage::Touch* touch, stage::Event* event) override;
    void touchEnded(stage::Touch* touch, stage::Event* event) override;

    // --- for the tools and the tests -------------------------------------------------------------
    int getCured() const { return cured; }
    bool isPartCured(int part) const { return partCured.at(static_cast<size_t>(part)); }
    const CureSlot& getOrgan(int r) const { return organs.at(static_cast<size_t>(r)); }
    stage::Sprite* getRen() const { return renSprite; }
    stage::Sprite* getGood() const { return goodSprite; }
    const CureSlot& getCurrent() const { return current; }

protected:
    void mentorSpeak() override;
    void mentorDidLeave() override;
    // After six cures the guide's leave opens touch only at the end of the closing talk: until the
    // reward, a touch would leave for the room before the finished story is recorded.
    bool leaveOpensTouch() const override { return cured < kPartCount || (closing_ && closingTalk_); }
    bool isEpisodeFinished() const override { return cured > 5; }
    TouchClaim claimTouch(stage::Touch* touch) override;

private:
    // True when the bottle's box meets the record's area, both in world space.
    bool meets(const stage::Sprite* bottle, int r);
    // The closing goes on: the guide comes down with the closing talk, or, when its last talk was
    // that one already, the episode ends.
    void goOnClosing();

    stage::Sprite* renSprite = nullptr;
    stage::Sprite* goodSprite = nullptr;
    CureSlot current{};
    std::array<CureSlot, kRecordCount> organs{};
    std::array<bool, kPartCount> partCured{};
    int cured = 0;
    bool dragging = false;
    bool closingTalk_ = false; // the guide's last talk was the closing one
    bool closing_ = false;     // gameOver has come
};
