// The delay of every sound.xml entry is the real length of its file (to 0.05 s): WAV files by their
// header, MP3 files decoded with libmpg123, the decoder the audio engine plays them with.
#include <gtest/gtest.h>
#include <mpg123.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/resources/ResourceFiles.h"

using namespace restest;

namespace {

uint32_t le32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

// Seconds of a PCM WAV file from its chunks; negative when it is not one.
double wavSeconds(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return -1;
    uint32_t byteRate = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        uint32_t size = le32(bytes, at + 4);
        if (id == "fmt " && at + 8 + 16 <= bytes.size()) {
            if (le16(bytes, at + 8) != 1) return -1;
            byteRate = le32(bytes, at + 16);
        } else if (id == "data") {
            if (byteRate == 0) return -1;
            size_t avail = std::min<size_t>(size, bytes.size() - at - 8);
            return static_cast<double>(avail) / byteRate;
        }
        at += 8 + size + (size & 1);
    }
    return -1;
}

// Seconds of an MP3 file, decoding every frame; negative when libmpg123 cannot read it.
double mp3Seconds(const std::string& path) {
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised) return -1;
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return -1;
    double seconds = -1;
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate > 0 && channels > 0) {
            const int bytesPerSample = mpg123_encsize(encoding);
            unsigned char buffer[16384];
            size_t total = 0, done = 0;
            int rc;
            do {
                rc = mpg123_read(h, buffer, sizeof buffer, &done);
                total += done;
            } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
            if (rc == MPG123_DONE) seconds = static_cast<double>(total) / (static_cast<double>(rate) * channels * bytesPerSample);
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return seconds;
}

}  // namespace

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
        const std::string f = file;
        double seconds = f.size() > 4 && f.compare(f.size() - 4, 4, ".mp3") == 0 ? mp3Seconds(*path)
                                                                                  : wavSeconds(readFile(*path));
        ASSERT_GT(seconds, 0) << file << " could not be decoded";
        EXPECT_NEAR(std::atof(delay), seconds, 0.05) << file;
        ++measured;
    }
    EXPECT_GT(measured, 10);
}
