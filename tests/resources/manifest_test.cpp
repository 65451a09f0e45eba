// Every resource name of tests/resources/manifest.txt exists in the generated Resources/, found the
// way the game finds it (the root, then the search paths in order).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "tests/resources/ResourceFiles.h"

using namespace restest;

namespace {

// Checks a list of expected resource names against the generated files. The manifest is split into
// numbered lines of words; a line's first word picks the check, and an optional range turns one
// name pattern into many names. Sounds and texts are looked up in registries read once before the
// loop, frames in the sheets of their scene, and the rest by resolving the path.
std::vector<long> parseRange(const std::string& text) {
    std::vector<long> out;
    long a = 0, b = 0, step = 1;
    char dots[3] = {};
    // Without a step sscanf fills three values and step stays 1, so "0..7" gives 0 to 7 and
    // "0..10/5" gives 0, 5 and 10. "0.7" also fills three, and the test on dots rejects it.
    if (std::sscanf(text.c_str(), "%ld%2[.]%ld/%ld", &a, dots, &b, &step) >= 3 && std::string(dots) == "..") {
        for (long n = a; n <= b; n += step) out.push_back(n);
    } else {
        ADD_FAILURE() << "bad range '" << text << "'";
    }
    return out;
}

// Names of the children of a data file's root, by attribute "name".
std::set<std::string> registryNames(const std::string& file) {
    std::set<std::string> names;
    auto path = resolve(file);
    // An unresolved file gives an empty set, so each manifest line that needs it fails under its
    // own number.
    if (!path) return names;
    stage::test::XmlDocument xml(readFile(*path));
    for (const TiXmlElement* e = xml.root ? xml.root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (e->Attribute("name")) names.insert(e->Attribute("name"));
    }
    return names;
}

struct Line {
    int number;
    std::vector<std::string> words;
};

std::vector<Line> manifestLines() {
    std::vector<Line> lines;
    std::istringstream in(readFile(sourceRoot() + "/tests/resources/manifest.txt"));
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before any line is skipped, so the number matches the line in the file.
        ++number;
        if (raw.empty() || raw[0] == '#') continue;
        std::istringstream words(raw);
        Line l{number, {}};
        for (std::string w; words >> w;) l.words.push_back(w);
        // A line of blanks has no words; dropping it lets the test read words[0] unchecked.
        if (!l.words.empty()) lines.push_back(l);
    }
    return lines;
}

// Without a range the name is taken as it stands. A bad range has already added a failure and
// gives no names.
std::vector<std::string> expand(const std::string& name, const std::vector<std::string>& rest) {
    if (rest.empty()) return {name};
    std::vector<std::string> out;
    for (long n : parseRange(rest[0])) out.push_back(fillFormat(name, n));
    return out;
}

}  // namespace

TEST(Manifest, EveryNamedResourceExists) {
    const auto lines = manifestLines();
    ASSERT_GT(lines.size(), 50u) << "manifest.txt not found under " << sourceRoot();
    const auto sounds = registryNames("sound.xml");
    const auto texts = registryNames("text.xml");
    std::map<std::string, std::set<std::string>> framesByScene;
    int checked = 0;
    for (const Line& l : lines) {
        const std::string& kind = l.words[0];
        SCOPED_TRACE("manifest.txt:" + std::to_string(l.number));
        ASSERT_GE(l.words.size(), 2u);
        std::vector<std::string> rest(l.words.begin() + 2, l.words.end());
        if (kind == "file" || kind == "animation") {
            std::string previous;
            for (const std::string& name : expand(l.words[1], rest)) {
                auto path = resolve(name);
                EXPECT_TRUE(path) << name;
                ++checked;
                // Only animation frames that exist are compared, so after a missing frame the next
                // is held against the last one found.
                if (kind != "animation" || !path) continue;
                std::string bytes = readFile(*path);
                EXPECT_TRUE(bytes != previous) << name << " is the same picture as the frame before it";
                previous = std::move(bytes);
            }
            if (kind == "animation") {
                EXPECT_FALSE(rest.empty()) << "an animation needs a range";
            }
        } else if (kind == "frame") {
            ASSERT_GE(l.words.size(), 3u);
            const std::string& scene = l.words[1];
            // Each scene's sheets are read once. The entry is made before they load, so a sheet
            // that cannot be read is reported only on the scene's first line.
            if (!framesByScene.count(scene)) {
                auto& names = framesByScene[scene];
                auto sheets = sceneSheets(scene);
                EXPECT_FALSE(sheets.empty()) << scene << " lists no sheet";
                for (const std::string& sheet : sheets) {
                    auto plist = resolve(sheet + ".plist");
                    auto list = plist ? readFrameList(*plist) : std::nullopt;
                    EXPECT_TRUE(list) << sheet << ".plist";
                    if (list) names.insert(list->order.begin(), list->order.end());
                }
            }
            // The scene takes the second word here, so the range comes one word later than for
            // files.
            std::vector<std::string> more(l.words.begin() + 3, l.words.end());
            for (const std::string& name : expand(l.words[2], more)) {
                EXPECT_TRUE(framesByScene[scene].count(name)) << name << " is in no sheet of " << scene;
                ++checked;
            }
        } else if (kind == "sound") {
            EXPECT_TRUE(sounds.count(l.words[1])) << "sound.xml has no entry " << l.words[1];
            ++checked;
        } else if (kind == "text") {
            EXPECT_TRUE(texts.count(l.words[1])) << "text.xml has no entry " << l.words[1];
            ++checked;
        } else if (kind == "absent") {
            EXPECT_FALSE(resolve(l.words[1])) << l.words[1] << " must not be packaged";
            ++checked;
        } else {
            ADD_FAILURE() << "unknown kind '" << kind << "'";
        }
    }
    // Counts names after ranges are expanded, not lines, so ranges that shrink to little or
    // nothing are noticed.
    EXPECT_GT(checked, 300);
}
