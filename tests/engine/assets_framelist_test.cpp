// Plist reading (value types, conversions, "{x,y}" strings, broken XML) and the sprite-frame cache
// fed from frame lists: plain, rotated, trimmed and old-style frames, texture resolution, replacement
// and removal, and a table of broken frame lists.
#include <gtest/gtest.h>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Plist.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

#include <climits>

#include "tests/support/TempDir.h"
#include "tests/support/TestPictures.h"

using stage::test::greyPng;
using namespace stage;

// ===================================================================================================
// Plist
// ===================================================================================================

TEST(Plist, ReadsEveryValueType) {
    // The text holds one value of each kind and some awkward details: an escaped ampersand, spaces
    // around an integer, an empty string, an empty dict inside an array, and "count" given twice,
    // first 42 and then 43.
    PlistValue root = Plist::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>name</key><string>hua &amp; cao</string>
  <key>count</key><integer> 42 </integer>
  <key>life</key><real>0.25</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>empty</key><string></string>
  <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
  <key>nested</key><dict><key>inner</key><real>-1.5e2</real></dict>
  <key>count</key><integer>43</integer>
</dict></plist>)",
                                   "types.plist");
    // Fatal, because the lines below dereference what find returns, and find gives null on
    // anything but a dict.
    ASSERT_TRUE(root.isDict());
    EXPECT_EQ(root.find("name")->asString(), "hua & cao");
    EXPECT_EQ(root.find("count")->asInt(), 43) << "a repeated key keeps its last value";
    EXPECT_FLOAT_EQ(root.find("life")->asFloat(), 0.25f);
    EXPECT_TRUE(root.find("on")->asBool());
    EXPECT_FALSE(root.find("off")->asBool());
    // An empty <string> is still a value of string type, not an absent one.
    EXPECT_TRUE(root.find("empty")->isString());
    EXPECT_EQ(root.find("empty")->asString(), "");
    const PlistValue::Array& list = root.find("list")->asArray();
    // Fatal, so that the indexing below stays within the array.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_TRUE(list[2].isDict());
    // The exponent form is read too: -1.5e2 is -150.
    EXPECT_FLOAT_EQ(root.find("nested")->find("inner")->asFloat(), -150.0f);
    EXPECT_EQ(root.find("absent"), nullptr);
    EXPECT_EQ(root.find("name")->find("x"), nullptr) << "find on a non-dict";
    // Asking a string for its array gives an empty array, so callers can loop over the result
    // without checking the type first.
    EXPECT_TRUE(root.find("name")->asArray().empty());
}

