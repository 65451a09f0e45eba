// The sound registry: sound.xml in, named plays out through the recording audio engine.
#include "Classes/KdSound.h"

#include <gmock/gmock.h>

#include "tests/game/GameTestSupport.h"

using ::testing::ElementsAre;
using stage::AudioCall;

namespace {

// No two delays are alike, so a returned delay identifies the entry it came from. The second
// MOUSE_ZI1 uses another element name and would give 9 if it replaced the first. The first
// APPLE3_MENTOR2 has no delay, and one name is not ASCII.
constexpr const char* kSoundXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<sounds>
  <sound name="KDNULLSOUND" path="effect/silence.mp3" delay="0.25"/>
  <sound name="ERRORSOUND" path="effect/error.mp3" delay="0.5"/>
  <sound name="MOUSE_ZI1" path="mou/kai1.mp3" delay="1.75"/>
  <voice name="MOUSE_ZI1" path="mou/second.mp3" delay="9"/>
  <sound name="CHAMELEON1_BEGIN" path="cha/begin.mp3" delay="3.5"/>
  <sound name="APPLE3_MENTOR2" path="app/mentor2.mp3"/>
  <sound name="APPLE3_MENTOR2" path="app/mentor2b.mp3" delay="2"/>
  <sound name="杯子" path="zi/bei1.mp3" delay="1"/>
</sounds>)";

class KdSoundTest : public gametest::GameTest {};

