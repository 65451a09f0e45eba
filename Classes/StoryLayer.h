// StoryLayer: what every story episode shares — the guide's cycle, the touch lock, the named sprites,
// praise and error voices, reminders, the touch and key dispatch, the go button and the prop reward.
//
// An episode is one full-screen layer. A guide figure (the mentor) in the top right corner comes
// down, speaks the episode's instruction and goes back up; while it talks and while the episode's own
// animations with voices run, touch is locked (`_canTap` clear). Each right action is praised with
// "a_right<progress % 5 + 1>". At the end a pulsing go button leads to the next episode; a story's
// third episode instead lights the story's prop in the room the first time it is finished (the prop
// reward), and shows the go button on later completions.
//
// What differs between the twelve episodes is said by their Settings (set in the constructor; every
// field's zero value is the common case) and by a few hooks they implement (below).
//
// The guide's cycle (Settings::moves for the one episode that moves it differently):
//   tapMentor          touch locked, "s9.wav", reminder removed, MENTOR_APPEAR then mentorWait,
//                      together with a 1.0 s jump (height 50, one hop) to the talking place (940, 470)
//   mentorWait         mentorShown set, MENTOR_WAIT looped, the episode's voice (mentorSpeak), and a
//                      timer that calls mentorDisapear when the voice is over; an episode with a second
//                      voice chains it with scheduleSecondVoice / playSecondVoice
//   mentorDisapear     only while mentorShown: cleared, the voice silenced (KDNULLSOUND), "s10.mp3",
//                      MENTOR_DISAPPER then mentorDidDisapear, with the jump back to (940, 530)
//   mentorDidDisapear  touch unlocked (unless the episode opens it later: leaveOpensTouch), the opening
//                      state (Settings::openingState) moves one on (play begins), guide frame
//                      "mentor.png", then the episode's end test (mentorDidLeave)
// Any touch while the guide talks calls mentorDisapear first; touch is still locked, so that touch
// does nothing else. With touch open, a touch that hits none of the episode's objects but lies in the
// guide rectangle (900, 450, 124 x 126) calls the guide again.
//
// Touch dispatch (touchBegan): cut the guide's talk; ignore while locked; on a finished episode
// "s1.wav" and the next scene (the next episode, the main scene after the third); otherwise the
// episode's objects (claimTouch), then the guide rectangle — or the guide rectangle first
// (Settings::mentorBeforeObjects). claimTouch answers CLAIMED (the episode takes the touch: moved,
// ended and cancelled then reach touchMoved, touchEnded, touchCancelled), NOT_CLAIMED (handled, or
// ignored, without a claim) or PASSED_ON (none of its objects: the guide rectangle decides, and a touch
// outside it is claimed only with Settings::claimsEmptyTouch). Keys: every released key but MENU_KEY
// asks for the main scene at once, whatever the episode is doing.
//
// Failed checks (the game's two log lines, function name and condition text): lockedTouch while
// already locked ("lockedTouch", "!_canTap"), unlockedTouch while already open ("unlockedTouch",
// "_canTap") — the flag is set as asked in both cases, and Settings::quietLock drops these two;
// getSprite of a name not recorded ("getSprite", "1") returns null; isTapSprite of a null sprite
// ("isTapSprite", "1") returns false. The line numbers of these checks are the fixed labels below.
//
// A missing picture or sprite frame never leaves a null sprite: createSprite and the pictures made
// here fall back to an empty sprite (the engine logs the missing name), so the episode keeps playing.
//
// Named sprites: a name goes with its node. The record holds a reference to the sprite, so it can
// never point at a deleted node, and it lasts while the sprite is in this layer's tree (moving it to
// another parent inside the layer keeps the name). Once the sprite has been removed, or has been
// replaced by another node, its name is forgotten: getSprite no longer finds it and addSprite may
// give the name to a new sprite. Careful: name a sprite once it is in the layer (add, then record).
//
// Not here: any episode's objects, states or voices (the episode classes).
// Depends on: engine/scene, engine/actions, engine/input, engine/audio, Game (sound and animation
// registries, progress, scene changes), SelectManager (the episode selector), SceneListeners.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "Classes/Game.h"
#include "Classes/KdSound.h"
#include "Classes/SceneType.h"
#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace stage {
class Event;
class LayerColor;
class Sprite;
class Touch;
}  // namespace stage

