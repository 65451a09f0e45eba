// The character pages' readers of config.xml and config_bihua.xml on hand-made files: pages taken by
// position, attributes read by their leading digits, the capacities of the records held whatever
// the counts say, short strokes refused, and missing files or pages reported instead of read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ConfigPage.h"
#include "Classes/HelloWorld.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace {

// Collects the log lines while it lives.
struct LogLines {
    // Filled by the sink that the constructor installs; each entry is an owned copy of one logged
    // line.
    std::vector<std::string> lines;
    // The sink that was active before this object. Objects of this type have to end in the reverse
    // order of their creation, or an older sink would be put back too early.
    stage::LogSink previous;
    LogLines() {
        // The sink captures `this`, so the object has to stay where it was built: a copy would not
        // receive the lines. The text arrives as a string_view and is copied into a string,
        // because the view need not outlive the call.
        previous = stage::setLogSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    // Putting the old sink back also drops the lambda, which would otherwise write into a
    // destroyed object at the next log line.
    ~LogLines() { stage::setLogSink(previous); }
    // Matches any part of a line, so the tests can name only the words they care about and ignore
    // whatever the logger puts around them.
    bool has(const std::string& part) const {
        for (const std::string& l : lines) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

// Joins n copies of s without a separator; an n of 0 or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A filler animation. The copies are all alike, so a test that must recognise a certain slot puts
// an element with another path beside them.
const std::string kAni = R"(<a ani_id="7" ani_num="3" ani_path="f%d.png" ani_delay="0.5"/>)";

// A config.xml of three pages whose elements all have other names; page 3 is the one with content.
std::string threePages(const std::string& thirdPage) {
    // Page 1 holds a character with the voice wrong.mp3, so a reader that landed on the wrong page
    // would show it. The XML comment stands between the pages to prove that it does not count as
    // one. An empty thirdPage leaves a file of two pages.
    return R"(<?xml version="1.0"?><root version="2.5">
      <x page_id="one" page_bg="bg1_%d.png" page_zi_num="1"><zi end_voice="wrong.mp3"/></x>
      <!-- a comment between pages -->
      <y page_id="two" page_bg="bg2_%d.png" page_zi_num="0"/>)" +
           thirdPage + "</root>";
}

// The page mixes too much and too little: seven animations where six are read, step attributes
// past allstepnum, and a third character on a page that announces two. What lies beyond a limit
// has its own recognisable value, so reading too far shows up as a wrong field.
TEST(PageConfigReader, ReadsThePageByPositionAndEachAttributeByName) {
    const std::string page3 = R"(<whatever page_id="three" page_bg="bg_page%d.png" page_zi_num="2">
        <c touch_voice="t.mp3" end_voice="e.mp3" zi_begin="b.png" zi_end="z.png" allstepnum="5" zi_soruce_num="2"
           step0="0" step1="3" step2="6" step3="9" step4="12" step5="99" step6="77">
          <a ani_id="10" ani_num="12abc" ani_path="s0_%d.png" ani_delay="1.5"/>)" +
                              repeat(kAni, 5) + R"(<a ani_id="66" ani_num="9" ani_path="seventh%d.png" ani_delay="2"/>
        </c>
        <d end_voice="second.mp3" allstepnum="x"/>
        <e end_voice="third, beyond page_zi_num.mp3"/>
      </whatever>)";
    config_page page;
    std::string version;
    ASSERT_TRUE(readPageConfig(threePages(page3), 3, page, version));
    EXPECT_EQ(version, "2.5");
    EXPECT_EQ(page.page_id, "three");
    EXPECT_EQ(page.page_bg, "bg_page%d.png");
    ASSERT_EQ(page.page_zi_num, 2);
    const config_zi& zi = page.zi[0];
    EXPECT_EQ(zi.touch_voice, "t.mp3");
    EXPECT_EQ(zi.end_voice, "e.mp3");
    EXPECT_EQ(zi.zi_begin, "b.png");
    EXPECT_EQ(zi.zi_end, "z.png");
    EXPECT_EQ(zi.zi_soruce_num, 2);
    // allstepnum 5: steps 0 to 4 only.
    EXPECT_EQ(zi.allstepnum, 5);
    // Looks two entries past the five boundaries: step5="99" and step6="77" are in the file, but
    // allstepnum ends the reading first, so both entries keep 0.
    EXPECT_EQ(std::vector<int>(zi.step, zi.step + 7), (std::vector<int>{0, 3, 6, 9, 12, 0, 0}));
    EXPECT_EQ(zi.ani[0].ani_num, 12);  // "12abc"
    EXPECT_FLOAT_EQ(zi.ani[0].ani_delay, 1.5f);
    EXPECT_EQ(zi.ani[0].ani_id, 10);
    EXPECT_EQ(zi.ani[0].ani_path, "s0_%d.png");
    // Slot 5 is the last one read: the s0 animation fills slot 0 and the five fillers take slots 1
    // to 5.
    EXPECT_EQ(zi.ani[5].ani_path, "f%d.png");
    // The seventh animation is not read; slots 6 to 9 stay empty.
    for (int slot = 6; slot < config_zi::kAnimationSlots; ++slot) {
        EXPECT_TRUE(zi.ani[slot].ani_path.empty()) << slot;
        EXPECT_EQ(zi.ani[slot].ani_num, 0) << slot;
    }
    EXPECT_EQ(page.zi[1].end_voice, "second.mp3");
    EXPECT_EQ(page.zi[1].allstepnum, 0);  // no digits
    // The third element exists in the file, but page_zi_num is 2, so its record stays as it was
    // constructed.
    EXPECT_TRUE(page.zi[2].end_voice.empty());
}

