// The SDL2_mixer backend on SDL's dummy audio driver, which mixes in real time without a sound card.
// The sounds are generated here: sine tones written as WAV, and as MP3 through `lame` where it is
// installed. Names resolve through FileUtils with the test's directory as the resources root.
#include <gtest/gtest.h>

#include "engine/assets/FileUtils.h"
#include "engine/audio/internal/PitchShift.h"
#include "engine/audio/internal/SdlMixerAudioEngine.h"
#include "engine/base/Log.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

using namespace stage;
namespace fs = std::filesystem;

namespace {

// Plays generated tones through SdlMixerAudioEngine and checks the result both through the
// AudioEngine interface and by asking SDL_mixer directly. The sound files are written once and
// shared, while each fixture test gets a new FileUtils root and then a new engine. Mixing runs in
// real time on another thread, so tests either poll with a deadline or sleep for times picked
// against the tone lengths. Two tests stand outside the fixture: one calls the resampler directly
// on samples, the other builds an engine for which no driver can be opened.
constexpr double PI = 3.14159265358979323846;

// 16-bit mono samples of a sine tone.
std::vector<int16_t> sineTone(double seconds, double hz, int rate) {
    // The length is seconds times rate: 0.1 s at 22050 Hz gives 2205 samples.
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        // A peak of 12000 stays well inside the 16-bit limit of 32767, so the cast cannot
        // overflow.
        samples[i] = static_cast<int16_t>(12000 * std::sin(2 * PI * hz * static_cast<double>(i) / rate));
    }
    return samples;
}

// WAV fields are little-endian, so the low byte goes first whatever the host's order: 0x1234 is
// written as 0x34, 0x12.
void put16(std::ofstream& out, uint16_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
// The low half goes first for the same reason, each half then being split by put16.
void put32(std::ofstream& out, uint32_t v) { put16(out, v & 0xffff); put16(out, static_cast<uint16_t>(v >> 16)); }

// A canonical 44-byte-header PCM WAV file.
void writeWav(const fs::path& path, const std::vector<int16_t>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: the 44 header bytes less the first 8, plus the
    // data. 2205 samples make 4410 data bytes, so 4446 is written.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Size of the format fields that follow, up to the "data" tag.
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(rate));
    // Bytes per second: rate times one channel times two bytes, so 44100 at 22050 Hz.
    put32(out, static_cast<uint32_t>(rate * 2));
    // Bytes per frame, then bits per sample; both must change together with the byte rate if the
    // sample format or channel count does.
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// Polls about every 10 ms and returns as soon as the condition holds, so a generous timeout costs
// time just when something is wrong. The condition is tested before the deadline, hence at least
// once. The steady clock keeps the wait immune to changes of the system time.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Sign changes of the samples: a tone at f Hz has 2 f per second.
int zeroCrossings(const int16_t* samples, size_t count) {
    int crossings = 0;
    for (size_t i = 1; i < count; ++i) {
        // Zero counts as positive, so a sample landing exactly on zero is not counted twice: 5, 0,
        // -5 is one crossing.
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    return crossings;
}

// Files written once for the whole suite.
class SoundFiles {
public:
    SoundFiles() {
        fs::create_directories(dir_ / "sub");
        writeWav(dir_ / "short.wav", sineTone(0.1, 440, 22050), 22050);   // ends quickly
        writeWav(dir_ / "long.wav", sineTone(3.0, 330, 22050), 22050);    // outlasts any test step
        writeWav(dir_ / "sub" / "tap.wav", sineTone(0.3, 660, 22050), 22050);
        // These files exist but cannot be decoded, which takes a different failure path from a
        // name that does not resolve.
        std::ofstream(dir_ / "broken.wav") << "this is not a sound file";
        std::ofstream(dir_ / "broken.mp3") << "neither is this";
        // The shell's exit status tells whether the encoder is on the PATH; its output is
        // discarded to keep the test log readable.
        if (std::system("command -v lame >/dev/null 2>&1") == 0) {
            // The paths are quoted so that a temporary directory with spaces in its name still
            // works.
            const std::string cmd = "lame --quiet -b 64 '" + (dir_ / "long.wav").string() + "' '" +
                                    (dir_ / "long.mp3").string() + "'";
            // Both a zero exit status and the file itself are required; otherwise the flag stays
            // false and the music test reports the gap.
            hasMp3_ = std::system(cmd.c_str()) == 0 && fs::exists(dir_ / "long.mp3");
        }
    }
    const fs::path& dir() const { return dir_; }
    bool hasMp3() const { return hasMp3_; }

private:
    // tmp_ has to be declared before dir_, because members are initialised in declaration order
    // and dir_ reads its path.
    stage::test::TempDir tmp_{"zg-audio-test"};
    fs::path dir_ = tmp_.path();
    bool hasMp3_ = false;
};

// Shares the sound files across the suite, since encoding them is slow work that no test alters,
// but opens a new engine for each test so that ids, cached sounds, volumes and channels start
// fresh.
class SdlMixerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // ctest sets it; this covers running the binary by hand
        files_ = new SoundFiles();
    }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }
    void SetUp() override {
        FileUtils::destroyInstance();
        // The root is set before the engine is built, so names resolve in the test directory from
        // its first call on.
        FileUtils::getInstance().setResourceRoot(files_->dir().string());
        audio_ = std::make_unique<SdlMixerAudioEngine>();
        // A fatal failure in SetUp makes the test body be skipped, so the tests need not check for
        // the device themselves.
        ASSERT_TRUE(audio_->isDeviceOpen()) << "the dummy audio driver should always open";
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the engine goes first, while the FileUtils instance it was
        // created under still exists.
        audio_.reset();
        FileUtils::destroyInstance();
    }

    static SoundFiles* files_;
    std::unique_ptr<SdlMixerAudioEngine> audio_;
};

