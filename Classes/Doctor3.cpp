// Doctor 3: the bottles dragged onto the body, in any order, and the prop reward.
#include "Classes/Doctor3.h"

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"

namespace {

// Lets the parts be cured in any order, so progress is a set and a count instead of a current
// part: partCured bars a used bottle from the moment of its drop, and cured counts the parts whose
// mark has been shown. A touch makes isTapMedicine copy the bottle's record into current,
// touchMoved carries the bottle, and touchEnded has isInRightPlace choose showCure or noRight. The
// sixth checkOrgan changes the faces and calls gameOver, and the guide's leave then ends the
// episode. initlize has to run before the first drag, as it stores the home positions.
constexpr const char* kSecondVoice = "doctor3_2_1.wav";
constexpr const char* kLineFormat = "d2_%d";
constexpr int kFloatDrawLow = 3, kFloatDrawHigh = 7;

// Gives a node's box in world space, so that boxes under different parents can be compared. Two
// opposite corners are converted, then ordered, because a mirrored parent swaps them: corners
// (300, 50) and (200, 120) give origin (200, 50) and size 100 by 70.
stage::Rect worldBox(const stage::Node* node) {
    const stage::Rect box = node->getBoundingBox();
    const stage::Node* parent = node->getParent();
    if (!parent) return box;
    const stage::Vec2 a = parent->convertToWorldSpace(box.origin);
    const stage::Vec2 b = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
    return stage::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}  // namespace

stage::RefPtr<Doctor3> Doctor3::create() { return stage::createWithInit<Doctor3>(); }

// The ending clears touch before the go button (which opens it) or the prop reward (which leaves the
// lock alone: didEnd opens it once the prop has come in). The reward stores the progress at once, so
// a child who closes the game before the room has saved keeps the finished story.
Doctor3::Doctor3()
    : DoctorLayer(3, [](Settings& s) {
          s.endingClearsTouch = true;
          s.reward.leavesTouchAlone = true;
      }) {
    for (int r = 0; r < kRecordCount; ++r) {
        CureSlot& o = organs[static_cast<size_t>(r)];
        o.index = r;
        const int n = r + 1;
        bindSprite(stage::formatString("s%d", n), &o.s);
        bindSprite(stage::formatString("a%d", n), &o.a);
        // Bound as a plain node, since a drop area needs just a box and no picture.
        bindNode(stage::formatString("d%d", n), &o.d);
        bindSprite(stage::formatString("m%d", n), &o.m);
        bindSprite(stage::formatString("h%d", n), &o.h);
    }
    bindSprite("ren", &renSprite);
    bindSprite("good", &goodSprite);
}

bool Doctor3::init() {
    if (!stage::Layer::init()) return false;
    initlizeMentor();
    beginOpening(DOCTOR3_BOY1);
    return true;
}

void Doctor3::initlize() {
    for (int r = 0; r < kPartCount; ++r) {
        CureSlot& o = organs[static_cast<size_t>(r)];
        if (!o.m) continue;
        // Each bottle draws its own pace, so they don't float in step: a draw of 3 gives 0.7 s for
        // each half, a draw of 7 gives 0.3 s.
        const float half = 1.0f - static_cast<float>(stage::Random::getInstance().nextInt(kFloatDrawLow, kFloatDrawHigh)) / 10.0f;
        o.m->runAction(stage::RepeatForever::create(
            stage::Sequence::create(stage::MoveBy::create(half, {0.0f, kFloatBy}), stage::MoveBy::create(half, {0.0f, -kFloatBy}))));
        o.home = o.m->getPosition();
    }
    // Part 3's bottle serves both of its places.
    CureSlot& ear = organs[kSecondEar];
    // Has to follow the loop, which fills in the home copied here. From now on records 2 and 6
    // point to the same sprite.
    ear.m = organs[kEarPart].m;
    ear.home = organs[kEarPart].home;
    addSelectButton();
}

// ---------------------------------------------------------------------------------------------------
// The guide
// ---------------------------------------------------------------------------------------------------
void Doctor3::mentorSpeak() {
    closingTalk_ = cured > 5;
    if (closingTalk_) {
        Game::getInstance()->playSound(DOCTOR3_MENTOR2);
        scheduleSecondVoice(kSecondVoiceAfter, [this] { playSound2(); });
        return;
    }
    scheduleMentorDisapear(Game::getInstance()->playSound(DOCTOR3_MENTOR1).delay);
}

void Doctor3::playSound2() { playSecondVoice(kSecondVoice, kLeaveAfterSecondVoice); }

void Doctor3::mentorDidLeave() {
    if (!closing_) return;  // a guide called during the last cure: the closing comes with gameOver
    goOnClosing();
}

void Doctor3::goOnClosing() {
    if (closingTalk_) {
        didGameOver(0.0f);  // the child heard the closing talk already
    } else {
        tapMentor(0.0f);
    }
}

// ---------------------------------------------------------------------------------------------------
// Drag and drop
// ---------------------------------------------------------------------------------------------------
StoryLayer::TouchClaim Doctor3::claimTouch(stage::Touch* touch) {
    // A touch that takes no bottle is passed on without an error voice; in this episode a miss is
    // a wrong drop, not a wrong tap.
    return isTapMedicine(touch) ? TouchClaim::CLAIMED : TouchClaim::PASSED_ON;
}

bool Doctor3::isTapMedicine(stage::Touch* touch) {
    for (int r = 0; r < kPartCount; ++r) {
        const CureSlot& o = organs[static_cast<size_t>(r)];
        // A cured bottle has faded out but still has its box, so without this test it could be
        // picked up unseen. Where two free bottles overlap, the lower record wins.
        if (!o.m || partCured[static_cast<size_t>(r)]) continue;
        const stage::Node* parent = o.m->getParent();
        const stage::Vec2 point = parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
        if (!o.m->getBoundingBox().containsPoint(point)) continue;
        // A copy of the record, whose pointers still lead to the same sprites. Its index and home
        // serve the drop when the touch ends.
        current = o;
        dragging = true;
        return true;
    }
    return false;
}

void Doctor3::touchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    if (!dragging || !current.m) return;
    const stage::Node* parent = current.m->getParent();
    current.m->setPosition(parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation());
}