// Here the file really holds more than the records can, so the reader has to stop at the capacity
// and not merely at the end of the elements.
TEST(PageConfigReader, CutsCountsAboveTheCapacitiesWithOneLineEach) {
    // 15 characters on a page that claims 20; the first asks for 30 step boundaries.
    std::string steps;
    // Each boundary is twice its index, so a value tells which attribute it came from: step19 is
    // 38.
    for (int s = 0; s < 30; ++s) steps += " step" + std::to_string(s) + "=\"" + std::to_string(s * 2) + "\"";
    const std::string first = "<c end_voice=\"first.mp3\" allstepnum=\"30\"" + steps + ">" + repeat(kAni, 6) + "</c>";
    const std::string page3 = "<p page_zi_num=\"20\">" + first + repeat("<c end_voice=\"next.mp3\"/>", 14) + "</p>";
    LogLines log;
    config_page page;
    std::string version;
    ASSERT_TRUE(readPageConfig(threePages(page3), 3, page, version));
    EXPECT_EQ(page.page_zi_num, config_page::kMaxZi);
    // The last record, index 12, is filled too: the cut drops only the characters from the 14th
    // on.
    EXPECT_EQ(page.zi[config_page::kMaxZi - 1].end_voice, "next.mp3");
    EXPECT_EQ(page.zi[0].allstepnum, config_zi::kMaxSteps);
    // Index 19 is the last place in the array and holds 19 * 2 = 38; step20 to step29 are left
    // out.
    EXPECT_EQ(page.zi[0].step[config_zi::kMaxSteps - 1], 38);
    EXPECT_TRUE(log.has("page_zi_num 20 is above 13; cut to 13")) << log.lines.size();
    EXPECT_TRUE(log.has("allstepnum 30 is above 20; cut to 20"));
}

// The opposite case to a count that is too high for the records: the count fits, but the elements
// run out. The reader lowers page_zi_num from 4 to 2, so code that loops up to it meets only
// characters that were read.
TEST(PageConfigReader, ReadsOnlyTheCharactersAPageHolds) {
    LogLines log;
    config_page page;
    std::string version;
    ASSERT_TRUE(readPageConfig(threePages("<p page_zi_num=\"4\"><c end_voice=\"a\"/><c end_voice=\"b\"/></p>"), 3, page,
                               version));
    EXPECT_EQ(page.page_zi_num, 2);
    EXPECT_TRUE(log.has("page 3 holds 2 of its 4 characters"));
}

