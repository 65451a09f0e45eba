// The audio interface's process-wide instance, the silent backend and the recording backend that game
// tests use to assert what was heard.
#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"

#include <functional>
#include <string>
#include <vector>

using namespace stage;
using Kind = AudioCall::Kind;
using Names = std::vector<std::string>;

namespace {

// Drives the silent and recording backends through the AudioEngine interface and checks what
// callers and game tests can read back. The helpers here build expected AudioCall values, which
// are compared whole with the recorder's list. The recorder is checked on two separate things: the
// list of calls it was given, and its picture of what would be heard now, which outlives emptying
// that list. The AudioInstanceTest fixture covers installing a backend process-wide; the other
// tests each use local engine objects and share no state.
AudioCall call(Kind kind) {
    AudioCall c;
    c.kind = kind;
    return c;
}

// The defaults are the values the recorder should store when the game passes just a name, so
// playEffect("s1.wav") must be recorded with loop false, pitch 1, pan 0 and gain 1.
AudioCall playEffectCall(const std::string& name, unsigned id, bool loop = false, float pitch = 1.0f,
                         float pan = 0.0f, float gain = 1.0f) {
    AudioCall c = call(Kind::PlayEffect);
    c.name = name;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    c.id = id;
    return c;
}

class AudioInstanceTest : public ::testing::Test {
protected:
    // The instance is process-wide, so it is reset even after a failed assertion; otherwise a
    // backend installed by one test would still answer in the next.
    void TearDown() override { AudioEngine::setInstance(nullptr); }
};

}  // namespace

TEST_F(AudioInstanceTest, IsSilentUntilABackendIsInstalledAndAfterItIsRemoved) {
    // dynamic_cast on a pointer yields null for any other type, so this checks which backend
    // answers, not merely that one exists.
    EXPECT_NE(dynamic_cast<NullAudioEngine*>(AudioEngine::getInstance()), nullptr);

    // The returned pointer gives access to the recorder's own queries, which the interface lacks.
    // It is not used again once setInstance(nullptr) has run below.
    RecordingAudioEngine* recording = RecordingAudioEngine::install();
    EXPECT_EQ(AudioEngine::getInstance(), recording);
    AudioEngine::getInstance()->playEffect("s1.wav");
    EXPECT_EQ(recording->effectNamesPlayed(), Names{"s1.wav"});

    AudioEngine::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<NullAudioEngine*>(AudioEngine::getInstance()), nullptr);
}

// A caller that stores effect ids needs no special case for silence: it gets distinct, rising ids
// that differ from NO_EFFECT, even for a file that does not exist, while the playing queries
// answer false.
TEST(NullAudioEngine, HandsOutIncreasingIdsAndNeverPlays) {
    NullAudioEngine audio;
    audio.playBackgroundMusic("youxi.wav");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    unsigned first = audio.playEffect("a.wav");
    unsigned second = audio.playEffect("missing.wav", true);
    EXPECT_NE(first, AudioEngine::NO_EFFECT);
    EXPECT_GT(second, first);
    EXPECT_FALSE(audio.isEffectPlaying(first));
}