SoundFiles* SdlMixerTest::files_ = nullptr;

}  // namespace

TEST_F(SdlMixerTest, OpensAStereoDeviceAtAPreferredRate) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns how many times the device has been opened. Exactly 1 also shows that
    // engines from earlier tests closed theirs.
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_TRUE(frequency == 44100 || frequency == 22050) << frequency;
    EXPECT_EQ(audio_->deviceFrequency(), frequency);
    EXPECT_EQ(channels, 2);
}

TEST_F(SdlMixerTest, MusicPlaysPausesResumesAndStopsInEachFormat) {
    std::vector<std::string> tracks = {"long.wav"};
    if (files_->hasMp3()) tracks.push_back("long.mp3");
    else ADD_FAILURE() << "lame is not installed, so MP3 music went untested";

    for (const std::string& track : tracks) {
        SCOPED_TRACE(track);
        AudioEngine& audio = *audio_;
        // Holds for the second track just because the loop ends by stopping the music; keep that
        // stop last.
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.playBackgroundMusic(track);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        // Gives the mixer thread time to decode some blocks, while staying far from the end of the
        // 3 s track.
        sleepMs(100);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "the track decodes and keeps playing";
        audio.pauseBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.resumeBackgroundMusic();
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        audio.stopBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.resumeBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "resume must not restart stopped music";

        // Kept data: the same name plays again; released data: it is decoded afresh.
        audio.playBackgroundMusic(track);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        audio.stopBackgroundMusic(true);
        audio.playBackgroundMusic(track);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());

        // A new track while paused is heard.
        audio.pauseBackgroundMusic();
        audio.playBackgroundMusic(track);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        audio.stopBackgroundMusic(true);
    }
}