// No conversion fails; each falls back to something usable. Integers clamp to the int range, so
// 2^40 becomes INT_MAX and -1e300 becomes INT_MIN, and fractions are cut off, 2.75 to 2. Strings
// give their leading number, or 0 without one. As a bool, "YES" is true but "12.5" is false,
// although the number 2.75 is true.
TEST(Plist, ConversionsForgiveMismatchedTypes) {
    struct Case {
        PlistValue value;
        int asInt;
        float asFloat;
        bool asBool;
        std::string asString;
    } cases[] = {
        {PlistValue::makeInteger(7), 7, 7.0f, true, "7"},
        {PlistValue::makeInteger(int64_t(1) << 40), INT_MAX, 1099511627776.0f, true, "1099511627776"},
        {PlistValue::makeReal(2.75), 2, 2.75f, true, "2.75"},
        {PlistValue::makeReal(-1e300), INT_MIN, 0.0f, true, "-1e+300"},  // beyond float: 0, not infinity
        {PlistValue::makeString("12.5"), 12, 12.5f, false, "12.5"},
        {PlistValue::makeString("YES"), 0, 0.0f, true, "YES"},
        {PlistValue::makeString("junk"), 0, 0.0f, false, "junk"},
        {PlistValue::makeBool(true), 1, 1.0f, true, "true"},
        {PlistValue(), 0, 0.0f, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

// Spaces and tabs are allowed around braces, commas and numbers, and numbers may be fractions or
// use an exponent: "2e1" is 20.
TEST(Plist, ParsesPointSizeAndRectStrings) {
    EXPECT_EQ(Plist::parseVec2("{3,-4}"), Vec2(3, -4));
    EXPECT_EQ(Plist::parseVec2(" { 1.5 ,\t2e1 } "), Vec2(1.5f, 20));
    EXPECT_EQ(Plist::parseSize("{64,32}"), Size(64, 32));
    EXPECT_EQ(Plist::parseRect("{{1,2},{30,40}}"), Rect(1, 2, 30, 40));
    EXPECT_EQ(Plist::parseRect("{ {1, 2} , { 30 , 40 } }"), Rect(1, 2, 30, 40));

    // Each text goes through both the point and the rect parser below, so an entry must be wrong
    // for both; a valid rect does not belong here. Several would pass a lenient number reader:
    // nan, inf and hex are forms that strtod accepts, and 1e999 is too large for a double. Others
    // have text left over after a complete value, as in "{1,2}x".
    const char* malformed[] = {"",       "{}",         "{1}",          "{1,2",        "1,2",         "{1;2}",
                               "{1,2}x", "{a,b}",      "{nan,1}",      "{inf,1}",     "{1e999,0}",   "{0x10,1}",
                               "{.,1}",  "{1e,1}",     "{{1,2},{3}}",  "{{1,2},{3,4}", "{{1,2}{3,4}}", "{1,2},{3,4}"};
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        ScopedLogCapture capture;
        // A malformed text gives zero plus a log line, so the result alone cannot be told from a
        // real "{0,0}".
        EXPECT_EQ(Plist::parseVec2(text), Vec2::ZERO);
        EXPECT_EQ(Plist::parseRect(text), Rect::ZERO);
        EXPECT_TRUE(capture.contains("Plist: malformed point"));
        EXPECT_TRUE(capture.contains("Plist: malformed rect"));
    }
    // The try form reports failure through its result and must leave the output as it was, even
    // though "{1,2}" was read before the bad second half.
    Rect untouched(9, 9, 9, 9);
    EXPECT_FALSE(Plist::tryParseRect("{{1,2},{3}}", untouched));
    EXPECT_EQ(untouched, Rect(9, 9, 9, 9));
}

TEST(Plist, BrokenXmlGivesNoneAndALogLine) {
    std::string deep;
    // None of the 2000 arrays is closed, so the text is broken XML however deep the parser goes.
    // The point is that such depth ends in a log line and not in an exhausted stack.
    for (int i = 0; i < 2000; ++i) deep += "<array>";
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    } cases[] = {
        {"empty", "", "empty file"},
        {"not XML", "this is not xml", "not valid XML"},
        {"unclosed", "<plist><dict><key>a</key>", "not valid XML"},
        {"mismatched tags", "<plist><dict></array></plist>", "not valid XML"},
        {"empty plist", "<plist></plist>", "<plist> holds no value"},
        {"absurdly deep", "<plist>" + deep, "not valid XML"},
    };
    // Each text is unusable as a whole, so the result is none rather than an empty dict, and the
    // log line must carry the file name passed to parse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture capture;
        EXPECT_TRUE(Plist::parse(c.text, "bad.plist").isNone());
        EXPECT_TRUE(capture.contains(std::string("Plist: bad.plist: ") + c.logged))
            << (capture.lines().empty() ? "(nothing logged)" : capture.lines()[0]);
    }
}