TEST(RecordingAudioEngine, RecordsEveryCallInOrderWithItsArgumentsAsGiven) {
    RecordingAudioEngine recording;
    AudioEngine& audio = recording;  // the game calls through the interface

    audio.playBackgroundMusic("youxi.wav");
    audio.preloadEffect("mouse/m1.mp3");
    unsigned tap = audio.playEffect("s1.wav");
    unsigned water = audio.playEffect("liushui.wav", true, 1.5f, -0.25f, 0.5f);
    audio.stopEffect(tap);
    audio.setEffectsVolume(0.3f);
    audio.setBackgroundMusicVolume(1.7f);  // recorded as given, not clamped
    audio.pauseAllEffects();
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    audio.unloadEffect("mouse/m1.mp3");
    audio.stopBackgroundMusic(true);
    audio.playBackgroundMusic("zhu.wav", false);

    AudioCall music = call(Kind::PlayMusic);
    music.name = "youxi.wav";
    // Music started without a loop argument is expected to loop, so the flag has to be set here by
    // hand.
    music.loop = true;
    AudioCall preload = call(Kind::PreloadEffect);
    preload.name = "mouse/m1.mp3";
    AudioCall stopTap = call(Kind::StopEffect);
    // The id is the one handed out at run time, so the test does not depend on where numbering
    // starts.
    stopTap.id = tap;
    AudioCall effectsVolume = call(Kind::SetEffectsVolume);
    effectsVolume.volume = 0.3f;
    AudioCall musicVolume = call(Kind::SetMusicVolume);
    musicVolume.volume = 1.7f;
    AudioCall unload = call(Kind::UnloadEffect);
    unload.name = "mouse/m1.mp3";
    AudioCall stopMusic = call(Kind::StopMusic);
    stopMusic.releaseData = true;
    // loop stays at AudioCall's default here, which therefore has to equal the explicit false
    // passed with zhu.wav.
    AudioCall onceMusic = call(Kind::PlayMusic);
    onceMusic.name = "zhu.wav";

    std::vector<AudioCall> expected = {
        music,
        preload,
        playEffectCall("s1.wav", tap),
        playEffectCall("liushui.wav", water, true, 1.5f, -0.25f, 0.5f),
        stopTap,
        effectsVolume,
        musicVolume,
        call(Kind::PauseAllEffects),
        call(Kind::PauseMusic),
        call(Kind::ResumeMusic),
        call(Kind::ResumeAllEffects),
        call(Kind::StopAllEffects),
        unload,
        stopMusic,
        onceMusic,
    };
    EXPECT_EQ(recording.calls(), expected);
    // Filtering by kind keeps the order of the calls: the looping track first, then the one played
    // once.
    EXPECT_EQ(recording.callsOf(Kind::PlayMusic), (std::vector<AudioCall>{music, onceMusic}));
    EXPECT_EQ(recording.effectNamesPlayed(), (Names{"s1.wav", "liushui.wav"}));
    EXPECT_EQ(recording.musicNamesPlayed(), (Names{"youxi.wav", "zhu.wav"}));
    EXPECT_EQ(recording.lastMusic(), "zhu.wav");
    EXPECT_FALSE(recording.isMusicLooping());
}

// Runs each list of steps on a fresh recorder, so no case inherits state. Paused music counts as
// not playing. In play, pause, stop, resume, the stop must also clear the pause, or the resume
// would bring the track back.
TEST(RecordingAudioEngine, MusicFollowsPlayPauseResumeStop) {
    using Step = std::function<void(AudioEngine&)>;
    const Step play = [](AudioEngine& a) { a.playBackgroundMusic("youxi.wav"); };
    const Step pause = [](AudioEngine& a) { a.pauseBackgroundMusic(); };
    const Step resume = [](AudioEngine& a) { a.resumeBackgroundMusic(); };
    const Step stop = [](AudioEngine& a) { a.stopBackgroundMusic(); };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool playing;
        bool paused;
    } cases[] = {
        {"nothing yet", {}, false, false},
        {"played", {play}, true, false},
        {"paused", {play, pause}, false, true},
        {"resumed", {play, pause, resume}, true, false},
        {"stopped", {play, stop}, false, false},
        {"resume never restarts stopped music", {play, stop, resume}, false, false},
        {"stopped while paused", {play, pause, stop, resume}, false, false},
        {"pause with nothing playing", {pause, resume}, false, false},
        {"a new track while paused plays", {play, pause, play}, true, false},
    };
    for (const Case& c : cases) {
        RecordingAudioEngine recording;
        for (const Step& step : c.steps) step(recording);
        // The interface's query and the recorder's own must agree after the last step.
        EXPECT_EQ(recording.isBackgroundMusicPlaying(), c.playing) << c.what;
        EXPECT_EQ(recording.isMusicPlaying(), c.playing) << c.what;
        EXPECT_EQ(recording.isMusicPaused(), c.paused) << c.what;
    }
}

