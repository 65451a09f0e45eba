// What the three Doctor episodes share: their settings, the member binding, the highlight and the done
// marking.
#include "Classes/DoctorLayer.h"

#include <utility>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

namespace {

// Gives the episodes a table from layout names to their own pointers, a start delayed until the
// layout is in place, and the steps they share for voices, blinking and marking. An episode's
// constructor fills the table, the layout reader then delivers nodes through onAssignMember, and
// onNodeLoaded schedules initlize, which can rely on the pointers. The shared steps accept null
// sprites, so that a layout lacking a picture doesn't stop the story. The episode's own progress
// is kept in the episode, not here.
constexpr const char* kSourceFile = "Classes/DoctorLayer.cpp";
constexpr const char* kOpeningKey = "opening";
constexpr const char* kLoadedKey = "loaded";
constexpr const char* kPlaceLineKey = "playZi";
constexpr float kSparkleDuration = 2.0f, kSparkleLife = 0.3f, kSparkleLifeVar = 0.12f;
constexpr int kDoneSparkleZ = -1;

}  // namespace

// The adjustment runs last, so an episode can override any shared value, as Doctor 3 does for its
// ending; an empty function is skipped. This is called while the base class is still to be
// constructed, so it must not use the object's members.
StoryLayer::Settings DoctorLayer::doctorSettings(const std::function<void(Settings&)>& adjust) {
    Settings s;
    s.mentorFromFrame = true;
    s.mentorBeforeObjects = true;
    s.quietLock = true;  // the episodes set and clear _canTap plainly
    s.errorVoice = kErrorVoiceFormat;
    s.ownErrorCount = true;
    s.selectorOnParent = true;
    s.go.z = kGoButtonZ;
    if (adjust) adjust(s);
    return s;
}

DoctorLayer::DoctorLayer(int number, const std::function<void(Settings&)>& adjust)
    : StoryLayer({kDoctorStory, {SCENE_DOCTOR1, SCENE_DOCTOR2, SCENE_DOCTOR3}, number}, doctorSettings(adjust)) {}

void DoctorLayer::beginOpening(KdSoundName voice) {
    listenForTouches();
    listenForKeys();
    // The listeners are in place from the start, but the lock stays shut through the opening; a
    // later step of the story opens it.
    _canTap = false;
    playThen(voice, [this] { tapMentor(0.0f); }, kOpeningKey);
    addAnimationFiles({"mentor/mentor_animation.xml"});
}

// Starts the voice and runs the next step after the delay reported for it. The step is called
// unchecked, so it must not be empty.
void DoctorLayer::playThen(KdSoundName voice, std::function<void()> then, const char* key) {
    const float delay = Game::getInstance()->playSound(voice).delay;
    scheduleOnce([then = std::move(then)](float) { then(); }, delay, key);
}

// ---------------------------------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------------------------------
void DoctorLayer::bindSprite(const std::string& name, stage::Sprite** slot) { slots_[name] = Slot{slot, nullptr}; }

// Just one of a slot's two pointers is set, and the methods below tell a sprite from a plain node
// by it. The slot keeps the address of the episode's pointer, so the records must stay where they
// are. Binding a name again replaces the earlier slot.
void DoctorLayer::bindNode(const std::string& name, stage::Node** slot) { slots_[name] = Slot{nullptr, slot}; }

// True marks a name that needs a sprite, false one that takes any node: in Doctor 1, s1 gives true
// and d1 gives false.
std::map<std::string, bool> DoctorLayer::memberKinds() const {
    std::map<std::string, bool> kinds;
    for (const auto& [name, slot] : slots_) kinds[name] = slot.sprite != nullptr;
    return kinds;
}

// Null has two meanings: the name was never bound, or it was bound and has no node.
stage::Node* DoctorLayer::getMember(const std::string& name) const {
    auto found = slots_.find(name);
    if (found == slots_.end()) return nullptr;
    return found->second.sprite ? *found->second.sprite : *found->second.node;
}

// The result tells whether the name belongs to this layer, not whether the node fitted. A known
// name returns true even with a null node or one of the wrong kind; the pointer is then null and
// the mismatch is logged.
bool DoctorLayer::onAssignMember(stage::Ref* target, const std::string& memberName, stage::Node* node) {
    if (target != this) return false;
    auto found = slots_.find(memberName);
    if (found == slots_.end()) return false;
    const Slot& slot = found->second;
    if (slot.node) {
        *slot.node = node;
        if (!node) stage::log("Assert failed: member %s has no node (%s:%d)", memberName.c_str(), kSourceFile, __LINE__);
        return true;
    }
    *slot.sprite = dynamic_cast<stage::Sprite*>(node);
    if (!*slot.sprite) {
        // A plain node where a picture is needed: refused, so nothing later treats it as a sprite.
        stage::log("Assert failed: member %s of %s is not a Sprite (%s:%d)", memberName.c_str(), getDescription().c_str(),
                   kSourceFile, __LINE__);
    }
    return true;
}