TEST(Plist, BrokenPartsOfGoodXmlAreLeftOutAndTheRestKept) {
    std::string nested = "<plist><dict><key>deep</key>";
    // Opened and closed the same number of times, so the XML itself is valid and only the nesting
    // limit is passed, by ten levels. "ok" comes after the deep value to show that reading goes on
    // behind it.
    for (int i = 0; i < Plist::kMaxDepth + 10; ++i) nested += "<array>";
    for (int i = 0; i < Plist::kMaxDepth + 10; ++i) nested += "</array>";
    nested += "<key>ok</key><integer>1</integer></dict></plist>";
    ScopedLogCapture capture;
    PlistValue deep = Plist::parse(nested, "deep.plist");
    EXPECT_EQ(deep.find("ok")->asInt(), 1);
    EXPECT_TRUE(capture.contains("nested deeper than"));

    // Drops the lines of the first half, so the messages checked below come from the second text.
    capture.clear();
    // Here a key is followed by another key, a string has no key, an element is unknown, and the
    // last key has nothing after it. Each fault costs only its own entry, and "good", which stands
    // behind most of them, must still arrive.
    PlistValue root = Plist::parse(R"(<plist><dict>
        <key>lonely</key><key>n</key><integer>12x</integer>
        <string>no key</string>
        <key>r</key><real>abc</real>
        <key>u</key><unknown/>
        <key>good</key><string>kept</string>
        <key>last</key></dict></plist>)",
                                   "parts.plist");
    EXPECT_EQ(root.find("good")->asString(), "kept");
    // "12x" keeps its leading number and is also logged as a bad integer, so a logged entry is not
    // necessarily a dropped one.
    EXPECT_EQ(root.find("n")->asInt(), 12);
    EXPECT_EQ(root.find("lonely"), nullptr);
    EXPECT_EQ(root.find("u"), nullptr);
    EXPECT_EQ(root.find("last"), nullptr);
    for (const char* logged : {"key \"lonely\" has no value", "bad integer", "expected <key>", "bad real",
                               "unknown element <unknown>", "key \"last\" has no value"}) {
        EXPECT_TRUE(capture.contains(logged)) << logged;
    }
}

// ===================================================================================================
// SpriteFrameCache
// ===================================================================================================

namespace {


// Builds one entry of the "frames" dict. The body goes in as raw XML, so a test can leave keys out
// or break them at will.
std::string frameEntry(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>\n";
}

// Wraps entries into a whole frame list. The size {64,32} is that of the fixture's sheet.png. An
// empty textureFileName leaves the key out altogether instead of writing an empty one, which is
// how a test gets a list that names no picture.
std::string frameList(const std::string& frames, const std::string& textureFileName = "sheet.png") {
    std::string metadata = "<key>format</key><integer>2</integer><key>size</key><string>{64,32}</string>";
    if (!textureFileName.empty()) metadata += "<key>textureFileName</key><string>" + textureFileName + "</string>";
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n" + frames +
           "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>\n";
}

// Gives each test its own directory as the resource root, fresh file, texture and frame
// singletons, and a loaded 64 x 32 sheet. Frame rects in the tests are chosen against that size.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    // The order matters: the picture must be on disk and the root set before addImage can find it,
    // and the old texture cache must go first, or it could answer with a texture from an earlier
    // test.
    void SetUp() override {
        write("sheet.png", greyPng(64, 32));
        FileUtils::destroyInstance();
        FileUtils::getInstance().setResourceRoot(root_);
        TextureCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        sheet_ = TextureCache::getInstance().addImage("sheet.png");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use sheet_
        // without checking it.
        ASSERT_TRUE(sheet_);
    }
    // Goes from the users down to what they use: the fixture's own reference, the frames that hold
    // textures, the texture cache, and last the file lookup.
    void TearDown() override {
        sheet_.reset();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
    }
    void write(const std::string& name, const std::string& text) { dir_.write(name, text); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) { dir_.write(name, bytes); }
    SpriteFrameCache& frames() { return SpriteFrameCache::getInstance(); }

    // Must stay declared before root_: members are initialised in declaration order, and root_
    // reads its path from dir_.
    stage::test::TempDir dir_{"zg_frames"};
    std::string root_ = dir_.path();
    RefPtr<Texture2D> sheet_;
};

}  // namespace