// Which story an episode belongs to and where it stands in it.
struct StoryEpisode {
    int story;                    // index of the story in Game's lock, pass and light flags
    SceneType scenes[3];          // the story's three episodes, in order
    int number;                   // this episode, 1 to 3
};

class StoryLayer : public stage::Layer {
public:
    // --- shared constants ------------------------------------------------------------------------
    static constexpr stage::Vec2 kMentorStart{950.0f, 530.0f};    // where initlizeMentor puts the guide
    static constexpr stage::Vec2 kMentorTalking{940.0f, 470.0f};  // where it talks
    static constexpr stage::Vec2 kMentorRest{940.0f, 530.0f};     // where it goes back to
    static constexpr int kMentorZ = 10;
    static constexpr float kMentorJumpSeconds = 1.0f;
    static constexpr float kMentorJumpHeight = 50.0f;
    static constexpr stage::Rect kMentorHitRect{900.0f, 450.0f, 124.0f, 126.0f};
    static constexpr const char* kMentorPicture = "mentor/mentor.png";
    static constexpr const char* kMentorFrame = "mentor.png";
    static constexpr int REMIND_TAG = 1213;
    static constexpr const char* kGoButtonPicture = "button/button_go.png";
    static constexpr stage::Vec2 kScreenCentre{512.0f, 288.0f};
    static constexpr int kDoneFlagCount = 10;
    static constexpr const char* kOpenSound = "s1.wav";     // the touch that leaves a finished episode
    static constexpr const char* kRewardSound = "s7.wav";   // the prop reward comes in
    static constexpr const char* kSparkleFile = "hua.plist";
    static constexpr const char* kRemindFrame = "remind.png";
    static constexpr int kRemindZ = 20;
    static constexpr const char* kErrorVoice = "a_error%d";  // the Mouse and Apple episodes' error voices

    // Line labels of the failed checks (see the file comment).
    static constexpr int kLockedTouchLine = 88;
    static constexpr int kUnlockedTouchLine = 97;
    static constexpr int kGetSpriteLine = 122;
    static constexpr int kIsTapSpriteLine = 131;

    // How the guide moves and sounds. Zero is the cycle above; an episode may jump it by relative
    // amounts with other sounds, and lock touch through lockedTouch() (which reports a lock that was
    // already on) instead of clearing the flag.
    struct MentorMoves {
        const char* appearSound = nullptr;  // null: "s9.wav"
        const char* leaveSound = nullptr;   // null: "s10.mp3"
        bool byRelativeJumps = false;       // jump by appearBy / leaveBy instead of to fixed points
        stage::Vec2 appearBy{0.0f, 0.0f};
        stage::Vec2 leaveBy{0.0f, 0.0f};
        bool lockThroughLockedTouch = false;
    };

    // The go button: where, its resting scale, the scale it pulses to (0.5 s each way) and its z-order.
    // Zero: the screen centre, 1.0 pulsing to 1.4, z-order 15.
    struct GoButton {
        stage::Vec2 at{0.0f, 0.0f};
        float restScale = 0.0f;
        float pulseScale = 0.0f;
        int z = 0;
    };

    // The prop reward of a third episode: the dark layer's place, scale (zero: 1.0) and z-order (zero:
    // 7); whether the reward leaves the touch lock alone instead of locking touch while the prop comes
    // in, and whether it leaves saving to the room instead of storing the progress at once.
    struct PropReward {
        stage::Vec2 shadeAt{0.0f, 0.0f};
        float shadeScale = 0.0f;
        int shadeZ = 0;
        bool leavesTouchAlone = false;
        bool leavesSavingToRoom = false;
    };