std::function<void(stage::Ref*)> DoctorLayer::onResolveMenuItemSelector(stage::Ref* /*target*/,
                                                                        const std::string& /*selectorName*/) {
    // An empty function for every name: the episodes give menu items no handler and take their
    // touches through claimTouch.
    return {};
}

std::function<void(stage::Ref*)> DoctorLayer::onResolveControlSelector(stage::Ref* /*target*/,
                                                                       const std::string& /*selectorName*/) {
    return {};
}

void DoctorLayer::onNodeLoaded(stage::Node* /*node*/, stage::NodeLoader* /*loader*/) {
    // The reader's caller adds the layer to its scene only after the read: the build ends a moment
    // later, when the layer has its parent for the selector.
    scheduleOnce([this](float) { initlize(); }, kLoadedDelay, kLoadedKey);
}

// Tells whether a member is there and logs an absent one. The set's insert succeeds once for each
// name, so a check repeated at every tap adds one log line, not many.
bool DoctorLayer::hasMember(const stage::Node* node, const char* memberName) {
    if (node) return true;
    if (reportedMissing_.insert(memberName).second) {
        stage::log("%s: no member %s in the layout", getDescription().c_str(), memberName);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Shared steps
// ---------------------------------------------------------------------------------------------------
void DoctorLayer::remindPart(stage::Sprite* s) {
    // The blinking light is not the picture itself but a sibling, found by its tag under the same
    // parent. Without a picture, parent or light nothing blinks and the story goes on.
    stage::Node* parent = s ? s->getParent() : nullptr;
    stage::Node* light = parent ? parent->getChildByTag(kHighlightTag) : nullptr;
    if (!light) return;
    // Two endless blinks on one light would fight over its colour, so an earlier one is stopped
    // first. This lets an episode call for the same part again.
    light->stopAllActions();
    light->runAction(stage::RepeatForever::create(stage::Sequence::create(
        stage::TintTo::create(kHighlightHalf, 255, 255, 255), stage::TintTo::create(kHighlightHalf, kHighlightGrey))));
}

void DoctorLayer::stopRemindPart(stage::Sprite* s) {
    stage::Node* parent = s ? s->getParent() : nullptr;
    stage::Node* light = parent ? parent->getChildByTag(kHighlightTag) : nullptr;
    if (!light) return;
    light->stopAllActions();
    // The blink may be stopped at any shade, so the resting grey is set outright.
    light->setColor(kHighlightGrey);
}

void DoctorLayer::markDone(stage::Sprite* s, stage::Sprite* a) {
    // Played before the test, so a part without a done picture is still heard to be finished.
    playEffect(kDoneSound);
    if (!a) return;
    a->runAction(stage::Spawn::create(stage::TintTo::create(kDoneSeconds, 255, 255, 255), stage::FadeIn::create(kDoneSeconds)));
    if (stage::RefPtr<stage::ParticleSystemQuad> sparkle = stage::ParticleSystemQuad::create(kSparkleFile)) {
        sparkle->setDuration(kSparkleDuration);
        sparkle->setLife(kSparkleLife);
        sparkle->setLifeVar(kSparkleLifeVar);
        // The sparkle hangs on the done picture but is centred by the size of the question picture
        // when there is one: 80 by 60 puts it at (40, 30).
        const stage::Size size = s ? s->getContentSize() : a->getContentSize();
        sparkle->setPosition(size.width * 0.5f, size.height * 0.5f);
        a->addChild(sparkle, kDoneSparkleZ);
    }
}

// Starts three things at once: the part's character now, its line after 0.8 s, and the mark, whose
// end after 1.5 s runs the next step. The second ear, record 6, shares the character of part 3 but
// keeps its own mark.
void DoctorLayer::showPlace(int record, stage::Sprite* h, std::function<void()> line, std::function<void()> then) {
    playNamed(kZiVoiceFormat, record == kSecondEar ? kEarPart + 1 : record + 1);
    scheduleOnce([line = std::move(line)](float) { line(); }, kVoiceAfterZi, kPlaceLineKey);
    // The callback holds its own reference, so the sprite still exists when its opacity is
    // cleared. It may also hold null, which is why it is tested there.
    stage::RefPtr<stage::Sprite> mark(h);
    auto done = stage::CallFunc::create([mark, then = std::move(then)] {
        if (mark) mark->setOpacity(0);
        then();
    });
    if (h) {
        h->runAction(stage::Sequence::create(stage::FadeIn::create(kMarkFadeSeconds), stage::DelayTime::create(kMarkHoldSeconds), done));
        return;
    }
    // Without a mark the layer waits for the same total time, so the voices and the next step keep
    // their timing.
    hasMember(h, stage::formatString("h%d", record + 1).c_str());
    runAction(stage::Sequence::create(stage::DelayTime::create(kMarkFadeSeconds + kMarkHoldSeconds), done));
}

// The format must take exactly one integer: "d1_%d" with 7 names the sound "d1_7". The returned
// data carries the delay that Doctor 2 waits for after its last praise.
KdSoundData DoctorLayer::playNamed(const char* format, int n) {
    return Game::getInstance()->playSound(stage::formatString(format, n).c_str());
}