TEST_F(SpriteFrameCacheTest, ReadsPlainRotatedAndTrimmedFrames) {
    // The four entries cover a full frame, a trimmed one, a rotated one and one with nothing but
    // its rect, which shows the defaults. The file goes in under the root, and its metadata names
    // sheet.png.
    write("sheet.plist",
          frameList(frameEntry("plain.png",
                               "<key>frame</key><string>{{0,0},{16,8}}</string><key>offset</key><string>{0,0}</string>"
                               "<key>rotated</key><false/><key>sourceSize</key><string>{16,8}</string>") +
                    frameEntry("trimmed.png",
                               "<key>frame</key><string>{{0,8},{10,6}}</string><key>offset</key><string>{1,-2}</string>"
                               "<key>rotated</key><false/><key>sourceColorRect</key><string>{{4,3},{10,6}}</string>"
                               "<key>sourceSize</key><string>{16,8}</string>") +
                    // 30 wide x 10 tall, stored turned: covers 10 across and 30 down from (50,0); it
                    // would not fit unturned (50 + 30 > 64).
                    frameEntry("turned.png", "<key>frame</key><string>{{50,0},{30,10}}</string>"
                                             "<key>rotated</key><true/><key>sourceSize</key><string>{30,10}</string>") +
                    frameEntry("bare.png", "<key>frame</key><string>{{20,20},{5,5}}</string>")));

    ASSERT_TRUE(frames().addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(frames().getSpriteFrameCount(), 4u);

    RefPtr<SpriteFrame> plain = frames().getSpriteFrameByName("plain.png");
    ASSERT_TRUE(plain);
    // Compares the pointers, not the pictures: the list must get the very texture that SetUp
    // loaded, not a second copy of the same file.
    EXPECT_EQ(plain->getTexture(), sheet_.get()) << "the texture comes through the texture cache";
    EXPECT_EQ(plain->getRect(), Rect(0, 0, 16, 8));
    EXPECT_FALSE(plain->isRotated());

    RefPtr<SpriteFrame> trimmed = frames().getSpriteFrameByName("trimmed.png");
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->getRect(), Rect(0, 8, 10, 6));
    // The offset keeps its sign and is not folded into the rect, whose origin stays (0, 8).
    EXPECT_EQ(trimmed->getOffset(), Vec2(1, -2));
    EXPECT_EQ(trimmed->getOriginalSize(), Size(16, 8));

    RefPtr<SpriteFrame> turned = frames().getSpriteFrameByName("turned.png");
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->isRotated());
    EXPECT_EQ(turned->getRect(), Rect(50, 0, 30, 10)) << "the rect keeps the frame's own, unrotated size";
    EXPECT_EQ(turned->getOriginalSize(), Size(30, 10));

    RefPtr<SpriteFrame> bare = frames().getSpriteFrameByName("bare.png");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->getOffset(), Vec2::ZERO);
    EXPECT_EQ(bare->getOriginalSize(), Size(5, 5)) << "without sourceSize the frame is untrimmed";

    EXPECT_EQ(frames().getSpriteFrameByName("absent.png"), nullptr);
}

// The same facts come under other keys: separate numbers in "old.png", renamed strings in
// "new.png". Both styles share one list, so the style has to be recognised for each frame and not
// for the file.
TEST_F(SpriteFrameCacheTest, ReadsTheOlderNumericAndTheNewerKeyNames) {
    std::string list = frameList(
        frameEntry("old.png",
                   "<key>x</key><integer>2</integer><key>y</key><integer>3</integer>"
                   "<key>width</key><integer>10</integer><key>height</key><real>12</real>"
                   "<key>offsetX</key><real>1.5</real><key>offsetY</key><real>-1</real>"
                   "<key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>-16</integer>") +
        frameEntry("new.png", "<key>textureRect</key><string>{{4,4},{8,20}}</string><key>textureRotated</key><true/>"
                              "<key>spriteOffset</key><string>{2,2}</string>"
                              "<key>spriteSourceSize</key><string>{12,24}</string>"));
    // The texture is handed in, so nothing is loaded from disk and the last argument need not be
    // an existing file. The result is the number of frames added.
    EXPECT_EQ(frames().addSpriteFramesWithPlistData(list, sheet_, "mixed.plist"), 2u);
    RefPtr<SpriteFrame> old = frames().getSpriteFrameByName("old.png");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->getRect(), Rect(2, 3, 10, 12));
    EXPECT_EQ(old->getOffset(), Vec2(1.5f, -1));
    // The height was written as -16 and comes out as 16: the sign of an original size is dropped.
    EXPECT_EQ(old->getOriginalSize(), Size(14, 16));
    RefPtr<SpriteFrame> fresh = frames().getSpriteFrameByName("new.png");
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->isRotated());
    EXPECT_EQ(fresh->getOffset(), Vec2(2, 2));
    EXPECT_EQ(fresh->getOriginalSize(), Size(12, 24));
}