    // What an episode does differently from the common case; every zero, false or null field is the
    // common case (the Mouse and Apple conventions).
    struct Settings {
        // --- the guide ---
        // The guide from the sprite frame "mentor.png" at (940, 530) (Chameleon, Doctor) instead of
        // the picture file "mentor/mentor.png" at (950, 530).
        bool mentorFromFrame = false;
        MentorMoves moves{};
        int openingState = 0;              // the state of the opening talk; the first leave moves it one on
        // --- touch ---
        bool mentorBeforeObjects = false;  // the guide rectangle is tested before the episode's objects
        bool claimsEmptyTouch = false;     // a touch on nothing, not even the guide rectangle, is claimed
        bool quietLock = false;            // lockedTouch / unlockedTouch report no failed check
        // --- voices ---
        const char* errorVoice = nullptr;  // the error voice's name, one %d; null: "a_error%d"
        bool ownErrorCount = false;        // numbered by the episode's errorCount, not the program-wide counter
        // --- layout ---
        int backgroundZ = 0;
        bool selectorOnParent = false;     // the episode selector goes on the layer's parent (the scene)
        // --- the end ---
        GoButton go{};
        PropReward reward{};
        // A third episode's didGameOver clears touch before the go button or the reward, and the go
        // button opens it (Chameleon 3, Doctor 3); otherwise touch is left as it was.
        bool endingClearsTouch = false;
    };

    // The answer of claimTouch (see the file comment).
    enum class TouchClaim { CLAIMED, NOT_CLAIMED, PASSED_ON };

    explicit StoryLayer(const StoryEpisode& episode);
    StoryLayer(const StoryEpisode& episode, const Settings& episodeSettings);
    ~StoryLayer() override;  // out of line: the named sprites' references need the whole Sprite

    // --- the guide -------------------------------------------------------------------------------
    // Creates mentorSprite: from "mentor/mentor.png" at (950, 530), or from the frame "mentor.png" at
    // (940, 530) (Settings::mentorFromFrame); z-order 10.
    virtual void initlizeMentor();
    virtual void tapMentor(float dt);
    virtual void mentorWait(float dt);
    virtual void mentorDisapear(float dt);
    virtual void mentorDidDisapear(float dt);
    // From tapMentor until its leave has ended (mentorDidDisapear): the guide's whole cycle, which an
    // ending waits for so that it never runs while the guide talks.
    bool isGuideOut() const { return guideOut_; }

    // --- the touch lock --------------------------------------------------------------------------
    void lockedTouch();
    void unlockedTouch();
    // NOTE: the Mouse episodes' isLocked() answers with the flag itself, i.e. true while touch is
    // OPEN; episodes that mean "locked" override it with the negation.
    virtual bool isLocked() const { return _canTap; }

    // --- named sprites ---------------------------------------------------------------------------
    // A sprite showing the sprite frame; an empty sprite (the engine logs the name) when the frame is
    // not in the loaded sheets.
    stage::RefPtr<stage::Sprite> createSprite(const char* frameName);
    // Records the sprite (which must be in this layer's tree) under the name, unless a sprite still
    // in the layer holds the name already (the first stays).
    void addSprite(stage::Sprite* sprite, const char* name);
    // The sprite recorded under the name, or null (with the failed-check lines) when the name is not
    // recorded or its sprite has left the layer.
    stage::Sprite* getSprite(const char* name);
    // Removes the recorded sprite from the scene and forgets its name.
    void removeSprite(const char* name);
    // True if the point (this layer's space) lies in the sprite's bounding box in its parent's space.
    bool isTapSprite(stage::Node* sprite, stage::Vec2 point);

    // --- state -----------------------------------------------------------------------------------
    int getState() const { return state; }
    void setState(int story) { state = story; }
    bool isState(int story) const { return state == story; }

