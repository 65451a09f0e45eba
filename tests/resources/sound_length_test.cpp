// The generated sounds as heard: the delay of every sound.xml entry is the real length of its file (to
// 0.05 s), and every voice is at one loudness with headroom below full scale. WAV files are read by
// their chunks, MP3 files decoded with libmpg123, the decoder the audio engine plays them with.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>

#include "tests/resources/ResourceFiles.h"
#include "tests/resources/SoundFiles.h"
#include "tools/assetgen/Sounds.h"

using namespace restest;

TEST(SoundXml, EveryDelayIsTheLengthOfItsFile) {
    auto xml = resolve("sound.xml");
    ASSERT_TRUE(xml);
    std::string text = readFile(*xml);
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_TRUE(doc.RootElement());
    int measured = 0;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Attribute("name");
        const char* file = e->Attribute("path");
        const char* delay = e->Attribute("delay");
        ASSERT_TRUE(name && file && delay);
        SCOPED_TRACE(name);
        auto path = resolve(file);
        ASSERT_TRUE(path) << file;
        const std::optional<DecodedSound> sound = decodeSound(*path);
        ASSERT_TRUE(sound && sound->seconds() > 0) << file << " could not be decoded";
        EXPECT_NEAR(std::atof(delay), sound->seconds(), 0.05) << file;
        ++measured;
    }
    EXPECT_GT(measured, 10);
}

// A voice that reaches full scale clips on the way out (w2.mp3 did); voices at different levels make
// the child reach for the volume between two lines. The loudness is the asset tool's measure of speech
// (gated, so pauses do not count), taken here on the decoded file.
TEST(Voices, EveryVoiceIsAtOneLoudnessWithHeadroomBelowFullScale) {
    constexpr double kMostPeakDb = -1.0;
    constexpr double kLoudnessToleranceDb = 1.0;
    int measured = 0;
    for (const std::string& file : voiceFiles()) {
        SCOPED_TRACE(file);
        const std::optional<DecodedSound> sound = decodeSound(resourcesRoot() + "/" + file);
        ASSERT_TRUE(sound && !sound->samples.empty()) << "could not be decoded";
        EXPECT_LE(assetgen::peakDb(sound->samples), kMostPeakDb);
        EXPECT_NEAR(assetgen::gatedLoudnessDb(sound->samples, sound->rate), assetgen::kVoiceLoudnessDb, kLoudnessToleranceDb);
        ++measured;
    }
    EXPECT_GT(measured, 60) << "every voice of the recipes";
}