TEST_F(SpriteFrameCacheTest, BrokenFrameListsAreLoggedAndNeverCrash) {
    // Put in front of most of the broken entries below, so a count of 1 shows that a bad frame is
    // skipped without losing the good one.
    const std::string good = frameEntry("good.png", "<key>frame</key><string>{{0,0},{8,8}}</string>");
    struct Case {
        const char* what;
        std::string text;
        // Expected as the return value and also as the size of the cache, which is emptied before
        // each case.
        size_t framesAdded;
        const char* logged;
    } cases[] = {
        {"not XML at all", "\x89PNG\r\n garbage", 0, "not valid XML"},
        {"truncated", frameList(good).substr(0, 80), 0, "not valid XML"},
        {"no frames key", "<plist><dict><key>metadata</key><dict/></dict></plist>", 0, "no frames dict"},
        {"frames is not a dict", "<plist><dict><key>frames</key><array/></dict></plist>", 0, "no frames dict"},
        {"root is an array", "<plist><array><string>frames</string></array></plist>", 0, "no frames dict"},
        {"frame is a string", frameList(good + "<key>s.png</key><string>{{0,0},{1,1}}</string>"), 1, "is not a dict"},
        {"frame without a rect", frameList(good + frameEntry("norect.png", "<key>rotated</key><true/>")), 1,
         "has no frame rect"},
        {"rect with three numbers", frameList(good + frameEntry("r3.png", "<key>frame</key><string>{{0,0},{8}}</string>")),
         1, "malformed rect"},
        {"rect with words", frameList(good + frameEntry("rw.png", "<key>frame</key><string>{{a,b},{c,d}}</string>")), 1,
         "malformed rect"},
        {"rect as an integer", frameList(good + frameEntry("ri.png", "<key>frame</key><integer>5</integer>")), 1,
         "malformed rect"},
        {"rect past the right edge", frameList(good + frameEntry("wide.png", "<key>frame</key><string>{{60,0},{8,8}}</string>")),
         1, "outside the 64x32 texture"},
        {"rect past the bottom", frameList(good + frameEntry("low.png", "<key>frame</key><string>{{0,30},{8,8}}</string>")),
         1, "outside"},
        {"rotated footprint outside", frameList(good + frameEntry("rot.png", "<key>frame</key><string>{{40,0},{10,30}}</string><key>rotated</key><true/>")),
         1, "(rotated) lies outside"},
        {"negative origin", frameList(good + frameEntry("neg.png", "<key>frame</key><string>{{-1,0},{8,8}}</string>")), 1,
         "outside"},
        {"negative size", frameList(good + frameEntry("negsize.png", "<key>frame</key><string>{{8,8},{-4,4}}</string>")), 1,
         "outside"},
        {"huge numbers", frameList(good + frameEntry("huge.png", "<key>frame</key><string>{{1e38,1e38},{1e38,1e38}}</string>")),
         1, "outside"},
        {"old style outside", frameList(good + frameEntry("oldout.png", "<key>x</key><integer>0</integer><key>y</key><integer>0</integer><key>width</key><integer>100</integer><key>height</key><integer>1</integer>")),
         1, "outside"},
        {"bad offset keeps the frame", frameList(frameEntry("off.png", "<key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{x}</string>")),
         1, "malformed offset"},
        {"bad sourceSize keeps the frame", frameList(frameEntry("src.png", "<key>frame</key><string>{{0,0},{8,8}}</string><key>sourceSize</key><string>{{1,2}}</string>")),
         1, "malformed sourceSize"},
    };
    // Bounds are checked against the 64 x 32 sheet: "wide" ends at 60 + 8 = 68, "low" at 30 + 8 =
    // 38. "rot" is 10 x 30 at x = 40; unturned it would end at 50 and fit, but turned it covers 30
    // across and ends at 70. The truncated list is cut at 80 characters, in the middle of the name
    // "good.png". A bad offset or sourceSize is logged, but the frame stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, frames from the previous case would still be counted.
        frames().removeSpriteFrames();
        ScopedLogCapture capture;
        EXPECT_EQ(frames().addSpriteFramesWithPlistData(c.text, sheet_, "broken.plist"), c.framesAdded);
        EXPECT_EQ(frames().getSpriteFrameCount(), c.framesAdded);
        EXPECT_TRUE(capture.contains(c.logged)) << (capture.lines().empty() ? "(nothing logged)" : capture.lines()[0]);
    }

    ScopedLogCapture capture;
    // The last case above left its frame in the cache, so only the return value is checked here,
    // not the count.
    EXPECT_EQ(frames().addSpriteFramesWithPlistData(frameList(good), nullptr, "notex.plist"), 0u);
    EXPECT_TRUE(capture.contains("no texture"));
}