    // --- voices ----------------------------------------------------------------------------------
    // The praise voice "a_right<progress % 5 + 1>".
    virtual void playV();
    // The error voice (Settings::errorVoice) numbered counter % 5 + 1, then the counter moves on: the
    // program-wide one, or the episode's own errorCount (Settings::ownErrorCount).
    KdSoundData playError();
    static int getErrorCount() { return programErrorCount_; }
    static void resetErrorCount() { programErrorCount_ = 0; }  // tests only

    // --- reminders -------------------------------------------------------------------------------
    // The marker "remind.png" on the sprite's centre, z-order 20, tag REMIND_TAG, pulsing 1.0 <-> 0.6
    // (1.0 s each half); removeRemind takes it off again.
    virtual void addRemind(stage::Sprite* sprite);
    virtual void removeRemind(stage::Sprite* sprite);

    // --- the end ---------------------------------------------------------------------------------
    // The episode's closing steps; the default locks touch and shows the end at once.
    virtual void gameOver();
    // Episodes 1 and 2: the go button, then touch open. Third episodes: the go button when the story
    // was finished before (Game's pass flag), the prop reward otherwise (with endingClearsTouch, touch
    // is cleared first).
    virtual void didGameOver(float dt);
    // The go button (Settings::go); touch is left as it is, or opened with endingClearsTouch.
    virtual void showGo();
    // The prop reward (Settings::reward): the story's prop zooms in over a dark layer with the
    // sparkle, the episode selector is hidden so that nothing stays bright above the dark layer, and
    // the story is recorded if it was not yet (recordFinishedStory).
    virtual void showDaoJu();
    // The prop has come in: touch opens.
    virtual void didEnd();
    // The first completion of the story: its flags are set (lock cleared, light and pass set, Game's
    // newPropFlag set) and, unless the room is to save them, stored at once. A third episode calls it
    // in the frame its goal is met (isEpisodeFinished) and again from the prop reward; only the first
    // call changes anything.
    void recordFinishedStory();

