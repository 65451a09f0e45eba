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
// The guide's cycle (see MentorMoves for the one episode that moves it differently):
//   tapMentor          touch locked, "s9.wav", reminder removed, MENTOR_APPEAR then mentorWait,
//                      together with a 1.0 s jump (height 50, one hop) to the talking place (940, 470)
//   mentorWait         mentorShown set, MENTOR_WAIT looped, the episode's voice (mentorSpeak), and a
//                      timer that calls mentorDisapear when the voice is over
//   mentorDisapear     only while mentorShown: cleared, the voice silenced (KDNULLSOUND), "s10.mp3",
//                      MENTOR_DISAPPER then mentorDidDisapear, with the jump back to (940, 530)
//   mentorDidDisapear  touch unlocked, the opening state (0 unless the episode says otherwise) moves
//                      one on (play begins), guide frame "mentor.png", then the episode's end test
//                      (mentorDidLeave)
// Any touch while the guide talks calls mentorDisapear first; touch is still locked, so that touch
// does nothing else. With touch open, a touch that hits none of the episode's objects but lies in the
// guide rectangle (900, 450, 124 x 126) calls the guide again.
//
// Touch dispatch (touchBegan, never claims the touch): cut the guide's talk; ignore while locked; on a
// finished episode "s1.wav" and the next scene (the next episode, the main scene after the third);
// otherwise the episode's objects (tapObjects), then the guide rectangle. Some episodes test the guide
// rectangle first (mentorBeforeObjects). Keys: every released key but MENU_KEY asks for the main
// scene at once, whatever the episode is doing.
//
// Failed checks (the game's two log lines, function name and condition text): lockedTouch while
// already locked ("lockedTouch", "!_canTap"), unlockedTouch while already open ("unlockedTouch",
// "_canTap") — the flag is set as asked in both cases; getSprite of a name not recorded ("getSprite",
// "1") returns null; isTapSprite of a null sprite ("isTapSprite", "1") returns false. The line numbers
// of these checks are the fixed labels below.
//
// A missing picture or sprite frame never leaves a null sprite: createSprite and the pictures made
// here fall back to an empty sprite (the engine logs the missing name), so the episode keeps playing.
// Named sprites are plain pointers into the scene graph (the layer owns the nodes); a recorded sprite
// that leaves the scene must be forgotten with removeSprite, so no name ever points at a dead node.
//
// Not here: any episode's objects, states or voices (the episode classes).
// Depends on: engine/scene, engine/actions, engine/input, engine/audio, Game (sound and animation
// registries, progress, scene changes, the episode selector).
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

    // Line labels of the failed checks (see the file comment).
    static constexpr int kLockedTouchLine = 88;
    static constexpr int kUnlockedTouchLine = 97;
    static constexpr int kGetSpriteLine = 122;
    static constexpr int kIsTapSpriteLine = 131;

    // How the guide moves and sounds. The default is the cycle above; an episode may jump it by
    // relative amounts with other sounds, and lock touch through lockedTouch() (which reports a lock
    // that was already on) instead of clearing the flag.
    struct MentorMoves {
        const char* appearSound = "s9.wav";
        const char* leaveSound = "s10.mp3";
        bool byRelativeJumps = false;                  // jump by appearBy / leaveBy instead of to fixed points
        stage::Vec2 appearBy{0.0f, 0.0f};
        stage::Vec2 leaveBy{0.0f, 0.0f};
        bool lockThroughLockedTouch = false;
    };

    // The go button: where, its resting scale, the scale it pulses to (0.5 s each way) and its z-order.
    struct GoButton {
        stage::Vec2 at = kScreenCentre;
        float restScale = 1.0f;
        float pulseScale = 1.4f;
        int z = 15;
    };

    // The prop reward of a third episode: the dark layer's place, scale and z-order, and whether the
    // reward locks touch while it comes in and stores the progress at once.
    struct PropReward {
        stage::Vec2 shadeAt{0.0f, 0.0f};
        float shadeScale = 1.0f;
        int shadeZ = 7;
        bool locksTouch = true;
        bool savesAtOnce = true;
    };

    explicit StoryLayer(const StoryEpisode& episode);

    // --- the guide -------------------------------------------------------------------------------
    // Creates mentorSprite from "mentor/mentor.png" at (950, 530), z-order 10.
    virtual void initlizeMentor();
    virtual void tapMentor(float dt);
    virtual void mentorWait(float dt);
    virtual void mentorDisapear(float dt);
    virtual void mentorDidDisapear(float dt);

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
    // Records the sprite under the name unless the name is recorded already (the first stays).
    void addSprite(stage::Sprite* sprite, const char* name);
    // The sprite recorded under the name, or null (with the failed-check lines).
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
    // The error voice "a_error<counter % 5 + 1>"; the counter lives as long as the program.
    KdSoundData playError();
    static int getErrorCount() { return errorCount_; }
    static void resetErrorCount() { errorCount_ = 0; }  // tests only

    // --- reminders -------------------------------------------------------------------------------
    // The marker "remind.png" on the sprite's centre, z-order 20, tag REMIND_TAG, pulsing 1.0 <-> 0.6
    // (1.0 s each half); removeRemind takes it off again.
    virtual void addRemind(stage::Sprite* sprite);
    virtual void removeRemind(stage::Sprite* sprite);

    // --- the end ---------------------------------------------------------------------------------
    // The episode's closing steps; the default locks touch and shows the end at once.
    virtual void gameOver();
    // Episodes 1 and 2: the go button, then touch open. Third episodes: the go button when the story
    // was finished before (Game's pass flag), the prop reward otherwise.
    virtual void didGameOver(float dt);
    // The go button (goButton()); touch is left as it is.
    virtual void showGo();
    // The prop reward (propReward()): the story's prop zooms in over a dark layer with the sparkle,
    // and on the first completion the story's flags are set (lock cleared, light and pass set,
    // Game's newPropFlag set) and, where the reward says so, saved at once.
    virtual void showDaoJu();
    // The prop has come in: touch opens.
    virtual void didEnd();

    // --- platform call-backs ---------------------------------------------------------------------
    virtual bool touchBegan(stage::Touch* touch, stage::Event* event);
    virtual void touchMoved(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
    virtual void touchEnded(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
    virtual void touchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
    // `key` is the engine's key code number.
    virtual void keyReleased(int key, stage::Event* event);

    // --- for the tools and the tests -------------------------------------------------------------
    const StoryEpisode& getEpisode() const { return episode_; }
    SceneType getNextScene() const;
    bool canTap() const { return _canTap; }
    bool isMentorShown() const { return mentorShown; }
    int getProgress() const { return progress; }
    bool isDone(int part) const { return doneFlags.at(static_cast<size_t>(part)); }
    float getElapsed() const { return elapsed; }
    stage::Sprite* getMentor() const { return mentorSprite; }
    stage::Sprite* getGoButton() const { return goButton_; }
    stage::LayerColor* getRewardLayer() const { return rewardLayer_; }
    const std::map<std::string, stage::Sprite*>& getNamedSprites() const { return namedSprites; }

protected:
    // --- what an episode supplies ----------------------------------------------------------------
    // The guide's voice(s), from mentorWait; it must end by scheduling the guide's leave
    // (scheduleMentorDisapear), directly or through a timer of its own.
    virtual void mentorSpeak() = 0;
    // The end test after the guide has left (mentorDidDisapear's last step).
    virtual void mentorDidLeave() {}
    // The episode's goal is met: a touch leaves for the next scene.
    virtual bool isEpisodeFinished() const = 0;
    // Tests the episode's objects in their order; true when one was hit.
    virtual bool tapObjects(stage::Touch* touch) = 0;
    virtual GoButton goButton() const { return GoButton{}; }
    virtual PropReward propReward() const { return PropReward{}; }

    // --- building blocks for the episodes' initialisation ----------------------------------------
    // A key listener whose key-released call-back is keyReleased.
    void listenForKeys();
    // A single-touch listener (began, moved, ended, cancelled), scene-graph priority.
    void listenForTouches();
    // The picture file centred on the screen at z-order 0.
    void addBackground(const char* pictureFile);
    // Registers the animation files in order.
    void addAnimationFiles(std::initializer_list<const char*> files);
    // The story's episode selector over this layer (Game::addSelectButton).
    void addSelectButton();

    // --- building blocks for the guide's talk ----------------------------------------------------
    // Plays `first` and, when `alsoSecond`, `second` at once (cutting the first); then schedules the
    // guide's leave after the delay of the last voice played.
    void speakInstruction(KdSoundName first, KdSoundName second, bool alsoSecond);
    void scheduleMentorDisapear(float delay);
    void cancelMentorDisapear();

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
    stage::Sprite* mentorSprite = nullptr;  // owned by the layer
    bool _canTap = true;
    bool mentorShown = false;
    int state = 0;
    int progress = 0;
    std::array<bool, kDoneFlagCount> doneFlags{};
    float elapsed = 0.0f;
    std::map<std::string, stage::Sprite*> namedSprites;  // not owning
    MentorMoves mentorMoves;
    bool mentorBeforeObjects = false;  // the guide rectangle is tested before the episode's objects
    int openingState = 0;              // the state of the opening talk; the first leave moves it one on

private:
    void runMentorJump(bool down);
    stage::Sprite* addGoButtonSprite();

    StoryEpisode episode_;
    stage::Sprite* goButton_ = nullptr;        // owned by the layer
    stage::LayerColor* rewardLayer_ = nullptr; // owned by the layer
    static inline int errorCount_ = 0;
};