TEST_F(SdlMixerTest, MusicPlayedOnceEndsAndLoopedMusicGoesOn) {
    AudioEngine& audio = *audio_;
    audio.playBackgroundMusic("short.wav", false);
    // The tone lasts 0.1 s; the 3 s is a ceiling for a slow machine, not the expected wait.
    EXPECT_TRUE(waitUntil([&] { return !audio.isBackgroundMusicPlaying(); }, std::chrono::seconds(3)));

    audio.playBackgroundMusic("short.wav", true);
    sleepMs(400);  // four times its length
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(SdlMixerTest, EffectsGetIdsAndStopOneOrAll) {
    AudioEngine& audio = *audio_;
    unsigned a = audio.playEffect("long.wav");
    unsigned b = audio.playEffect("sub/tap.wav", true);
    // The same sound played twice must give two effects with their own ids, not restart the first.
    unsigned c = audio.playEffect("long.wav");
    ASSERT_NE(a, AudioEngine::NO_EFFECT);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    for (unsigned id : {a, b, c}) EXPECT_TRUE(audio.isEffectPlaying(id)) << id;

    audio.stopEffect(b);
    EXPECT_FALSE(audio.isEffectPlaying(b));
    EXPECT_TRUE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(c));

    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_FALSE(audio.isEffectPlaying(c));
    // Asks the mixer about all channels at once, so a channel left running without a live id would
    // show up too.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// An id names one play, not a channel. The first effect is stopped, the second lands on the same
// channel, and stopping the first id again must then leave the second playing.
TEST_F(SdlMixerTest, AStaleIdDoesNotStopTheEffectThatReusedItsChannel) {
    AudioEngine& audio = *audio_;
    unsigned first = audio.playEffect("long.wav");
    const int channel = audio_->channelOfEffect(first);
    ASSERT_GE(channel, 0);
    audio.stopEffect(first);
    unsigned second = audio.playEffect("long.wav");
    ASSERT_EQ(audio_->channelOfEffect(second), channel) << "the freed channel is the first free one";

    audio.stopEffect(first);
    EXPECT_TRUE(audio.isEffectPlaying(second));
    EXPECT_EQ(audio_->channelOfEffect(first), -1);
}

TEST_F(SdlMixerTest, AnEffectThatEndsLeavesAStaleId) {
    AudioEngine& audio = *audio_;
    unsigned once = audio.playEffect("short.wav");
    unsigned looped = audio.playEffect("short.wav", true);
    EXPECT_TRUE(waitUntil([&] { return !audio.isEffectPlaying(once); }, std::chrono::seconds(3)));
    // Three times the length of the sound, so a looped effect that ended after one pass would be
    // noticed.
    sleepMs(300);
    EXPECT_TRUE(audio.isEffectPlaying(looped)) << "a looped effect keeps playing past its length";
    audio.stopEffect(once);  // stale: harmless
    EXPECT_TRUE(audio.isEffectPlaying(looped));
}

// A paused effect reports that it is not playing, yet its id is not stale: it keeps its channel so
// that resumeAllEffects can continue it.
TEST_F(SdlMixerTest, PauseHoldsTheEffectsPlayingNowButNotLaterOnes) {
    AudioEngine& audio = *audio_;
    unsigned before = audio.playEffect("long.wav");
    audio.pauseAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(before));
    EXPECT_GE(audio_->channelOfEffect(before), 0) << "a paused effect keeps its channel";

    // The channel of a stopped paused effect is reused by the next play; the new effect must be heard.
    unsigned during = audio.playEffect("long.wav");
    EXPECT_TRUE(audio.isEffectPlaying(during));
    audio.stopEffect(during);
    unsigned reuse = audio.playEffect("long.wav");
    EXPECT_TRUE(audio.isEffectPlaying(reuse));

    audio.resumeAllEffects();
    EXPECT_TRUE(audio.isEffectPlaying(before));
}

TEST_F(SdlMixerTest, MoreEffectsThanChannelsTakeTheOldestChannel) {
    AudioEngine& audio = *audio_;
    std::vector<unsigned> ids;
    // Looped sounds fill all channels, so none can fall free by itself and the next play has to
    // take one over.
    for (int i = 0; i < SdlMixerAudioEngine::EFFECT_CHANNELS; ++i) ids.push_back(audio.playEffect("long.wav", true));
    unsigned extra = audio.playEffect("sub/tap.wav");
    ASSERT_NE(extra, AudioEngine::NO_EFFECT);
    EXPECT_TRUE(audio.isEffectPlaying(extra));
    EXPECT_FALSE(audio.isEffectPlaying(ids.front())) << "the oldest effect gave up its channel";
    EXPECT_TRUE(audio.isEffectPlaying(ids.back()));
}