    // --- platform call-backs ---------------------------------------------------------------------
    // The touch dispatch (file comment); an episode overriding it calls this one for the dispatch.
    virtual bool touchBegan(stage::Touch* touch, stage::Event* event);
    // Only for a touch that claimTouch (or claimsEmptyTouch) claimed.
    virtual void touchMoved(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
    virtual void touchEnded(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
    virtual void touchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
    // `key` is the engine's key code number.
    virtual void keyReleased(int key, stage::Event* event);

    // --- for the tools and the tests -------------------------------------------------------------
    const StoryEpisode& getEpisode() const { return episode_; }
    const Settings& getSettings() const { return settings; }
    SceneType getNextScene() const;
    bool canTap() const { return _canTap; }
    bool isMentorShown() const { return mentorShown; }
    int getProgress() const { return progress; }
    int getOwnErrorCount() const { return errorCount; }
    bool isDone(int part) const { return doneFlags.at(static_cast<size_t>(part)); }
    float getElapsed() const { return elapsed; }
    stage::Sprite* getMentor() const { return mentorSprite; }
    stage::Sprite* getGoButton() const { return goButton_; }
    stage::LayerColor* getRewardLayer() const { return rewardLayer_; }
    // The names whose sprites are still in the layer (the others are forgotten on the way).
    std::map<std::string, stage::Sprite*> getNamedSprites();

protected:
    // --- what an episode supplies ----------------------------------------------------------------
    // The guide's voice(s), from mentorWait; it must end by scheduling the guide's leave
    // (scheduleMentorDisapear), directly, through a timer of its own or a second voice.
    virtual void mentorSpeak() = 0;
    // Whether the guide's leave opens touch; false where the episode opens it later itself (Doctor 1's
    // first leave, after the boy's line).
    virtual bool leaveOpensTouch() const { return true; }
    // The end test after the guide has left (mentorDidDisapear's last step).
    virtual void mentorDidLeave() {}
    // The episode's goal is met: a touch leaves for the next scene.
    virtual bool isEpisodeFinished() const = 0;
    // Tests the episode's objects in their order for a touch that passed the guard.
    virtual TouchClaim claimTouch(stage::Touch* touch) = 0;

    // --- building blocks for the episodes' initialisation ----------------------------------------
    // A key listener whose key-released call-back is keyReleased.
    void listenForKeys();
    // A single-touch listener (began, moved, ended, cancelled), scene-graph priority.
    void listenForTouches();
    // The picture file centred on the screen at Settings::backgroundZ.
    void addBackground(const char* pictureFile);
    // Registers the animation files in order.
    void addAnimationFiles(std::initializer_list<const char*> files);
    // The story's episode selector (Game::addSelectButton) over this layer, or on its parent with
    // Settings::selectorOnParent (which needs the layer to have one: call it once on screen).
    void addSelectButton();

    // --- building blocks for the guide's talk ----------------------------------------------------
    // Plays `first` and, when `alsoSecond`, `second` at once (cutting the first); then schedules the
    // guide's leave after the delay of the last voice played.
    void speakInstruction(KdSoundName first, KdSoundName second, bool alsoSecond);
    void scheduleMentorDisapear(float delay);
    void cancelMentorDisapear();
    // The guide's second voice, in two steps. scheduleSecondVoice, from mentorSpeak: cancels a second
    // voice and a leave still pending from a talk that was cut, and calls `step` (the episode's
    // playSound2) `after` seconds later. playSecondVoice, from that step: only while the guide still
    // talks, plays the file as an effect and schedules the leave `leaveAfter` seconds later; a guide
    // sent up meanwhile stays up and hears nothing.
    void scheduleSecondVoice(float after, std::function<void()> step);
    void playSecondVoice(const char* file, float leaveAfter);

    // --- small helpers for the episodes ------------------------------------------------------------
    // An action playing a registry animation `times` times, or null when the animation is missing
    // (the registry has logged it).
    static stage::RefPtr<stage::FiniteTimeAction> animationOf(const stage::RefPtr<stage::Animation>& animation,
                                                             unsigned times = 1);
    // A sequence of the steps that exist (null steps are left out).
    static stage::RefPtr<stage::FiniteTimeAction> sequenceOf(std::initializer_list<stage::RefPtr<stage::FiniteTimeAction>> steps);
    static stage::RefPtr<stage::FiniteTimeAction> callBack(std::function<void()> function);
    // Plays a sound file once as an effect (pitch 1, pan 0, gain 1), or looped.
    static unsigned playEffect(const char* file, bool loop = false);
    // A picture file as a sprite; an empty sprite when the file cannot be loaded (logged).
    static stage::RefPtr<stage::Sprite> pictureSprite(const char* file);

    // --- members ---------------------------------------------------------------------------------
    Settings settings;
    stage::Sprite* mentorSprite = nullptr;  // owned by the layer
    bool _canTap = true;
    bool mentorShown = false;
    int state = 0;
    int progress = 0;
    int errorCount = 0;  // the episode's own error counter (Settings::ownErrorCount)
    std::array<bool, kDoneFlagCount> doneFlags{};
    float elapsed = 0.0f;

private:
    void runMentorJump(bool down);
    stage::Sprite* addGoButtonSprite();
    // True while the sprite is this layer or inside it.
    bool isInLayer(const stage::Node* node) const;
    // The node the episode selector goes on (this layer, or its parent).
    stage::Node* selectorParent();

    StoryEpisode episode_;
    // The named sprites. The references keep every recorded sprite alive, so a record never dangles;
    // a record whose sprite has left the layer is dropped when it is next looked at.
    std::map<std::string, stage::RefPtr<stage::Sprite>> namedSprites;
    stage::Sprite* goButton_ = nullptr;        // owned by the layer
    stage::LayerColor* rewardLayer_ = nullptr; // owned by the layer
    bool firstCompletion_ = false;             // a third episode of a story not finished before
    bool guideOut_ = false;                    // see isGuideOut
    static inline int programErrorCount_ = 0;
};