TEST_F(KdSoundTest, NamesOfTheNumberedSounds) {
    struct Case {
        int value;
        const char* name;
    };
    // The cases sit mostly at the edges of the number ranges: 76 is the last before the gap at 77
    // and 78, 79 the first after it, and 98 the last with a name. Numbers in the gap, past the end
    // or below zero give ERRORSOUND.
    const Case cases[] = {
        {0, "KDNULLSOUND"},     {1, "ERRORSOUND"},       {2, "CHAMELEON_ZI1"},  {8, "CHAMELEON1_BEGIN"},
        {31, "CHAMELEON2_BO"},  {37, "CHAMELEON3_BOY4"}, {38, "DOCTOR1_BOY1"},  {64, "DOCTOR3_PATIENT6"},
        {76, "MOUSE_ZI6"},      {77, "ERRORSOUND"},      {78, "ERRORSOUND"},    {79, "APPLE1_MENTOR1"},
        {90, "APPLE1_ERROR5"},  {98, "APPLE3_MENTOR2"},  {99, "ERRORSOUND"},    {-1, "ERRORSOUND"},
        {100000, "ERRORSOUND"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(KdSound::getSoundName(static_cast<KdSoundName>(c.value)), c.name) << "value " << c.value;
    }
    EXPECT_EQ(APPLE1_MENTOR1, 79) << "77 and 78 have no enumerator, the next name is 79";
}

TEST_F(KdSoundTest, PlaysTheFirstEntryOfANameOrFallsBackToErrorSound) {
    // No test calls a loading step, so sound.xml has to be in place before the registry is first
    // used.
    writeResource("sound.xml", kSoundXml);
    KdSound* sounds = KdSound::getInstance();
    host().takeNewLogLines();

    struct Case {
        const char* request;
        const char* path;
        float delay;
        std::vector<std::string> log;
    };
    const std::string tag = "***********************Sound**:";
    // Each lookup logs its name, so the log shows the route taken. A known name gives one line,
    // while an unknown one gives its own line and then a second for ERRORSOUND. Names are
    // case-sensitive: "mouse_zi1" falls back although MOUSE_ZI1 exists.
    const Case cases[] = {
        {"MOUSE_ZI1", "mou/kai1.mp3", 1.75f, {tag + "MOUSE_ZI1"}},
        {"CHAMELEON1_BEGIN", "cha/begin.mp3", 3.5f, {tag + "CHAMELEON1_BEGIN"}},
        {"杯子", "zi/bei1.mp3", 1.0f, {tag + "杯子"}},
        // The first APPLE3_MENTOR2 lacks its delay and is skipped, so the second one counts.
        {"APPLE3_MENTOR2", "app/mentor2b.mp3", 2.0f, {tag + "APPLE3_MENTOR2"}},
        {"NOT_A_SOUND", "effect/error.mp3", 0.5f, {tag + "NOT_A_SOUND", tag + "ERRORSOUND"}},
        {"mouse_zi1", "effect/error.mp3", 0.5f, {tag + "mouse_zi1", tag + "ERRORSOUND"}},
        {"", "effect/error.mp3", 0.5f, {tag, tag + "ERRORSOUND"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        KdSoundData played = sounds->playeSound(c.request);
        EXPECT_EQ(played.path, c.path);
        EXPECT_FLOAT_EQ(played.delay, c.delay);
        // An id other than 0 means that an effect was really started; 0 is what a request gets
        // when nothing could be played.
        EXPECT_NE(played.soundId, 0u);
        EXPECT_EQ(newLinesWith("Sound**:"), c.log);
    }
}

// A number without a name is turned into "ERRORSOUND" before the lookup, so the first lookup
// succeeds and logs one line. An unknown string, by contrast, is looked up as given and logs two.
TEST_F(KdSoundTest, NumberedRequestsWithoutANameFindErrorSoundDirectly) {
    writeResource("sound.xml", kSoundXml);
    KdSound* sounds = KdSound::getInstance();
    for (int value : {77, 78, 99, -5}) {
        host().takeNewLogLines();
        KdSoundData played = sounds->playeSound(static_cast<KdSoundName>(value));
        EXPECT_EQ(played.name, "ERRORSOUND") << value;
        EXPECT_EQ(played.path, "effect/error.mp3") << value;
        EXPECT_THAT(newLinesWith("Sound**:"), ElementsAre("***********************Sound**:ERRORSOUND"))
            << "ERRORSOUND is found, so there is no fallback line (value " << value << ")";
    }
    EXPECT_EQ(sounds->playeSound(MOUSE_ZI1).path, "mou/kai1.mp3");
    // The calls through Game must give the same entries as the registry, for numbers and for
    // names.
    EXPECT_EQ(Game::getInstance()->playSound(MOUSE_ZI1).path, "mou/kai1.mp3");
    EXPECT_EQ(Game::getInstance()->playSound("CHAMELEON1_BEGIN").path, "cha/begin.mp3");
}

TEST_F(KdSoundTest, EachPlayStopsEveryEffectFirstAndLeavesTheMusicAlone) {
    writeResource("sound.xml", kSoundXml);
    audio().playBackgroundMusic("youxi.wav", true);
    unsigned plainEffect = audio().playEffect("s1.wav");
    // clear() drops the recorded calls but leaves what is sounding alone, so the call list starts
    // with the first playSound() while the music and the plain effect are still running.
    audio().clear();

    KdSoundData first = Game::getInstance()->playSound(MOUSE_ZI1);
    KdSoundData second = Game::getInstance()->playSound(CHAMELEON1_BEGIN);

    std::vector<AudioCall> calls = audio().calls();
    // The size is asserted first because the lines below index into the list. Two plays give four
    // calls, a stop before each start.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, AudioCall::Kind::StopAllEffects);
    EXPECT_EQ(calls[1].kind, AudioCall::Kind::PlayEffect);
    EXPECT_EQ(calls[1].name, "mou/kai1.mp3");
    EXPECT_FALSE(calls[1].loop);
    // Effects play once, at normal pitch, centred and at full gain.
    EXPECT_EQ(calls[1].pitch, 1.0f);
    EXPECT_EQ(calls[1].pan, 0.0f);
    EXPECT_EQ(calls[1].gain, 1.0f);
    EXPECT_EQ(calls[1].id, first.soundId);
    EXPECT_EQ(calls[2].kind, AudioCall::Kind::StopAllEffects);
    EXPECT_EQ(calls[3].name, "cha/begin.mp3");
    EXPECT_EQ(calls[3].id, second.soundId);

    EXPECT_THAT(audio().liveEffectIds(), ElementsAre(second.soundId)) << "only the last voice is heard";
    EXPECT_FALSE(audio().isEffectPlaying(plainEffect)) << "plain effects are cut off as well";
    EXPECT_TRUE(audio().isMusicPlaying());
}

TEST_F(KdSoundTest, TheSilentEntryCarriesItsOwnDelayAndStopsTheRunningVoice) {
    writeResource("sound.xml", kSoundXml);
    // kSoundXml has no DOCTOR1_BOY1, so effect/error.mp3 is the voice that the silent entry then
    // has to cut off.
    KdSoundData voice = Game::getInstance()->playSound(DOCTOR1_BOY1);  // falls back to ERRORSOUND
    // Silence is an ordinary entry: it plays a file, gets an id and takes its 0.25 s from the XML.
    // Stopping the running voice comes from the play path shared with the other sounds.
    KdSoundData silence = Game::getInstance()->playSound(KDNULLSOUND);
    EXPECT_FLOAT_EQ(silence.delay, 0.25f);
    EXPECT_EQ(silence.path, "effect/silence.mp3");
    EXPECT_THAT(audio().liveEffectIds(), ElementsAre(silence.soundId));
    EXPECT_FALSE(audio().isEffectPlaying(voice.soundId));
}

TEST_F(KdSoundTest, WithoutErrorSoundAnUnknownNameIsSilentButStillTimed) {
    struct Case {
        const char* label;
        const char* soundXml;  // null: no sound.xml at all
    };
    // All three cases leave the registry without ERRORSOUND, so the fallback has nothing to play
    // and the result must be the same for each.
    const Case cases[] = {
        {"no ERRORSOUND entry", R"(<s><e name="MOUSE_ZI1" path="mou/kai1.mp3" delay="2"/></s>)"},
        {"no sound.xml", nullptr},
        {"not XML", "MOUSE_ZI1 mou/kai1.mp3 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The registry has to be dropped before the file changes, or the entries of the previous
        // case would still answer.
        gametest::resetGameSingletons();
        // With an error code, remove() reports a failure instead of throwing, so a file that is
        // not there does not end the test.
        std::error_code ignored;
        gametest::fs::remove(resources() / "sound.xml", ignored);
        if (c.soundXml) writeResource("sound.xml", c.soundXml);
        unsigned running = audio().playEffect("mou/voice.mp3");
        audio().clear();

        KdSoundData played = KdSound::getInstance()->playeSound("MOUSE_ZI9");
        EXPECT_EQ(played.name, "MOUSE_ZI9");
        EXPECT_EQ(played.path, "");
        EXPECT_EQ(played.soundId, 0u);
        // With no entry to supply a delay, the result carries 1.0 s, so a caller that waits for
        // the voice still gets a pause.
        EXPECT_FLOAT_EQ(played.delay, 1.0f);
        EXPECT_TRUE(audio().callsOf(AudioCall::Kind::PlayEffect).empty());
        EXPECT_FALSE(audio().isEffectPlaying(running)) << "the request still silences the running voice";
    }
}

}  // namespace
