// DoctorLayer: what the three Doctor episodes share on top of StoryLayer.
//
// The Doctor episodes are laid out in layout files ("Doctor1.ccbi" to "Doctor3.ccbi"): the loading
// scene reads the file through a loader registered under the episode's class name, which makes the
// layer; the reader then hands the file's named nodes to the layer (onAssignMember) and tells it that
// the graph is built (onNodeLoaded). The layer binds its members by name from a table each episode
// fills in its constructor: a sprite member takes only a sprite, an area member any node (only its
// box is used). A node of the wrong kind is refused with an assertion line naming this file and the
// line ("Assert failed: ..."), and its slot stays empty; a name the table lacks is left to others.
// Neither selector resolver knows any name: the files bind no handlers. 0.1 s after the notification
// the episode finishes its build (initlize: the guide, the selector on the layer's parent, which the
// layer has by then).
//
// A member the file lacks (or gave of the wrong kind) never fails: where a touch needs it, the touch
// counts as a miss and the log names the member once ("Doctor1: no member d3 in the layout").
//
// Shared steps: the highlight of the part asked for (the tag-1 child of the part picture's parent,
// tinting white and grey for ever), the done marking (the done picture tints to white and fades in,
// "xushi.wav", a short "hua.plist" burst on it), the character voices "d_zi1" to "d_zi6" and the
// named voices with a number. The Doctor conventions on StoryLayer: the guide from the frame
// "mentor.png" at (940, 530), the guide rectangle tested first, a plain touch lock, the error voice
// "c1_error<errorCount % 5 + 1>" with the episode's own counter, the go button at z-order 10, the
// selector on the parent.
// Not here: each episode's objects, order and voices (Doctor1, Doctor2, Doctor3).
// Depends on: StoryLayer, engine/layout (the reader's callbacks), engine/scene, engine/actions, Game.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "Classes/StoryLayer.h"
#include "engine/layout/NodeGraphCallbacks.h"

class DoctorLayer : public StoryLayer,
                    public stage::MemberVariableAssigner,
                    public stage::SelectorResolver,
                    public stage::NodeLoaderListener {
public:
    static constexpr int kDoctorStory = 2;  // story index of the Doctor story in Game's flags
    static constexpr int kGoButtonZ = 10;
    static constexpr int kPartCount = 6;     // body parts 1 to 6
    static constexpr int kRecordCount = 7;   // the six parts and the second place of part 3
    static constexpr int kSecondEar = 6;     // the record of part 3's second place
    static constexpr int kEarPart = 2;       // the record of part 3
    static constexpr int kHighlightTag = 1;
    static constexpr float kLoadedDelay = 0.1f;
    static constexpr float kHighlightHalf = 0.4f;
    static constexpr stage::Color3B kHighlightGrey{115, 115, 115};
    static constexpr float kDoneSeconds = 0.5f;
    static constexpr float kVoiceAfterZi = 0.8f;  // the line after a character's voice
    static constexpr float kMarkFadeSeconds = 0.5f, kMarkHoldSeconds = 1.0f;
    static constexpr float kGameOverAfter = 0.5f;
    static constexpr const char* kErrorVoiceFormat = "c1_error%d";
    static constexpr const char* kZiVoiceFormat = "d_zi%d";
    static constexpr const char* kDoneSound = "xushi.wav";

    // --- the reader's callbacks ------------------------------------------------------------------
    bool onAssignMember(stage::Ref* target, const std::string& memberName, stage::Node* node) override;
    // The files bind no handlers: both resolvers answer nothing.
    std::function<void(stage::Ref*)> onResolveMenuItemSelector(stage::Ref* target, const std::string& selectorName) override;
    std::function<void(stage::Ref*)> onResolveControlSelector(stage::Ref* target, const std::string& selectorName);
    void onNodeLoaded(stage::Node* node, stage::NodeLoader* loader) override;

    // --- shared steps ----------------------------------------------------------------------------
    // 0.1 s after the graph is built: the episode's last build steps.
    virtual void initlize() = 0;
    // The highlight of the part whose picture is `s` blinks for ever / stops, grey.
    static void remindPart(stage::Sprite* s);
    static void stopRemindPart(stage::Sprite* s);
    // The done picture `a` tints to white and fades in, "xushi.wav", and the "hua.plist" burst on
    // `a` at the centre of `s`'s content.
    void markDone(stage::Sprite* s, stage::Sprite* a);
    // A found or cured place: the character of its part ("d_zi<part + 1>"), 0.8 s later `line` (the
    // episode's playZi); the place's mark `h` fades in (0.5 s) and stays 1 s; then it is transparent
    // again and `then` runs. A missing mark (named "h<record + 1>", logged once) only takes the time.
    void showPlace(int record, stage::Sprite* h, std::function<void()> line, std::function<void()> then);
    // The named sound "<format with n>" through the registry.
    static KdSoundData playNamed(const char* format, int n);
    // Logs once per member that the layout lacks it; false when it is missing.
    bool hasMember(const stage::Node* node, const char* memberName);

    // --- for the tools and the tests -------------------------------------------------------------
    // The names the episode binds, each with whether it takes a sprite (false: any node).
    std::map<std::string, bool> memberKinds() const;
    // The node bound to the member, or null (not bound, refused, or not a member).
    stage::Node* getMember(const std::string& name) const;

protected:
    DoctorLayer(int number, const std::function<void(Settings&)>& adjust = nullptr);
    // The table of members: the name and the slot it fills.
    void bindSprite(const std::string& name, stage::Sprite** slot);
    void bindNode(const std::string& name, stage::Node** slot);
    // Plays `voice` and calls `then` once it is over (the timer under `key`).
    void playThen(KdSoundName voice, std::function<void()> then, const char* key);
    // The listeners, the shut touch, the opening voice then the guide, the guide's animation file.
    void beginOpening(KdSoundName voice);

private:
    static Settings doctorSettings(const std::function<void(Settings&)>& adjust);
    struct Slot {
        stage::Sprite** sprite = nullptr;
        stage::Node** node = nullptr;
    };
    std::map<std::string, Slot> slots_;
    std::set<std::string> reportedMissing_;
};