TEST(PageConfigReader, ReportsAMissingRootOrPageAndLeavesAnEmptyPage) {
    struct Case {
        const char* what;
        std::string text;
        int page;
        const char* condition;
    };
    // Both ways of having no root come first, then both ways of missing a page. With an empty
    // third page the file has two pages, so 4 lies past the end, and 0 lies before the start
    // because pages count from 1.
    const std::vector<Case> cases = {
        {"empty file", "", 1, "ERROR !root"},
        {"not XML", "just words", 1, "ERROR !root"},
        {"page beyond the pages", threePages(""), 4, "ERROR !pageElement"},
        {"page 0", threePages(""), 0, "ERROR !pageElement"},
    };
    for (const Case& c : cases) {
        LogLines log;
        config_page page;
        // Old content is put in first, so the checks below prove that a failed read empties the
        // page and does not just leave it alone.
        page.page_zi_num = 5;
        page.zi[0].end_voice = "stale.mp3";
        std::string version = "stale";
        EXPECT_FALSE(readPageConfig(c.text, c.page, page, version)) << c.what;
        EXPECT_EQ(page.page_zi_num, 0) << c.what;
        EXPECT_TRUE(page.zi[0].end_voice.empty()) << c.what;
        // The log line names parseConfigXml although readPageConfig is called here, so changing
        // that text in the reader fails this test.
        EXPECT_TRUE(log.has("FUNCTION:parseConfigXml")) << c.what;
        EXPECT_TRUE(log.has(c.condition)) << c.what;
    }
}

// A config_bihua.xml whose second page holds `secondPage`.
std::string twoStrokePages(const std::string& secondPage) {
    // The first page carries the picture wrong.png, which would appear if the wrong page were
    // read. An empty secondPage leaves a file with one page.
    return "<b><p><z count=\"1\" zi_begin=\"wrong.png\"/></p>" + secondPage + "</b>";
}

// Only x gets a fraction, so x and y differ even for equal arguments and a swap would be noticed:
// point(3, 4) gives x 3.5 and y 4.
std::string point(int x, int y) {
    return "<pt x=\"" + std::to_string(x) + ".5\" y=\"" + std::to_string(y) + "\"/>";
}

// The three strokes set the count against the points in three ways: fewer than the file holds,
// more than it holds, and a number followed by letters.
TEST(PageStrokeReader, ReadsStrokesAndPointsByPosition) {
    const std::string page2 = "<q><z count=\"3\" zi_begin=\"trace.png\">"
                              "<s count=\"2\" sound=\"heng.mp3\">" + point(1, 2) + point(3, 4) + point(5, 6) + "</s>"
                              "<s count=\"4\" sound=\"shu.mp3\">" + point(7, 8) + point(9, 10) + point(11, 12) + "</s>"
                              "<s count=\"2abc\" sound=\"pie.mp3\">" + point(13, 14) + point(15, 16) + "</s>"
                              "</z><z count=\"1\" zi_begin=\"second.png\"><s count=\"2\">" + point(0, 0) + point(1, 1) +
                              "</s></z><z zi_begin=\"third, beyond page_zi_num.png\"/></q>";
    config_page page;
    // The stroke reader takes the number of characters from the page record, so this has to be set
    // before the call, as reading config.xml would do. With 2, the third z element is passed over.
    page.page_zi_num = 2;
    ASSERT_TRUE(readPageStrokes(twoStrokePages(page2), 2, page));
    const config_zi& zi = page.zi[0];
    EXPECT_EQ(zi.trace_image, "trace.png");
    ASSERT_EQ(zi.stroke_count, 3);
    EXPECT_EQ(zi.strokes[0].count, 2);  // the third point is not read
    // The second point is written as "3.5", so this also proves that coordinates are read with
    // their fraction, unlike the counts.
    EXPECT_FLOAT_EQ(zi.strokes[0].points[1].x, 3.5f);
    EXPECT_FLOAT_EQ(zi.strokes[0].points[2].x, 0.0f);
    EXPECT_EQ(zi.strokes[0].sound, "heng.mp3");
    // count 4 with three points: the count stays, the fourth point is (0, 0).
    EXPECT_EQ(zi.strokes[1].count, 4);
    EXPECT_FLOAT_EQ(zi.strokes[1].points[2].y, 12.0f);
    EXPECT_FLOAT_EQ(zi.strokes[1].points[3].x, 0.0f);
    EXPECT_FLOAT_EQ(zi.strokes[1].points[3].y, 0.0f);
    EXPECT_EQ(zi.strokes[2].count, 2);
    EXPECT_EQ(page.zi[1].trace_image, "second.png");
    EXPECT_TRUE(page.zi[2].trace_image.empty());
}

