// The Doctor story's voices and sounds against the times the episodes give them, decoded as the audio
// engine decodes them: each sound must end before the sound the same episode starts next on its own
// timing stops it (a registry voice stops every effect first) or talks over it. The times are the
// episodes' own constants; the lengths are the generated files'. Not here: whether sound.xml's
// delays match the files (sound_length_test) or the order the episodes play them in (their tests).
// Depends on: the generated Resources/, the Doctor episodes' constants, libmpg123 (SoundFiles.h).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "Classes/Doctor1.h"
#include "Classes/Doctor2.h"
#include "Classes/Doctor3.h"
#include "tests/resources/ResourceFiles.h"
#include "tests/resources/SoundFiles.h"

namespace {

// The file of a registry name, from sound.xml.
std::string fileOf(const std::string& name) {
    auto xml = restest::resolve("sound.xml");
    if (!xml) return "";
    TiXmlDocument doc;
    doc.Parse(restest::readFile(*xml).c_str());
    const TiXmlElement* root = doc.RootElement();
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (e->Attribute("name") && name == e->Attribute("name") && e->Attribute("path")) return e->Attribute("path");
    }
    return "";
}

// The decoded length of a registry name or a file name, or a negative number.
double lengthOf(const std::string& nameOrFile) {
    std::string file = nameOrFile.find('.') == std::string::npos ? fileOf(nameOrFile) : nameOrFile;
    auto path = file.empty() ? std::nullopt : restest::resolve(file);
    auto sound = path ? restest::decodeSound(*path) : std::nullopt;
    return sound ? sound->seconds() : -1.0;
}

struct Limit {
    const char* sound;
    double before;      // seconds after its start by which it must have ended
    const char* what;   // what comes then
};

TEST(DoctorVoices, EverySoundEndsBeforeWhatTheEpisodeStartsNext) {
    const double doneAt = DoctorLayer::kMarkFadeSeconds + DoctorLayer::kMarkHoldSeconds;  // a found or cured part is done
    const Limit limits[] = {
        {"d_zi1", DoctorLayer::kVoiceAfterZi, "the line after the character"},
        {"d_zi2", DoctorLayer::kVoiceAfterZi, "the line after the character"},
        {"d_zi3", DoctorLayer::kVoiceAfterZi, "the line after the character"},
        {"d_zi4", DoctorLayer::kVoiceAfterZi, "the line after the character"},
        {"d_zi5", DoctorLayer::kVoiceAfterZi, "the line after the character"},
        {"d_zi6", DoctorLayer::kVoiceAfterZi, "the line after the character"},
        {"DOCTOR1_MENTOR1", Doctor1::kSecondVoiceAfter, "the guide's second line"},
        {"doctor1_2_1.wav", Doctor1::kLeaveAfterSecondVoice, "the guide's leave, which silences it"},
        {"DOCTOR3_MENTOR2", Doctor3::kSecondVoiceAfter, "the guide's second line"},
        {"doctor3_2_1.wav", Doctor3::kLeaveAfterSecondVoice, "the guide's leave, which silences it"},
        // Doctor 1's last part: its line, then the boy 0.5 s after the part is done.
        {"d1_6", doneAt + DoctorLayer::kGameOverAfter - DoctorLayer::kVoiceAfterZi, "the boy's closing line"},
        // Doctor 2: the bottle's sound with the character, the praise 0.8 s later; the part is done
        // when the bottle lands, 0.5 s before the praise.
        {"dianyao.wav", DoctorLayer::kVoiceAfterZi, "the praise"},
        {"xushi.wav", DoctorLayer::kVoiceAfterZi - Doctor2::kFlySeconds, "Doctor 2's praise"},
    };
    for (const Limit& l : limits) {
        const double length = lengthOf(l.sound);
        ASSERT_GT(length, 0.0) << l.sound << " is not in the generated resources";
        EXPECT_LT(length, l.before) << l.sound << " (" << length << " s) would be cut by " << l.what << " after " << l.before << " s";
    }
}

}  // namespace