// The cache count shows when decoding happens: preloading twice leaves one entry, and playing a
// sound not yet loaded adds the second. Unloading drops one entry and stops the effects that were
// reading its samples, leaving the other sound alone.
TEST_F(SdlMixerTest, PreloadDecodesOnceAndUnloadFreesAndStops) {
    AudioEngine& audio = *audio_;
    audio.preloadEffect("long.wav");
    audio.preloadEffect("long.wav");
    EXPECT_EQ(audio_->cachedSoundCount(), 1u);
    unsigned longId = audio.playEffect("long.wav", true);
    unsigned tapId = audio.playEffect("sub/tap.wav", true);
    EXPECT_EQ(audio_->cachedSoundCount(), 2u);

    audio.unloadEffect("long.wav");
    EXPECT_EQ(audio_->cachedSoundCount(), 1u);
    EXPECT_FALSE(audio.isEffectPlaying(longId)) << "freeing a sound stops its effects";
    EXPECT_TRUE(audio.isEffectPlaying(tapId));
    audio.unloadEffect("long.wav");     // twice: nothing left to free
    audio.unloadEffect("never.wav");   // never loaded

    unsigned again = audio.playEffect("long.wav");
    EXPECT_TRUE(audio.isEffectPlaying(again)) << "an unloaded sound loads again on its next play";
}

TEST_F(SdlMixerTest, MissingAndBrokenFilesLogOneLineAndPlayNothing) {
    struct Case {
        const char* name;
        std::function<void(AudioEngine&, const char*)> call;
    } cases[] = {
        {"missing.wav", [](AudioEngine& a, const char* n) { EXPECT_EQ(a.playEffect(n), AudioEngine::NO_EFFECT); }},
        {"missing.mp3", [](AudioEngine& a, const char* n) { a.preloadEffect(n); }},
        {"broken.wav", [](AudioEngine& a, const char* n) { EXPECT_EQ(a.playEffect(n, true), AudioEngine::NO_EFFECT); }},
        {"missing.wav", [](AudioEngine& a, const char* n) { a.playBackgroundMusic(n); }},
        {"broken.mp3", [](AudioEngine& a, const char* n) { a.playBackgroundMusic(n); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case makes the one-line check count that case's messages alone.
        ScopedLogCapture log;
        c.call(*audio_, c.name);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.name)) << log.lines()[0];
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
        EXPECT_EQ(Mix_Playing(-1), 0);
        // A failed load must leave no entry behind in the cache.
        EXPECT_EQ(audio_->cachedSoundCount(), 0u);
    }
}

TEST_F(SdlMixerTest, MissingMusicStopsTheMusicBeforeIt) {
    // This track lasts far longer than the test, so the silence checked below can only come from
    // the second call.
    audio_->playBackgroundMusic("long.wav");
    ScopedLogCapture log;
    audio_->playBackgroundMusic("missing.wav");
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
}