// The strokes are one of 40 points, two refused ones and 27 ordinary ones, 30 in all, which
// matches the announced count. Every cut here therefore comes from a capacity and not from missing
// elements.
TEST(PageStrokeReader, HoldsTheCapacitiesAndRefusesStrokesWithoutTwoPoints) {
    std::string manyPoints;
    for (int p = 0; p < 40; ++p) manyPoints += point(p, p);
    // The third stroke has two usable points in the file and is still refused: its count of -3
    // decides, and the log reports it as 0 points.
    std::string strokes = "<s count=\"40\" sound=\"long.mp3\">" + manyPoints + "</s>" +
                          "<s count=\"1\" sound=\"dot.mp3\">" + point(1, 1) + "</s>" +
                          "<s count=\"-3\" sound=\"negative.mp3\">" + point(1, 1) + point(2, 2) + "</s>";
    strokes += repeat("<s count=\"2\" sound=\"more.mp3\">" + point(1, 1) + point(2, 2) + "</s>", 27);
    LogLines log;
    config_page page;
    page.page_zi_num = 1;
    ASSERT_TRUE(readPageStrokes(twoStrokePages("<q><z count=\"30\">" + strokes + "</z></q>"), 2, page));
    const config_zi& zi = page.zi[0];
    EXPECT_EQ(zi.stroke_count, config_zi::kMaxStrokes);
    EXPECT_EQ(zi.strokes[0].count, BiHua::kMaxPoints);
    // Index 24 is the last point kept of the 40; point(24, 24) wrote its x as 24.5.
    EXPECT_FLOAT_EQ(zi.strokes[0].points[BiHua::kMaxPoints - 1].x, 24.5f);
    // Refused strokes keep their place and their voice, and cannot be traced.
    EXPECT_FALSE(zi.strokes[1].traceable());
    EXPECT_EQ(zi.strokes[1].sound, "dot.mp3");
    EXPECT_FALSE(zi.strokes[2].traceable());
    // The first stroke after the refused ones is read normally, so a refusal does not end the
    // reading of the character.
    EXPECT_TRUE(zi.strokes[3].traceable());
    EXPECT_TRUE(log.has("count 30 is above 20; cut to 20"));
    EXPECT_TRUE(log.has("stroke count 40 is above 25; cut to 25"));
    // The log counts strokes from 1, so stroke 2 is strokes[1].
    EXPECT_TRUE(log.has("stroke 2 has 1 points; it cannot be traced"));
    EXPECT_TRUE(log.has("stroke 3 has 0 points; it cannot be traced"));
}

// The character announces five strokes and holds one. stroke_count drops to 1, so loops over it do
// not reach empty strokes.
TEST(PageStrokeReader, ReadsOnlyTheStrokesACharacterHolds) {
    LogLines log;
    config_page page;
    page.page_zi_num = 1;
    ASSERT_TRUE(readPageStrokes(
        twoStrokePages("<q><z count=\"5\"><s count=\"2\">" + point(1, 1) + point(2, 2) + "</s></z></q>"), 2, page));
    EXPECT_EQ(page.zi[0].stroke_count, 1);
    EXPECT_TRUE(log.has("character 1 holds 1 of its 5 strokes"));
}

TEST(PageStrokeReader, ReportsAMissingRootOrPageAndClearsOldStrokes) {
    // The empty text has no root; the second text has a root but only one page, so page 2 is
    // missing.
    for (const auto& [text, pageNumber] : std::vector<std::pair<std::string, int>>{{"", 1}, {twoStrokePages(""), 2}}) {
        LogLines log;
        config_page page;
        page.page_zi_num = 1;
        // Left over from an earlier page, as it were: a failed read has to clear these, or the old
        // strokes could be traced on the new page.
        page.zi[0].stroke_count = 3;
        page.zi[0].strokes[0].count = 5;
        page.zi[0].trace_image = "stale.png";
        EXPECT_FALSE(readPageStrokes(text, pageNumber, page)) << pageNumber;
        EXPECT_EQ(page.zi[0].stroke_count, 0);
        EXPECT_EQ(page.zi[0].strokes[0].count, 0);
        EXPECT_TRUE(page.zi[0].trace_image.empty());
        EXPECT_TRUE(log.has("FUNCTION:parseBiHua"));
    }
}