TEST_F(SpriteFrameCacheTest, FilesThatCannotBeUsedAddNothing) {
    // This list is valid but names a picture that is never written, so the failure comes from the
    // texture and not from the XML.
    write("nopic.plist", frameList(frameEntry("f.png", "<key>frame</key><string>{{0,0},{8,8}}</string>"), "gone.png"));
    write("garbage.plist", "<<<<");
    struct Case {
        const char* what;
        const char* plist;
        const char* logged;
    } cases[] = {
        {"missing frame list", "nothere.plist", "frame list not found: nothere.plist"},
        {"texture file missing", "nopic.plist", "texture gone.png not loaded"},
        {"not XML", "garbage.plist", "not valid XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture capture;
        EXPECT_FALSE(frames().addSpriteFramesWithFile(c.plist));
        // Nothing is cleared between the cases: each must add no frame, so the count stays 0
        // throughout.
        EXPECT_EQ(frames().getSpriteFrameCount(), 0u);
        EXPECT_TRUE(capture.contains(c.logged)) << (capture.lines().empty() ? "(nothing logged)" : capture.lines()[0]);
    }
    ScopedLogCapture capture;
    // The cast selects the overload that takes a texture object. A null one gives false, not a
    // crash.
    EXPECT_FALSE(frames().addSpriteFramesWithFile("nopic.plist", static_cast<Texture2D*>(nullptr)));
}

TEST_F(SpriteFrameCacheTest, FindsTheTextureBesideTheFrameList) {
    // A picture of the same name sits at the root, which a plain search would find first; the frame
    // list's own directory must win.
    write("sheet2.png", greyPng(8, 8));
    // The two pictures differ in size on purpose. The frame n.png is 32 x 16, which fits this one
    // but not the 8 x 8 one at the root, so a wrong choice would also lose the frame.
    write("sub/sheet2.png", greyPng(64, 32));
    write("sub/named.plist", frameList(frameEntry("n.png", "<key>frame</key><string>{{0,0},{32,16}}</string>"), "sheet2.png"));
    write("sub/plain.png", greyPng(40, 40));
    // The empty name leaves textureFileName out, so the picture has to be derived from the list's
    // own path: sub/plain.plist gives sub/plain.png.
    write("sub/plain.plist", frameList(frameEntry("p.png", "<key>frame</key><string>{{0,0},{40,40}}</string>"), ""));

    ASSERT_TRUE(frames().addSpriteFramesWithFile("sub/named.plist"));
    ASSERT_TRUE(frames().getSpriteFrameByName("n.png"));
    // The full path settles which of the two files of the same name was loaded.
    EXPECT_EQ(frames().getSpriteFrameByName("n.png")->getTexture()->getPath(), root_ + "/sub/sheet2.png");

    ASSERT_TRUE(frames().addSpriteFramesWithFile("sub/plain.plist"));
    ASSERT_TRUE(frames().getSpriteFrameByName("p.png"));
    EXPECT_EQ(frames().getSpriteFrameByName("p.png")->getTexture()->getPath(), root_ + "/sub/plain.png")
        << "without textureFileName the list's own name with .png";

    // The caller's texture, by name or as an object, overrides the metadata.
    ASSERT_TRUE(frames().addSpriteFramesWithFile("sub/named.plist", "sheet.png"));
    // The list is loaded a second time, and its n.png replaces the one that used sub/sheet2.png.
    // The frame fits the sheet as well, so the change of texture is the only difference.
    EXPECT_EQ(frames().getSpriteFrameByName("n.png")->getTexture(), sheet_.get());
    // A texture other than the sheet, so that the next check cannot pass on what the previous load
    // left behind.
    RefPtr<Texture2D> other = TextureCache::getInstance().addImage("sub/sheet2.png");
    ASSERT_TRUE(frames().addSpriteFramesWithFile("sub/named.plist", other.get()));
    EXPECT_EQ(frames().getSpriteFrameByName("n.png")->getTexture(), other.get());
}

TEST_F(SpriteFrameCacheTest, LaterFramesReplaceEarlierOnesAndRemovalFollowsTheSource) {
    // The frames are squares of sizes 1 to 4, so a size alone tells which list a frame came from.
    write("one.plist", frameList(frameEntry("shared.png", "<key>frame</key><string>{{0,0},{1,1}}</string>") +
                                 frameEntry("only1.png", "<key>frame</key><string>{{0,0},{2,2}}</string>")));
    write("two.plist", frameList(frameEntry("shared.png", "<key>frame</key><string>{{0,0},{3,3}}</string>") +
                                 frameEntry("only2.png", "<key>frame</key><string>{{0,0},{4,4}}</string>")));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("one.plist"));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("two.plist"));
    // 3 x 3 is two.plist's version; 1 x 1 would mean that the first one stayed.
    EXPECT_EQ(frames().getSpriteFrameByName("shared.png")->getRect().size, Size(3, 3));

    // one.plist's "shared.png" was replaced by two.plist's, so removing one.plist leaves it.
    frames().removeSpriteFramesFromFile("one.plist");
    // only1.png came from one.plist and was not replaced since, so it goes with its list.
    EXPECT_FALSE(frames().getSpriteFrameByName("only1.png"));
    ASSERT_TRUE(frames().getSpriteFrameByName("shared.png"));
    EXPECT_TRUE(frames().getSpriteFrameByName("only2.png"));

    RefPtr<SpriteFrame> direct = SpriteFrame::createWithTexture(sheet_, Rect(1, 1, 6, 7));
    // Takes the name over from two.plist, and with it the link to that list: the removal below
    // must not touch this frame.
    frames().addSpriteFrame(direct, "only2.png");
    EXPECT_EQ(frames().getSpriteFrameByName("only2.png"), direct);
    // A frame made from just a texture and a rect counts as untrimmed, so its original size is the
    // rect's.
    EXPECT_EQ(direct->getOriginalSize(), Size(6, 7));
    frames().removeSpriteFramesFromFile("two.plist");
    EXPECT_EQ(frames().getSpriteFrameByName("only2.png"), direct) << "a frame added directly is not two.plist's";
    // The replaced shared.png belongs to two.plist now, so removing that list takes it away.
    EXPECT_FALSE(frames().getSpriteFrameByName("shared.png"));

    frames().removeSpriteFrameByName("only2.png");
    EXPECT_EQ(frames().getSpriteFrameCount(), 0u);
    // An unknown name must be ignored.
    frames().removeSpriteFrameByName("never-there.png");
}