// Channel volume is gain times effects volume times 128, the mixer's maximum. Gain 0.5 gives 64,
// and 32 once the effects volume is 0.5; gain 3 is held to 1 and gives 128, then 64. The differing
// pans must not change these numbers. Passing -1 to the mixer's volume functions reads the value
// without setting it.
TEST_F(SdlMixerTest, GainAndEffectsVolumeSetTheChannelVolume) {
    AudioEngine& audio = *audio_;
    unsigned half = audio.playEffect("long.wav", false, 1.0f, 0.5f, 0.5f);
    unsigned loud = audio.playEffect("long.wav", false, 1.0f, -1.0f, 3.0f);  // gain clamps to 1
    EXPECT_EQ(Mix_Volume(audio_->channelOfEffect(half), -1), 64);
    EXPECT_EQ(Mix_Volume(audio_->channelOfEffect(loud), -1), MIX_MAX_VOLUME);

    audio.setEffectsVolume(0.5f);
    EXPECT_EQ(Mix_Volume(audio_->channelOfEffect(half), -1), 32) << "playing effects follow the volume";
    EXPECT_EQ(Mix_Volume(audio_->channelOfEffect(loud), -1), 64);
    unsigned later = audio.playEffect("long.wav");
    EXPECT_EQ(Mix_Volume(audio_->channelOfEffect(later), -1), 64);

    audio.setBackgroundMusicVolume(0.25f);
    // Music has its own volume: 0.25 of 128 is 32, whatever the effects volume is.
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
}

// Sums the loudness of each side of what the mixer sends to the device.
struct SideLevels {
    // Atomic because the mixer's thread adds to the sums while the test polls them.
    std::atomic<int64_t> left{0};
    std::atomic<int64_t> right{0};
    // Static because SDL_mixer takes a plain function pointer; the object comes back through the
    // user pointer given at registration.
    static void capture(void* self, Uint8* stream, int length) {
        auto* levels = static_cast<SideLevels*>(self);
        const auto* samples = reinterpret_cast<const int16_t*>(stream);
        int64_t l = 0, r = 0;
        // length is in bytes and samples alternate left and right. A block of 8 bytes holds 4
        // samples, read as two pairs; the bound keeps i + 1 inside the block.
        for (int i = 0; i + 1 < length / 2; i += 2) {
            l += std::abs(samples[i]);
            r += std::abs(samples[i + 1]);
        }
        // Summing locally first costs one atomic addition per side for a block instead of one per
        // sample.
        levels->left += l;
        levels->right += r;
    }
};

TEST_F(SdlMixerTest, PanMovesTheEffectBetweenTheSides) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // The capture reads the stream as 16-bit samples, so in any other device format its sums would
    // be meaningless.
    ASSERT_EQ(format, AUDIO_S16SYS);
    struct Case {
        float pan;
        bool leftHeard;
        bool rightHeard;
    } cases[] = {{-1.0f, true, false}, {1.0f, false, true}, {0.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        SideLevels levels;
        Mix_SetPostMix(&SideLevels::capture, &levels);
        audio_->playEffect("long.wav", true, 1.0f, c.pan);
        // Waits for an amount of sound rather than a time, so the shares below are never taken
        // from a near-silent start.
        ASSERT_TRUE(waitUntil([&] { return levels.left + levels.right > 1000000; }, std::chrono::seconds(3)));
        audio_->stopAllEffects();
        // levels ends with this pass of the loop, so the callback has to be detached here; the
        // mixer would otherwise go on writing through a dangling pointer.
        Mix_SetPostMix(nullptr, nullptr);
        const double total = static_cast<double>(levels.left + levels.right);
        // A side counts as heard above 30% of the total: centred sound puts about half on each
        // side, and a full pan nearly all on one.
        EXPECT_EQ(levels.left / total > 0.3, c.leftHeard) << levels.left << " / " << levels.right;
        EXPECT_EQ(levels.right / total > 0.3, c.rightHeard) << levels.left << " / " << levels.right;
    }
}

TEST_F(SdlMixerTest, PitchedEffectsAreResampledOncePerPitch) {
    AudioEngine& audio = *audio_;
    struct Case {
        float pitch;
        size_t cachedAfter;
    } cases[] = {
        {1.0f, 1},      // the decoded sound itself
        {1.001f, 1},    // rounds to 1
        {2.0f, 2},
        {2.0f, 2},      // cached
        {0.5f, 3},
        {100.0f, 4},    // clamped to the highest pitch, cached as that
        {4.0f, 4},
    };
    for (const Case& c : cases) {
        unsigned id = audio.playEffect("sub/tap.wav", false, c.pitch);
        EXPECT_TRUE(audio.isEffectPlaying(id)) << c.pitch;
        EXPECT_EQ(audio_->cachedSoundCount(), c.cachedAfter) << c.pitch;
    }
    audio.unloadEffect("sub/tap.wav");
    EXPECT_EQ(audio_->cachedSoundCount(), 0u) << "unloading frees every pitch of the sound";
}

