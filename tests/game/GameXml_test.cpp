// The shared registry-file reader: entries in file order, an entry without what it needs logged with
// its row and skipped, a file without a root element logged once; and the three registries reading
// their files through it.
#include "Classes/GameXml.h"

#include <gmock/gmock.h>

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

}  // namespace