void Doctor3::touchEnded(stage::Touch* /*touch*/, stage::Event* /*event*/) {
    if (!dragging) return;
    // Cleared before the drop is judged, so one drag is judged once.
    dragging = false;
    isInRightPlace(current.index);
}

// Any overlap of the two boxes is enough; the bottle need not lie inside the area. An area absent
// from the layout counts as not met, and hasMember logs it.
bool Doctor3::meets(const stage::Sprite* bottle, int r) {
    const CureSlot& o = organs.at(static_cast<size_t>(r));
    if (!hasMember(o.d, stage::formatString("d%d", r + 1).c_str())) return false;
    return worldBox(bottle).intersectsRect(worldBox(o.d));
}

void Doctor3::isInRightPlace(int index) {
    if (!current.m) return;
    // Drags carry an index from 0 to 5, so the second ear is reached through part 3's bottle
    // alone: index 2 tries d3 first and then d7. A bottle over both ears cures the first.
    if (meets(current.m, index)) {
        showCure(index);
    } else if (index == kEarPart && meets(organs[kSecondEar].m ? organs[kSecondEar].m : current.m, kSecondEar)) {
        showCure(kSecondEar);
    } else {
        noRight();
    }
}

void Doctor3::noRight() {
    playError();
    // The home comes from the record copied at the start of the drag. The bottle is not null here,
    // as isInRightPlace returns early without one.
    current.m->runAction(stage::MoveTo::create(kBackSeconds, current.home));
}

void Doctor3::showCure(int r) {
    // partCured has six entries, so record 6 must be turned into part 2 before it is used as an
    // index. The flag is set at the drop, while cured rises only when the mark has been shown.
    const int part = r == kSecondEar ? kEarPart : r;
    partCured[static_cast<size_t>(part)] = true;  // its bottle is not taken again
    CureSlot& o = organs.at(static_cast<size_t>(r));
    if (o.m) o.m->runAction(stage::FadeOut::create(kFadeOutSeconds));
    // Passes the record, not the part, so the second ear shows its own mark h7 and says its own
    // line d2_7.
    showPlace(r, o.h, [this, r] { playZi(r); }, [this, r] { didShowCure(r); });
}

void Doctor3::playZi(int r) { playNamed(kLineFormat, r + 1); }

void Doctor3::didShowCure(int r) {
    _canTap = true;
    checkOrgan(r == kSecondEar ? kEarPart : r);
}

void Doctor3::checkOrgan(int i) {
    const CureSlot& o = organs.at(static_cast<size_t>(i));
    if (o.s) {
        o.s->stopAllActions();
        o.s->setScale(1.0f);
    }
    markDone(o.s, o.a);
    // Each part gets here once, since partCured keeps its bottle from being taken again. The count
    // alone can therefore tell the end, whatever the order of the cures.
    cured += 1;
    if (cured < kPartCount) {
        _canTap = true;
        return;
    }
    // Touch stays shut from here to the end: a touch while the faces change would leave for the room
    // before the reward, and the finished story would never be recorded.
    _canTap = false;
    if (renSprite) renSprite->runAction(stage::FadeOut::create(kRenFadeSeconds));
    auto over = stage::CallFunc::create([this] { gameOver(); });
    if (goodSprite) {
        // Waits 0.5 s, fades in for 1 s and waits 0.5 s, so gameOver comes 2 s after the last part
        // is done. The worried face is gone after the first second.
        goodSprite->runAction(stage::Sequence::create(stage::DelayTime::create(kGoodWait), stage::FadeIn::create(kGoodFadeSeconds),
                                                      stage::DelayTime::create(kGoodWait), over));
    } else {
        // Without the happy face the layer itself waits the same 2 s, so the ending still comes.
        runAction(stage::Sequence::create(stage::DelayTime::create(kGoodWait + kGoodFadeSeconds + kGoodWait), over));
    }
}

// ---------------------------------------------------------------------------------------------------
// The end
// ---------------------------------------------------------------------------------------------------
void Doctor3::gameOver() {
    _canTap = false;
    closing_ = true;
    if (isGuideOut()) return;  // its leave goes on with the closing (mentorDidLeave)
    goOnClosing();
}