// At 22050 Hz a 441 Hz tone has 50 samples per cycle. Pitch 2 should leave about 11025 of the
// 22050 samples, with twice as many crossings per sample. Pitches 8 and 0 fall outside the range
// and must act like its limits, so 0 cannot lead to a division by zero.
TEST(PitchShift, RaisesTheToneAndShortensTheSoundByThePitch) {
    constexpr int RATE = 22050;
    const std::vector<int16_t> tone = sineTone(1.0, 441, RATE);
    const int crossingsAtOne = zeroCrossings(tone.data(), tone.size());
    struct Case {
        float pitch;
        double expectedPitch;
    } cases[] = {{2.0f, 2.0}, {0.5f, 0.5}, {1.5f, 1.5}, {8.0f, MAX_EFFECT_PITCH}, {0.0f, MIN_EFFECT_PITCH}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        // Sizes are passed in bytes, two for each mono sample, and the result is measured the same
        // way.
        std::vector<uint8_t> out = resampleForPitch(reinterpret_cast<const uint8_t*>(tone.data()), tone.size() * 2,
                                                    AUDIO_S16SYS, 1, RATE, c.pitch);
        const size_t samples = out.size() / 2;
        // Allows 1% of the expected length, so about 110 samples either way at pitch 2.
        EXPECT_NEAR(static_cast<double>(samples), tone.size() / c.expectedPitch, tone.size() * 0.01 / c.expectedPitch);
        // The same tone in fewer samples: crossings per sample scale with the pitch.
        const double perSample = zeroCrossings(reinterpret_cast<const int16_t*>(out.data()), samples) /
                                 static_cast<double>(samples);
        EXPECT_NEAR(perSample / (crossingsAtOne / static_cast<double>(tone.size())), c.expectedPitch,
                    0.03 * c.expectedPitch);
    }
    // Empty input must give empty output without reading the null pointer.
    EXPECT_TRUE(resampleForPitch(nullptr, 0, AUDIO_S16SYS, 1, RATE, 2.0f).empty());
}

TEST(SdlMixerNoDevice, ReportsOnceAndThenBehavesLikeTheSilentEngine) {
    // A hint at override priority beats the SDL_AUDIODRIVER environment variable, which may
    // already name a working driver.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    // Has to exist before the engine, because the failure is logged while the constructor runs.
    ScopedLogCapture log;
    {
        SdlMixerAudioEngine audio;
        EXPECT_FALSE(audio.isDeviceOpen());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("without sound")) << log.lines()[0];

        AudioEngine& engine = audio;
        engine.playBackgroundMusic("anything.wav");
        EXPECT_FALSE(engine.isBackgroundMusicPlaying());
        unsigned first = engine.playEffect("anything.wav");
        unsigned second = engine.playEffect("anything.wav", true);
        // Ids still rise and differ from NO_EFFECT, as with NullAudioEngine, so callers cannot
        // mistake a missing device for a failed play.
        EXPECT_NE(first, AudioEngine::NO_EFFECT);
        EXPECT_GT(second, first);
        EXPECT_FALSE(engine.isEffectPlaying(second));
        engine.stopEffect(first);
        engine.pauseAllEffects();
        engine.resumeAllEffects();
        engine.preloadEffect("anything.wav");
        engine.unloadEffect("anything.wav");
        engine.stopAllEffects();
        engine.stopBackgroundMusic(true);
        EXPECT_EQ(log.lines().size(), 1u) << "the failure is reported once, not on every call";
    }
    // Drops the override so that the environment variable decides again for the engine below.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);

    // The device opens again once a working driver is asked for.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlMixerAudioEngine audio;
    EXPECT_TRUE(audio.isDeviceOpen());
}