// The recorder knows no sound lengths, so even an effect that does not loop stays live until it is
// stopped. Playing a.wav twice gives two ids that are stopped independently.
TEST(RecordingAudioEngine, EffectsLiveUntilStoppedAndStaleIdsDoNothing) {
    RecordingAudioEngine recording;
    AudioEngine& audio = recording;
    unsigned a = audio.playEffect("a.wav");
    unsigned b = audio.playEffect("b.wav", true);
    unsigned c = audio.playEffect("a.wav");
    EXPECT_NE(a, AudioEngine::NO_EFFECT);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(recording.liveEffectIds(), (std::vector<unsigned>{a, b, c}));

    audio.stopEffect(b);
    audio.stopEffect(b);                 // stale now
    audio.stopEffect(AudioEngine::NO_EFFECT);
    EXPECT_FALSE(audio.isEffectPlaying(b));
    // A stale id has an empty name rather than the name it once had.
    EXPECT_EQ(recording.effectName(b), "");
    EXPECT_EQ(recording.liveEffectIds(), (std::vector<unsigned>{a, c}));
    EXPECT_EQ(recording.effectName(c), "a.wav");

    audio.stopAllEffects();
    EXPECT_TRUE(recording.liveEffectIds().empty());
    EXPECT_GT(audio.playEffect("a.wav"), c) << "ids are not reused after stopAllEffects";
}

// Pausing acts on the effects live at that moment and is not a mode that holds back later plays.
// The resume then has to wake the first effect without disturbing the second.
TEST(RecordingAudioEngine, PauseHoldsTheEffectsPlayingNowButNotLaterOnes) {
    RecordingAudioEngine recording;
    AudioEngine& audio = recording;
    unsigned before = audio.playEffect("a.wav", true);
    audio.pauseAllEffects();
    unsigned during = audio.playEffect("b.wav");
    EXPECT_TRUE(recording.isEffectPaused(before));
    EXPECT_FALSE(audio.isEffectPlaying(before));
    EXPECT_TRUE(audio.isEffectPlaying(during));

    audio.resumeAllEffects();
    EXPECT_TRUE(audio.isEffectPlaying(before));
    EXPECT_TRUE(audio.isEffectPlaying(during));
}

// Unloading works by name, so both plays of a.wav end, looped or not, while b.wav keeps its effect
// and its preloaded state.
TEST(RecordingAudioEngine, UnloadingASoundStopsOnlyItsEffects) {
    RecordingAudioEngine recording;
    AudioEngine& audio = recording;
    audio.preloadEffect("a.wav");
    audio.preloadEffect("b.wav");
    unsigned a1 = audio.playEffect("a.wav");
    unsigned b1 = audio.playEffect("b.wav");
    unsigned a2 = audio.playEffect("a.wav", true);

    audio.unloadEffect("a.wav");
    EXPECT_FALSE(recording.isPreloaded("a.wav"));
    EXPECT_TRUE(recording.isPreloaded("b.wav"));
    EXPECT_FALSE(audio.isEffectPlaying(a1));
    EXPECT_FALSE(audio.isEffectPlaying(a2));
    EXPECT_TRUE(audio.isEffectPlaying(b1));
}

TEST(RecordingAudioEngine, ClearForgetsTheCallsButKeepsWhatIsPlaying) {
    RecordingAudioEngine recording;
    AudioEngine& audio = recording;
    audio.playBackgroundMusic("youxi.wav");
    unsigned id = audio.playEffect("s5.wav", true);
    recording.clear();

    EXPECT_TRUE(recording.calls().empty());
    EXPECT_TRUE(recording.effectNamesPlayed().empty());
    EXPECT_TRUE(recording.isMusicPlaying());
    // lastMusic must come from the playing state and not from a search of the call list, which is
    // empty by now.
    EXPECT_EQ(recording.lastMusic(), "youxi.wav");
    EXPECT_TRUE(audio.isEffectPlaying(id));
}

// Taking the calls lets a test assert one step at a time: the second batch holds just the stop
// made since the first, with nothing from before it.
TEST(RecordingAudioEngine, TakingTheCallsEmptiesTheListButKeepsWhatIsHeard) {
    RecordingAudioEngine recording;
    AudioEngine& audio = recording;
    audio.playBackgroundMusic("youxi.wav");
    unsigned voice = audio.playEffect("w1.mp3");
    std::vector<AudioCall> first = recording.takeCalls();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].name, "w1.mp3");
    EXPECT_TRUE(recording.calls().empty());
    EXPECT_TRUE(recording.isMusicPlaying());
    // The voice is still live after its play call was taken, so its name can be looked up by id.
    EXPECT_EQ(recording.effectName(voice), "w1.mp3");

    audio.stopEffect(voice);
    std::vector<AudioCall> second = recording.takeCalls();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, Kind::StopEffect);
    EXPECT_EQ(second[0].id, voice);
    EXPECT_TRUE(recording.liveEffectIds().empty());
    EXPECT_TRUE(recording.takeCalls().empty());
}
