// The text registry: text.xml in, texts by TextName out.
#include "Classes/KdText.h"

#include <gmock/gmock.h>

#include "tests/game/GameTestSupport.h"

using ::testing::ElementsAre;

namespace {

class KdTextTest : public gametest::GameTest {};

TEST_F(KdTextTest, ValueZeroReadsErrorTextAndEveryOtherValueNullText) {
    writeResource("text.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<texts>
  <text name="NULLTEXT" text="空"/>
  <text name="ERRORTEXT" text="出错了"/>
  <t name="NULLTEXT" text="second"/>
  <text name="LACKS_TEXT"/>
</texts>)");
    struct Case {
        int value;
        const char* text;
    };
    // Value 0 reads ERRORTEXT, and the other values tried, out-of-range ones included, read
    // NULLTEXT. The result is the first NULLTEXT entry, not "second".
    const Case cases[] = {{0, "出错了"}, {1, "空"}, {57, "空"}, {-1, "空"}};
    for (const Case& c : cases) {
        EXPECT_EQ(KdText::getInstance()->getText(static_cast<TextName>(c.value)), c.text) << c.value;
        EXPECT_EQ(Game::getInstance()->getText(static_cast<TextName>(c.value)), c.text) << c.value;
    }
    EXPECT_STREQ(KdText::getName(ERRORTEXT), "ERRORTEXT");
    EXPECT_STREQ(KdText::getName(static_cast<TextName>(57)), "NULLTEXT");

    // The log is emptied so that the next check sees the output of debug() alone.
    host().takeNewLogLines();
    KdText::getInstance()->debug();
    // debug() prints two lines per entry, with ERRORTEXT first although the file lists it second.
    // LACKS_TEXT does not appear, so an entry without a text is not stored.
    EXPECT_THAT(host().takeNewLogLines(),
                ElementsAre("message:ERRORTEXT", "value:出错了", "message:NULLTEXT", "value:空"));
}

TEST_F(KdTextTest, AMissingEntryOrFileReadsAsEmpty) {
    struct Case {
        const char* label;
        const char* textXml;  // null: no text.xml
    };
    // A missing entry, a missing file and a file without content must all give an empty text and
    // no failure.
    const Case cases[] = {
        {"no NULLTEXT entry", R"(<texts><text name="ERRORTEXT" text="e"/></texts>)"},
        {"no text.xml", nullptr},
        {"empty text.xml", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this reset the texts read in the previous case would still be there.
        gametest::resetGameSingletons();
        std::error_code ignored;
        gametest::fs::remove(resources() / "text.xml", ignored);
        if (c.textXml) writeResource("text.xml", c.textXml);
        EXPECT_EQ(KdText::getInstance()->getText(NULLTEXT), "");
    }
}

}  // namespace
