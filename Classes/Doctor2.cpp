// Doctor 2: the right bottle for each place, onto the tray.
#include "Classes/Doctor2.h"

#include "engine/actions/Actions.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"

namespace {

// Runs the episode around organIndex, the zero-based part whose bottle is asked for. One tap on
// the right bottle starts two chains side by side: the flight, which ends in moveEnd and
// checkOrgan and moves the counter on, and a timer for the praise in playZi, which reads that
// counter. The flight has to land first for the praise to see the new value. After the sixth
// bottle it is playZi, not checkOrgan, that leads to gameOver.
constexpr const char* kBottleSound = "dianyao.wav";
constexpr const char* kPraiseFormat = "d1_right%d";
constexpr const char* kPlayZiKey = "playZi";
constexpr const char* kBoyKey = "boy";
constexpr const char* kGameOverKey = "gameOver";

}  // namespace

stage::RefPtr<Doctor2> Doctor2::create() { return stage::createWithInit<Doctor2>(); }

Doctor2::Doctor2() : DoctorLayer(2) {
    // The seventh record gets its index but no bindings. It keeps organs.at(organIndex) in range
    // when the counter reaches 6, and its null bottle can't be hit.
    for (int r = 0; r < kRecordCount; ++r) organs[static_cast<size_t>(r)].index = r;
    for (int r = 0; r < kPartCount; ++r) {
        MedicineSlot& o = organs[static_cast<size_t>(r)];
        const int n = r + 1;
        bindSprite(stage::formatString("s%d", n), &o.s);
        bindSprite(stage::formatString("a%d", n), &o.a);
        bindSprite(stage::formatString("m%d", n), &o.m);
    }
}

bool Doctor2::init() {
    if (!stage::Layer::init()) return false;
    beginOpening(DOCTOR2_BOY1);
    return true;
}

void Doctor2::initlize() {
    initlizeMentor();
    for (int r = 0; r < kPartCount; ++r) {
        stage::Sprite* m = organs[static_cast<size_t>(r)].m;
        if (!m) continue;
        // The two moves cancel out, up 10 and down 10 in one second, so the bottle doesn't drift
        // however long it waits.
        m->runAction(stage::RepeatForever::create(stage::Sequence::create(stage::MoveBy::create(kFloatHalf, {0.0f, kFloatBy}),
                                                                          stage::MoveBy::create(kFloatHalf, {0.0f, -kFloatBy}))));
    }
    addSelectButton();
}

// ---------------------------------------------------------------------------------------------------
// The guide
// ---------------------------------------------------------------------------------------------------
void Doctor2::mentorSpeak() { scheduleMentorDisapear(Game::getInstance()->playSound(DOCTOR2_MENTOR1).delay); }

void Doctor2::mentorDidLeave() {
    // Once part 1 is done, a leaving guide must not start its blink again. Repeating it before
    // that is harmless, since remindPart stops the old blink first.
    if (organIndex == 0) remind(0);
}

void Doctor2::remind(int i) { remindPart(organs.at(static_cast<size_t>(i)).s); }

// ---------------------------------------------------------------------------------------------------
// Touch
// ---------------------------------------------------------------------------------------------------
StoryLayer::TouchClaim Doctor2::claimTouch(stage::Touch* touch) {
    isTapMedicine(touch);
    return TouchClaim::NOT_CLAIMED;
}

void Doctor2::isTapMedicine(stage::Touch* touch) {
    // Just the asked bottle is tested: with organIndex 2 that is m3, and a touch on another bottle
    // ends in playError.
    stage::Sprite* m = organs.at(static_cast<size_t>(organIndex)).m;
    if (hasMember(m, stage::formatString("m%d", organIndex + 1).c_str())) {
        const stage::Node* parent = m->getParent();
        const stage::Vec2 point = parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
        if (m->getBoundingBox().containsPoint(point)) {
            tapMedicine(organIndex);
            return;
        }
    }
    playError();
}

// Needs a bottle that exists, because m is used unchecked; isTapMedicine has tested it before
// calling.
void Doctor2::tapMedicine(int n) {
    stage::Sprite* m = organs.at(static_cast<size_t>(n)).m;
    _canTap = false;
    // Ends the endless float, which would otherwise keep moving the bottle during the flight and
    // on the tray.
    m->stopAllActions();
    // The voice first: the registry stops every effect before a voice, which would silence the sound
    // of the bottle in the frame it starts.
    playNamed(kZiVoiceFormat, n + 1);
    playEffect(kBottleSound);
    // This wait of 0.8 s must stay longer than the flight of 0.3 s. If the sixth praise came
    // first, it would read organIndex 5 and gameOver would not be scheduled.
    scheduleOnce([this](float) { playZi(); }, kVoiceAfterZi, kPlayZiKey);
    const stage::Node* parent = m->getParent();
    const stage::Vec2 place = kTray.at(static_cast<size_t>(n));
    // The tray places are in layer space, but MoveTo works in the space of the bottle's parent.
    // The place goes through world space unless the bottle hangs directly on the layer or has no
    // parent.
    const stage::Vec2 to = parent && parent != this ? parent->convertToNodeSpace(convertToWorldSpace(place)) : place;
    m->runAction(stage::Sequence::create(
        stage::Spawn::create(stage::MoveTo::create(kFlySeconds, to), stage::ScaleTo::create(kFlySeconds, kTrayScale)),
        stage::CallFunc::create([this, n] { moveEnd(n); })));
}

void Doctor2::playZi() {
    // organIndex has already moved on: after bottle 1 it is 1 and gives praise 2, after bottle 5
    // it is 5 and gives 5 % 5 + 1 = 1.
    const KdSoundData praise = playNamed(kPraiseFormat, organIndex % 5 + 1);
    // The sixth praise is heard whole before the boy's closing line.
    if (organIndex > 5) scheduleOnce([this](float) { gameOver(); }, praise.delay, kGameOverKey);
}

void Doctor2::moveEnd(int n) {
    _canTap = true;
    if (organIndex < 6) checkOrgan(n);
}

void Doctor2::checkOrgan(int i) {
    const MedicineSlot& o = organs.at(static_cast<size_t>(i));
    // With i = 3 the blink of part 4 stops, the counter becomes 4 and remind(4) blinks part 5.
    stopRemindPart(o.s);
    markDone(o.s, o.a);
    organIndex += 1;
    // After the sixth part the praise, still to come, leads to gameOver.
    if (organIndex > 5) return;
    _canTap = true;
    remind(i + 1);
}

// ---------------------------------------------------------------------------------------------------
// The end
// ---------------------------------------------------------------------------------------------------
void Doctor2::gameOver() {
    // Shut before the boy speaks, since moveEnd left touch open after the sixth bottle.
    _canTap = false;
    playThen(DOCTOR2_BOY2, [this] { didGameOver(0.0f); }, kBoyKey);
}