TEST_F(SpriteFrameCacheTest, FramesKeepTheirTextureAfterTheTextureCacheEmpties) {
    write("sheet.plist", frameList(frameEntry("f.png", "<key>frame</key><string>{{0,0},{8,8}}</string>")));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("sheet.plist"));
    // A plain pointer on purpose: it adds no reference that would keep the texture alive and spoil
    // the test. It is only compared, never dereferenced.
    Texture2D* texture = sheet_.get();
    sheet_.reset();
    // With the fixture's reference and the texture cache's both gone, the cached frame is all that
    // still holds the texture.
    TextureCache::getInstance().removeAllTextures();
    RefPtr<SpriteFrame> f = frames().getSpriteFrameByName("f.png");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getTexture(), texture);
    // Reads the texture's data to show that it is alive and whole: 64 * 32 * 4 = 8192 bytes.
    EXPECT_EQ(f->getTexture()->getPixels().size(), 64u * 32 * 4);
    // Empties the frame cache while f is still held; the frame, and through it the texture, must
    // outlive that.
    frames().removeSpriteFrames();
    EXPECT_EQ(frames().getSpriteFrameCount(), 0u);
    EXPECT_EQ(f->getTexture()->getReferenceCount(), 1u) << "only the frame we hold keeps it now";
}
