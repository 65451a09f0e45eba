// Doctor 1: the places that hurt, asked for one after the other.
#include "Classes/Doctor1.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"

namespace {

// Runs the episode as a chain of voices and delayed callbacks around one counter, organIndex, the
// zero-based number of the part being asked for. The opening voice brings the guide, whose first
// leave leads through the boy's line to boySay, where part 1 blinks and touch opens. A touch goes
// from claimTouch to isTapBody and ends in playError or in showHurt; the latter comes back through
// didShowHurt to checkOrgan, which moves the counter on. At organIndex 6 the same guide methods
// take their closing branches, down to didGameOver.
constexpr const char* kSecondVoice = "doctor1_2_1.wav";
constexpr const char* kBoyKey = "boy";
constexpr const char* kGameOverKey = "gameOver";
constexpr const char* kLineFormat = "d1_%d";

}  // namespace

stage::RefPtr<Doctor1> Doctor1::create() { return stage::createWithInit<Doctor1>(); }

// Hands the address of each record's pointers to the base before the layout is read. Records count
// from 0 and layout names from 1: record 0 takes s1, a1, d1 and h1, record 6 takes s7, k7, d7 and
// h7.
Doctor1::Doctor1() : DoctorLayer(1) {
    for (int r = 0; r < kRecordCount; ++r) {
        OrganSlot& o = organs[static_cast<size_t>(r)];
        o.index = r;
        const int n = r + 1;
        bindSprite(stage::formatString("s%d", n), &o.s);
        // The second ear's done picture is "k7".
        bindSprite(r == kSecondEar ? std::string("k7") : stage::formatString("a%d", n), &o.a);
        bindNode(stage::formatString("d%d", n), &o.d);
        bindSprite(stage::formatString("h%d", n), &o.h);
    }
}

bool Doctor1::init() {
    if (!stage::Layer::init()) return false;
    beginOpening(DOCTOR1_BOY1);
    return true;
}

void Doctor1::initlize() {
    initlizeMentor();
    addSelectButton();
}

// ---------------------------------------------------------------------------------------------------
// The guide
// ---------------------------------------------------------------------------------------------------
void Doctor1::mentorSpeak() {
    // The counter tells the two speeches apart. In the closing one the guide leaves after the
    // voice's length; in the opening one its leave is left to playSound2.
    if (organIndex > 5) {
        scheduleMentorDisapear(Game::getInstance()->playSound(DOCTOR1_MENTOR2).delay);
        return;
    }
    Game::getInstance()->playSound(DOCTOR1_MENTOR1);
    scheduleSecondVoice(kSecondVoiceAfter, [this] { playSound2(); });
}

void Doctor1::playSound2() { playSecondVoice(kSecondVoice, kLeaveAfterSecondVoice); }

void Doctor1::mentorDidLeave() {
    // Set once, so that later leaves skip the boy's opening line. A leave in mid-episode matches
    // neither test and does nothing here.
    if (introDone == 0) {
        introDone = 1;
        playThen(DOCTOR1_BOY2, [this] { boySay(); }, kBoyKey);
        return;
    }
    if (organIndex >= 6) playThen(DOCTOR1_BOY4, [this] { didGameOver(0.0f); }, kBoyKey);
}

void Doctor1::boySay() {
    remind(0);
    _canTap = true;
}

void Doctor1::remind(int i) { remindPart(organs.at(static_cast<size_t>(i)).s); }

// ---------------------------------------------------------------------------------------------------
// Touch
// ---------------------------------------------------------------------------------------------------
StoryLayer::TouchClaim Doctor1::claimTouch(stage::Touch* touch) {
    isTapBody(touch);
    return TouchClaim::NOT_CLAIMED;
}

// True when the touch lies in the area's box, in the space of the area's parent.
static bool touchesArea(const stage::Node* area, stage::Touch* touch) {
    const stage::Node* parent = area->getParent();
    const stage::Vec2 point = parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return area->getBoundingBox().containsPoint(point);
}

void Doctor1::isTapBody(stage::Touch* touch) {
    const OrganSlot& asked = organs.at(static_cast<size_t>(organIndex));
    const std::string name = stage::formatString("d%d", organIndex + 1);
    if (!hasMember(asked.d, name.c_str())) {
        stage::log("Ddddd");
    } else {
        const stage::Rect box = asked.d->getBoundingBox();
        stage::log("%s: %g %g %g %g", name.c_str(), box.origin.x, box.origin.y, box.size.width, box.size.height);
        if (touchesArea(asked.d, touch)) {
            showHurt(organIndex);
            return;
        }
    }
    // Part 3 has a second place, the other ear.
    const OrganSlot& ear = organs[kSecondEar];
    // With organIndex at any other part, a tap on this ear falls through to playError.
    if (organIndex == kEarPart && hasMember(ear.d, "d7") && touchesArea(ear.d, touch)) {
        showHurt(kSecondEar);
        return;
    }
    playError();
}

void Doctor1::showHurt(int r) {
    OrganSlot& o = organs.at(static_cast<size_t>(r));
    o.visited = true;
    // Shut while the mark is shown; a second tap would call checkOrgan twice for one part and skip
    // the next. didShowHurt opens it again.
    _canTap = false;
    showPlace(r, o.h, [this, r] { playZi(r); }, [this, r] { didShowHurt(r); });
}

void Doctor1::playZi(int r) { playNamed(kLineFormat, r + 1); }

void Doctor1::didShowHurt(int r) {
    _canTap = true;
    // The second ear is finished as part 3: r = 6 becomes i = 2, so the blink stops on s3 and a3
    // is the picture marked done.
    checkOrgan(r == kSecondEar ? kEarPart : r);
}

void Doctor1::checkOrgan(int i) {
    const OrganSlot& o = organs.at(static_cast<size_t>(i));
    stopRemindPart(o.s);
    markDone(o.s, o.a);
    // The index passed in equals organIndex here. With i = 2 the counter becomes 3 and remind(3)
    // blinks part 4; with i = 5 it becomes 6 and the closing is scheduled, since there is no
    // further part to blink.
    organIndex += 1;
    if (organIndex > 5) {
        scheduleOnce([this](float) { gameOver(); }, kGameOverAfter, kGameOverKey);
        return;
    }
    _canTap = true;
    remind(i + 1);
}

// ---------------------------------------------------------------------------------------------------
// The end
// ---------------------------------------------------------------------------------------------------
void Doctor1::gameOver() {
    _canTap = false;
    // By now organIndex is 6, so the guide called here gives its closing speech and its leave
    // brings the boy's last line.
    playThen(DOCTOR1_BOY3, [this] { tapMentor(0.0f); }, kBoyKey);
}
