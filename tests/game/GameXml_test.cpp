// The shared registry-file reader: entries in file order, an entry without what it needs logged with
// its row and skipped, a file without a root element logged once; and the three registries reading
// their files through it.
#include "Classes/GameXml.h"

#include <gmock/gmock.h>

#include <cfloat>
#include <string>
#include <vector>

#include "tests/game/GameTestSupport.h"

using ::testing::ElementsAre;

namespace {

class GameXmlTest : public gametest::GameTest {};

TEST_F(GameXmlTest, ARegistryFileOffersEveryEntryInOrderAndLogsTheOnesItSkips) {
    writeResource("reg.xml", "<r>\n<a id='1'/>\n<b/>\n<c id='3'><inner id='no'/></c>\n</r>");
    std::vector<std::string> read;
    host().takeNewLogLines();
    EXPECT_TRUE(readRegistryFile({"Reg", "reg.xml", "an id", "nothing read"}, [&](const TiXmlElement& entry) {
        const char* id = xmlAttribute(&entry, "id");
        if (!id) return false;
        read.emplace_back(id);
        return true;
    }));
    EXPECT_THAT(read, ElementsAre("1", "3")) << "only the root's children are entries";
    EXPECT_THAT(host().takeNewLogLines(), ElementsAre("Reg: reg.xml entry at row 3 lacks an id; skipped"));

    struct Case {
        const char* label;
        const char* text;  // null: no file
    };
    for (const Case& c : {Case{"no file", nullptr}, Case{"empty file", ""}, Case{"not XML", "plain words"}}) {
        SCOPED_TRACE(c.label);
        std::error_code ignored;
        gametest::fs::remove(resources() / "gone.xml", ignored);
        if (c.text) writeResource("gone.xml", c.text);
        int offered = 0;
        EXPECT_FALSE(readRegistryFile({"Reg", "gone.xml", "an id", "nothing read"}, [&](const TiXmlElement&) {
            ++offered;
            return true;
        }));
        EXPECT_EQ(offered, 0);
        EXPECT_THAT(newLinesWith("Reg:"), ElementsAre("Reg: gone.xml has no root element; nothing read"));
    }
}

TEST_F(GameXmlTest, TheRegistriesSayWhichEntryTheySkipAndWhatItLacks) {
    writeResource("sound.xml", "<s>\n<e name='A' path='a.mp3' delay='1'/>\n<e name='B' path='b.mp3'/>\n</s>");
    writeResource("text.xml", "<t>\n<e name='NULLTEXT'/>\n</t>");
    writeResource("anim.xml", "<a>\n<e name='M' path='m' path2='m' delay='0.1' count='2'/>\n</a>");
    host().takeNewLogLines();
    KdSound::getInstance();
    KdText::getInstance();
    KdAnimation::getInstance()->addAnimationData("anim.xml");
    KdAnimation::getInstance()->addAnimationData("none.xml");
    EXPECT_THAT(newLinesWith("Kd"),
                ElementsAre("KdSound: sound.xml entry at row 3 lacks name, path or delay; skipped",
                            "KdText: text.xml entry at row 2 lacks name or text; skipped",
                            "KdAnimation: anim.xml entry at row 2 lacks one of name, path, path2, delay, count, "
                            "restore; skipped",
                            "KdAnimation: none.xml has no root element; nothing registered"));
}



std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// `levels` elements each inside the one before, then closed again.
std::string nested(int levels, const std::string& open = "<e>", const std::string& close = "</e>") {
    return repeated(open, levels) + repeated(close, levels);
}

TEST_F(GameXmlTest, ADocumentNestedDeeperThanTheLimitIsRefusedBeforeItIsParsed) {
    struct Case {
        const char* label;
        std::string text;
        bool read;
    };
    const Case cases[] = {
        {"at the limit", nested(kMaxGameXmlDepth), true},
        {"one level deeper", nested(kMaxGameXmlDepth + 1), false},
        // As deep as the damaged files that overflowed the stack.
        {"60000 levels", nested(60000), false},
        {"60000 levels never closed", nested(60000, "<e>", ""), false},
        {"with attributes", nested(60000, "<e a='1' b=\"x\">"), false},
        // What is not markup does not hide the nesting: a "/>" in text, a "</" in a quoted value,
        // an end tag inside a comment.
        {"'/>' in text", nested(60000, "<e>/>"), false},
        {"'</' in a value", nested(60000, "<e v='</e>'>"), false},
        {"end tags in comments", nested(60000, "<e><!-- </e> -->"), false},
        // Many elements side by side are not deep.
        {"60000 siblings", "<r>" + repeated("<e/>", 60000) + "</r>", true},
        {"'>' in values of siblings", "<r>" + repeated("<e a='>'/>", 60000) + "</r>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        host().takeNewLogLines();
        TiXmlDocument document;
        EXPECT_EQ(parseGameXml(c.text, document) != nullptr, c.read);
        EXPECT_EQ(newLinesWith("deeper than").size(), c.read ? 0u : 1u);
    }
    // Every reader goes through it: a deep data file is a file with no root element.
    writeResource("deep.xml", nested(60000));
    host().takeNewLogLines();
    EXPECT_FALSE(readRegistryFile({"Reg", "deep.xml", "an id", "nothing read"}, [](const TiXmlElement&) { return true; }));
    EXPECT_EQ(newLinesWith("has no root element").size(), 1u);
}

TEST_F(GameXmlTest, ANumberThatIsNotFiniteReadsAsAbsent) {
    TiXmlDocument document;
    const TiXmlElement* root = parseGameXml(
        "<e nan='nan' inf='inf' minf='-INF' big='1e300' small='-1e300' tiny='1e-320' plain='12.5px'/>", document);
    ASSERT_NE(root, nullptr);
    struct Case {
        const char* name;
        bool present;
        float value;
    };
    const Case cases[] = {{"nan", false, 0.0f},          {"inf", false, 0.0f},           {"minf", false, 0.0f},
                          {"big", true, FLT_MAX},         {"small", true, -FLT_MAX},      {"tiny", true, 0.0f},
                          {"plain", true, 12.5f},         {"missing", false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = -7.0f;
        EXPECT_EQ(xmlFloatAttribute(root, c.name, value), c.present);
        EXPECT_EQ(value, c.present ? c.value : -7.0f) << "an absent value leaves the float untouched";
    }
}

}  // namespace