// Values go into the last place of each array (step 19, animation 9, stroke 19 with point 24), so
// a copy that stops short of the end of an array is caught.
TEST(PageConfigRecords, CopyEveryField) {
    config_zi zi;
    zi.end_voice = "e.mp3";
    zi.step[19] = 7;
    zi.ani[9].ani_path = "last%d.png";
    zi.strokes[19].points[24] = {3, 4};
    zi.strokes[19].sound = "s.mp3";
    config_zi copy(zi);
    config_zi assigned;
    // Kept apart from the declaration on purpose: written as one statement, it would run the copy
    // constructor again and leave the assignment operator untested.
    assigned = zi;
    for (const config_zi* c : {&copy, &assigned}) {
        EXPECT_EQ(c->end_voice, "e.mp3");
        EXPECT_EQ(c->step[19], 7);
        EXPECT_EQ(c->ani[9].ani_path, "last%d.png");
        EXPECT_FLOAT_EQ(c->strokes[19].points[24].y, 4);
        EXPECT_EQ(c->strokes[19].sound, "s.mp3");
    }
}

// The page scene's readers find both files through the resource search paths, and the strokes are
// those of the page the scene was built for.
TEST(HelloWorldReaders, ReadTheFilesOfTheSearchPathsAndTheStrokesOfTheCurrentPage) {
    stage::test::TempDir dir("pages_readers");
    // ASSERT_TRUE returns from the lambda only, so it needs a void return type here, and a failed
    // open does not end the test itself. Binary mode keeps the bytes as given on every platform.
    auto write = [&](const std::string& name, const std::string& text) {
        FILE* f = std::fopen((dir.path() + "/" + name).c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    // Each page has its own voice here and its own picture in the stroke file, so the results show
    // which page each reader took.
    write("config.xml", "<r version=\"v\"><p page_zi_num=\"1\"><c end_voice=\"one.mp3\"/></p>"
                        "<p page_zi_num=\"1\"><c end_voice=\"two.mp3\"/></p></r>");
    write("config_bihua.xml", "<r><p><z count=\"1\" zi_begin=\"one.png\"/></p><p><z count=\"1\" zi_begin=\"two.png\"/></p></r>");
    stage::FileUtils& files = stage::FileUtils::getInstance();
    files.setResourceRoot(dir.path());
    config_page page;
    std::string version;
    // parseConfigXml also reads the strokes, and it does so for currentPage, so this is set first
    // and matches the page asked for.
    HelloWorld::currentPage = 2;
    EXPECT_TRUE(HelloWorld::parseConfigXml(2, page, version));
    EXPECT_EQ(version, "v");
    EXPECT_EQ(page.zi[0].end_voice, "two.mp3");
    // Only parseConfigXml has been called so far, so this picture shows that it filled in the
    // stroke data as well.
    EXPECT_EQ(page.zi[0].trace_image, "two.png");
    // parseBiHua goes by the current page, not by its argument.
    EXPECT_TRUE(HelloWorld::parseBiHua(1, page));
    EXPECT_EQ(page.zi[0].trace_image, "two.png");
    // Now the argument and the current page are swapped against the call before; the picture
    // changes to one.png, so currentPage alone picks the page.
    HelloWorld::currentPage = 1;
    EXPECT_TRUE(HelloWorld::parseBiHua(2, page));
    EXPECT_EQ(page.zi[0].trace_image, "one.png");
    // With config.xml still in place, the next call gets through the characters and fails at the
    // strokes.
    std::remove((dir.path() + "/config_bihua.xml").c_str());
    LogLines log;
    EXPECT_FALSE(HelloWorld::parseConfigXml(1, page, version));
    EXPECT_EQ(page.zi[0].end_voice, "one.mp3");  // what was read stays
    // The failure is logged under parseBiHua, which tells a missing stroke file from a missing
    // config.xml, although both make parseConfigXml return false.
    EXPECT_TRUE(log.has("FUNCTION:parseBiHua"));
}

}  // namespace
