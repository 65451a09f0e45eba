// The generated data files, read the way the game reads them: TinyXML, root element, first child
// element, next sibling element, attributes by name, integers by their leading digits. Also the sheets
// and the particle file, and the numbers the hub's pictures are drawn to.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "tests/resources/ResourceFiles.h"

using namespace restest;

namespace {

using Doc = DataFile;

// The game's rule for integers: the leading decimal digits.
int intAttr(const TiXmlElement* e, const char* name) {
    // A null element is treated like a missing attribute, so callers may pass the result of a
    // sibling walk unchecked.
    const char* v = e ? e->Attribute(name) : nullptr;
    EXPECT_TRUE(v) << "missing attribute " << name;
    // The failure is recorded above without ending the test, and -999 lets the caller go on. atoi
    // stops at the first character that is not a digit, so "12px" reads as 12 and text without
    // leading digits as 0.
    return v ? std::atoi(v) : -999;
}
// Works as intAttr does, but keeps the fraction: "99.5" reads as 99.5, where intAttr would give
// 99.
double numAttr(const TiXmlElement* e, const char* name) {
    const char* v = e ? e->Attribute(name) : nullptr;
    EXPECT_TRUE(v) << "missing attribute " << name;
    return v ? std::atof(v) : -999;
}

// One table's attributes. The name is a prefix, not a whole file name: the cell index and ".png"
// are added to it when the cells are looked up.
struct TableData {
    int count = 0;
    double width = 0, height = 0;
    std::string name;
};

TableData readTable(const TiXmlElement* e) {
    TableData t;
    t.count = intAttr(e, "count");
    t.height = numAttr(e, "height");
    t.width = numAttr(e, "width");
    const char* n = e ? e->Attribute("name") : nullptr;
    EXPECT_TRUE(n) << "a table without a name";
    t.name = n ? n : "";
    return t;
}

// Every frame of the sheets a scene XML lists, by name.
std::map<std::string, FrameEntry> sceneFrames(const std::string& sceneXml) {
    std::map<std::string, FrameEntry> all;
    for (const std::string& sheet : sceneSheets(sceneXml)) {
        auto plist = resolve(sheet + ".plist");
        EXPECT_TRUE(plist) << sheet << ".plist";
        // A sheet that cannot be found is a recorded failure, and the loop goes on so that the
        // frames of the other sheets are still collected.
        if (!plist) continue;
        auto list = readFrameList(*plist);
        EXPECT_TRUE(list) << sheet << ".plist is not a frame list";
        // insert leaves an existing key alone, so when two sheets hold a frame of the same name
        // the one listed first wins.
        if (list) all.insert(list->frames.begin(), list->frames.end());
    }
    return all;
}

// An upright rectangle in scene points with y up, so y0 is the bottom edge. Points on the edges
// count as inside.
struct Box {
    double x0, y0, x1, y1;
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
// The box of a picture of size (w, h) centred at (x, y) in scene points.
Box centredBox(double x, double y, double w, double h) { return {x - w / 2, y - h / 2, x + w / 2, y + h / 2}; }

// Gives (0, 0) after a recorded failure. A box made from that size shrinks to the single point at
// its centre, so later checks on it may fail as well.
std::pair<int, int> pictureSize(const std::string& name) {
    auto path = resolve(name);
    EXPECT_TRUE(path) << name;
    auto png = path ? readPng(*path) : std::nullopt;
    EXPECT_TRUE(png) << name << " is not a PNG";
    return png ? std::make_pair(png->width, png->height) : std::make_pair(0, 0);
}

}  // namespace

TEST(DataXml, HoldsTheFirstRunProgress) {
    Doc d("data.xml");
    ASSERT_TRUE(d.root);
    // The walk goes by position and not by tag name: the first child element of the root holds the
    // settings, its first child the list of stories.
    const TiXmlElement* settings = d.root->FirstChildElement();
    ASSERT_TRUE(settings);
    EXPECT_NE(intAttr(settings, "music"), 0) << "music starts on";
    EXPECT_NE(intAttr(settings, "teach"), 0) << "the tutorial starts on";
    EXPECT_EQ(intAttr(settings, "teachStep"), 0);
    const TiXmlElement* stories = settings->FirstChildElement();
    ASSERT_TRUE(stories);
    const TiXmlElement* story = stories->FirstChildElement();
    // The step to the next sibling runs only after the ASSERT in the body has held, so it is not
    // called on a null story. Elements after the fifth are not looked at.
    for (int i = 0; i < 5; ++i, story = story->NextSiblingElement()) {
        ASSERT_TRUE(story) << "story " << i << " is missing";
        SCOPED_TRACE("story " + std::to_string(i));
        EXPECT_EQ(intAttr(story, "light"), 0);
        EXPECT_EQ(intAttr(story, "pass"), 0);
        EXPECT_EQ(intAttr(story, "in"), 0);
        EXPECT_NE(intAttr(story, "lock"), 0) << "a page opens only once its story is finished";
    }
}

TEST(TextXml, HasBothFallbackTextsAndNoDuplicates) {
    Doc d("text.xml");
    ASSERT_TRUE(d.root);
    std::set<std::string> names;
    for (const TiXmlElement* e = d.root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // This must end the test at once: the next line builds a std::string from the attribute,
        // which must not be null.
        ASSERT_TRUE(e->Attribute("name") && e->Attribute("text")) << "line " << e->Row();
        // insert returns a pair whose second part is false when the name was already in the set.
        EXPECT_TRUE(names.insert(e->Attribute("name")).second) << "duplicate " << e->Attribute("name");
    }
    EXPECT_TRUE(names.count("ERRORTEXT"));
    EXPECT_TRUE(names.count("NULLTEXT"));
}

TEST(SoundXml, EveryEntryNamesAnExistingFileWithAPositiveDelay) {
    Doc d("sound.xml");
    ASSERT_TRUE(d.root);
    std::set<std::string> names;
    int entries = 0;
    for (const TiXmlElement* e = d.root->FirstChildElement(); e; e = e->NextSiblingElement(), ++entries) {
        const char* name = e->Attribute("name");
        const char* path = e->Attribute("path");
        const char* delay = e->Attribute("delay");
        ASSERT_TRUE(name && path && delay) << "line " << e->Row() << " lacks name, path or delay";
        EXPECT_TRUE(names.insert(name).second) << "duplicate entry " << name << " (the game keeps only the first)";
        EXPECT_TRUE(resolve(path)) << name << ": " << path << " does not exist";
        // atof gives 0 for text that is not a number, so a malformed delay fails here just as a
        // zero or negative one does.
        EXPECT_GT(std::atof(delay), 0.0) << name;
    }
    // With an empty list the loop body would not run and its checks would pass without having
    // looked at anything.
    EXPECT_GT(entries, 0);
    EXPECT_TRUE(names.count("ERRORSOUND"));
    EXPECT_TRUE(names.count("KDNULLSOUND"));
}

TEST(MainSceneXml, ListsItsSheetsAndBothTables) {
    Doc d("main/main_scene.xml");
    ASSERT_TRUE(d.root);
    const TiXmlElement* resources = d.root->FirstChildElement();
    ASSERT_TRUE(resources);
    const int count = intAttr(resources, "resourceCount");
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 10) << "the loading scene holds at most 10 sheet names";
    const TiXmlElement* e = resources->FirstChildElement();
    // A missing resourceCount comes back as -999, so the loop is skipped with the failure already
    // recorded. Sheets listed beyond the count are not checked.
    for (int i = 0; i < count; ++i, e = e->NextSiblingElement()) {
        ASSERT_TRUE(e) << "fewer sheets than resourceCount";
        ASSERT_TRUE(e->Attribute("path"));
        std::string base = e->Attribute("path");
        EXPECT_TRUE(resolve(base + ".png")) << base << ".png";
        EXPECT_TRUE(resolve(base + ".plist")) << base << ".plist";
    }
    const TiXmlElement* tables = resources->NextSiblingElement();
    ASSERT_TRUE(tables);
    // The two tables are told apart by order alone: the character table comes first, the story
    // table second.
    const TiXmlElement* shizi = tables->FirstChildElement();
    ASSERT_TRUE(shizi);
    const TiXmlElement* story = shizi->NextSiblingElement();
    ASSERT_TRUE(story);
    TableData s = readTable(shizi), t = readTable(story);
    EXPECT_GE(s.count, 1);
    EXPECT_LE(s.count, 5) << "one character cell per page flag";
    EXPECT_EQ(t.count, 5) << "one story cell per story, in story order";

    // Every cell the table views will ask for, and the frames the tables and the tutorial name.
    auto frames = sceneFrames("main/main_scene.xml");
    for (const TableData* table : {&s, &t}) {
        // The index is zero-based and a long to match %ld. A table named "cell_" with a count of 3
        // asks for cell_0.png, cell_1.png and cell_2.png.
        for (long i = 0; i < table->count; ++i) {
            std::string cell = fillFormat(table->name + "%ld.png", i);
            auto it = frames.find(cell);
            ASSERT_NE(it, frames.end()) << cell << " is in no sheet of main/main_scene.xml";
            // The size compared is the untrimmed one, so transparent margins cut off in the atlas
            // still count. The cast drops any fraction of the table's width.
            EXPECT_EQ(it->second.sizeW, static_cast<int>(table->width)) << cell;
            EXPECT_EQ(it->second.sizeH, static_cast<int>(table->height)) << cell;
        }
    }
    for (const char* name : {"shizi_table_bg.png", "story_table_bg.png", "main_lock.png", "main_tanhao.png"}) {
        EXPECT_TRUE(frames.count(name)) << name << " is in no sheet of main/main_scene.xml";
    }
}

// The hub's fixed numbers (slides, mark and tutorial spot positions, button places) against the sizes
// of the pictures drawn for them.
TEST(HubPictures, FitTheTablesSlidesMarksAndTutorialSpots) {
    Doc d("main/main_scene.xml");
    // The && chain tests each pointer before following it, which is what lets the next line walk
    // the same path without checks.
    ASSERT_TRUE(d.root && d.root->FirstChildElement() && d.root->FirstChildElement()->NextSiblingElement());
    const TiXmlElement* shiziElement = d.root->FirstChildElement()->NextSiblingElement()->FirstChildElement();
    ASSERT_TRUE(shiziElement && shiziElement->NextSiblingElement());
    TableData shizi = readTable(shiziElement), story = readTable(shiziElement->NextSiblingElement());
    auto frames = sceneFrames("main/main_scene.xml");
    // These checks come before the lookups with [] below, since [] on a missing name would quietly
    // add an empty entry.
    ASSERT_TRUE(frames.count("shizi_table_bg.png") && frames.count("story_table_bg.png"));
    ASSERT_TRUE(frames.count("main_lock.png") && frames.count("main_tanhao.png"));
    const FrameEntry& shiziBg = frames["shizi_table_bg.png"];
    const FrameEntry& storyBg = frames["story_table_bg.png"];
    auto [shiziButtonW, shiziButtonH] = pictureSize("button/button_shizi.png");
    auto [storyButtonW, storyButtonH] = pictureSize("button/button_story.png");
    // A button picture of 100 x 80 here would span x 24..124 and y 49..129.
    const Box shiziButton = centredBox(74, 89, shiziButtonW, shiziButtonH);
    const Box storyButton = centredBox(944, 93, storyButtonW, storyButtonH);

    // Character table: background anchored at its left middle at (-644, 80), slid by 765; the table
    // view starts at (20, 6) inside it.
    const double shiziOutLeft = -644 + 765;
    // Three cells of width 100 need a board at least 20 + 3 x 100 = 320 wide.
    EXPECT_GE(shiziBg.sizeW, 20 + shizi.count * shizi.width) << "the cells must lie on the board";
    EXPECT_LE(-644 + shiziBg.sizeW, shiziButton.x1) << "while in, the board hides behind the character button";
    // Out, the board's left edge is at -644 + 765 = 121 and the cells start at 141, so three cells
    // of width 100 would end at 441.
    EXPECT_LE(shiziOutLeft + 20 + shizi.count * shizi.width, storyButton.x0) << "once out, the cells stop short of the story button";
    // The anchor is at half height, so the bottom edge lies half a board below 80. A board 120
    // high gives 80 - 60 + 6 = 26.
    const double shiziCellBottom = 80 - shiziBg.sizeH / 2.0 + 6;
    const Box shiziCell0{shiziOutLeft + 20, shiziCellBottom, shiziOutLeft + 20 + shizi.width, shiziCellBottom + shizi.height};

    // Story table: background anchored at (1024, 80), slid by (count + 1) x width + 90; table at (70, 3).
    const double storySlide = (story.count + 1) * story.width + 90;
    // Five cells of width 100 give a slide of 6 x 100 + 90 = 690 and a left edge at 334. The cells
    // then run from 404 to 904, which leaves one cell width plus 20 free before the right edge at
    // 1024.
    const double storyOutLeft = 1024 - storySlide;
    EXPECT_GE(storyBg.sizeW, storySlide) << "once out, the board reaches the right edge";
    EXPECT_GE(storyBg.sizeW, 70 + story.count * story.width) << "the cells must lie on the board";
    const double storyCellBottom = 80 - storyBg.sizeH / 2.0 + 3;
    const Box storyCell0{storyOutLeft + 70, storyCellBottom, storyOutLeft + 70 + story.width, storyCellBottom + story.height};

    // Only the first listed sheet is opened for its pixels, while the frame rectangles come from
    // all sheets. The alpha reads below therefore need main_tanhao.png to be packed in that first
    // sheet.
    auto sheetPng = readPng(*resolve(sceneSheets("main/main_scene.xml").front() + ".png"));
    ASSERT_TRUE(sheetPng);
    // The marks at (111, 67) of a character cell lie wholly inside the cell: the lock picture, and what
    // can be seen of the "new" mark (it is also the tutorial spot's stencil, whose faint disc of alpha
    // 6/255 around the mark is larger than a cell).
    struct MarkBox {
        double x0, y0, x1, y1;  // from the picture's top left, y down
    };
    auto visibleBox = [&](const FrameEntry& m) {
        // Starts inside out, with the minimum at the far edge and the maximum at 0, so the first
        // visible pixel sets all four sides.
        MarkBox b{double(m.sizeW), double(m.sizeH), 0, 0};
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                // The limit lies well above the faint disc's 6, so the disc drops out and only the
                // mark itself widens the box.
                if (sheetPng->alpha(m.x + x, m.y + y) <= 32) continue;
                // x and y count within the trimmed rectangle; adding sourceX and sourceY turns
                // them into places in the untrimmed picture, which is what gets centred on the
                // cell.
                b.x0 = std::min(b.x0, double(m.sourceX + x));
                b.y0 = std::min(b.y0, double(m.sourceY + y));
                // The + 1 makes this the pixel's far edge: visible columns 3 to 7 give a box from
                // 3 to 8.
                b.x1 = std::max(b.x1, double(m.sourceX + x + 1));
                b.y1 = std::max(b.y1, double(m.sourceY + y + 1));
            }
        return b;
    };
    for (const char* mark : {"main_lock.png", "main_tanhao.png"}) {
        const FrameEntry& m = frames[mark];
        const MarkBox b = std::string(mark) == "main_lock.png" ? MarkBox{0, 0, double(m.sizeW), double(m.sizeH)} : visibleBox(m);
        EXPECT_GE(111 - m.sizeW / 2.0 + b.x0, 0) << mark;
        EXPECT_LE(111 - m.sizeW / 2.0 + b.x1, shizi.width) << mark;
        // The box is measured downwards from the top while the cell is measured upwards, so the
        // lower edge is sizeH - y1 above the picture's bottom. With sizeH 50 and y1 45 it stands
        // at 67 - 25 + 5 = 47.
        EXPECT_GE(67 - m.sizeH / 2.0 + (m.sizeH - b.y1), 0) << mark;
        EXPECT_LE(67 - m.sizeH / 2.0 + (m.sizeH - b.y0), shizi.height) << mark;
    }

    // The tutorial's spots lie on what they point at: the story button, the first story cell, the
    // character button, the first character cell (the cells as they stand once their table is out).
    EXPECT_TRUE(storyButton.contains(972, 52));
    // With five stories the first cell runs from 1004 - 6 x width to 1004 - 5 x width. A width of
    // 100 gives 404..504, which holds 410; a width of 90 gives 464..554, which does not.
    EXPECT_TRUE(storyCell0.contains(410, 57)) << "first story cell spans x " << storyCell0.x0 << ".." << storyCell0.x1;
    EXPECT_TRUE(shiziButton.contains(53, 61));
    // This cell starts at x 141, so the spot is 22 points in from its left edge.
    EXPECT_TRUE(shiziCell0.contains(163, 49)) << "first character cell spans x " << shiziCell0.x0 << ".." << shiziCell0.x1;

    // The spot is main_tanhao scaled by 3: a shape with a solid middle and clear corners.
    const FrameEntry& t = frames["main_tanhao.png"];
    // Takes a point of the untrimmed picture and reads it from the atlas. Points in the trimmed
    // margin have no pixels there and count as fully transparent.
    auto alphaAtSource = [&](int sx, int sy) -> int {
        if (sx < t.sourceX || sy < t.sourceY || sx >= t.sourceX + t.w || sy >= t.sourceY + t.h) return 0;
        return sheetPng->alpha(t.x + sx - t.sourceX, t.y + sy - t.sourceY);
    };
    EXPECT_EQ(alphaAtSource(t.sizeW / 2, t.sizeH / 2), 255);
    EXPECT_EQ(alphaAtSource(0, 0), 0);
}

TEST(OpeningPictures, TheDiscIsARoundTargetCentredOnItsPlace) {
    auto path = resolve("main/main_yuan.png");
    ASSERT_TRUE(path);
    auto disc = readPng(*path);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->width, disc->height) << "it turns about its centre";
    EXPECT_GE(disc->width, 120) << "a child's finger must find it";
    EXPECT_EQ(disc->alpha(disc->width / 2, disc->height / 2), 255);
    EXPECT_EQ(disc->alpha(0, 0), 0) << "transparent outside its round shape";
    // Its visible part is centred, so the box the game tests around (522, 196) is the disc's.
    int x0 = disc->width, x1 = -1;
    for (int x = 0; x < disc->width; ++x) {
        // Only the middle row is scanned. The centre pixel tested above lies in it, and that test
        // matters here: an empty row would leave x0 and x1 at their start values, whose average is
        // also the middle.
        if (disc->alpha(x, disc->height / 2) > 0) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
    }
    // x0 and x1 are pixel indices, hence width - 1: in a disc 120 wide the middle is 59.5. Visible
    // columns 2 to 119 average 60.5 and just pass.
    EXPECT_NEAR((x0 + x1) / 2.0, (disc->width - 1) / 2.0, 1.0);
}

// Every frame list in Resources/ describes its atlas truthfully.
TEST(SpriteSheets, FramesLieInsideTheirAtlasWithoutOverlapAndWithConsistentOffsets) {
    namespace fs = std::filesystem;
    int sheets = 0;
    for (const auto& entry : fs::recursive_directory_iterator(resourcesRoot())) {
        if (entry.path().extension() != ".plist") continue;
        auto list = readFrameList(entry.path().string());
        if (!list) continue;  // not a frame list (the particle file)
        ++sheets;
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(list->format, 2);
        // The texture name is taken relative to the folder of its list, not to the resource root.
        auto png = readPng((entry.path().parent_path() / list->textureFileName).string());
        ASSERT_TRUE(png) << "textureFileName " << list->textureFileName << " beside the list";
        EXPECT_EQ(png->width, list->width);
        EXPECT_EQ(png->height, list->height);
        // Holds pointers into list->frames, so it must not outlive the list. Each frame is
        // compared with those placed before it, which covers every pair once.
        std::vector<const FrameEntry*> placed;
        for (const std::string& name : list->order) {
            const FrameEntry& f = list->frames[name];
            SCOPED_TRACE(name);
            EXPECT_FALSE(f.rotated) << "the sheets are written unrotated";
            EXPECT_GE(f.x, 0);
            EXPECT_GE(f.y, 0);
            EXPECT_LE(f.x + f.w, list->width);
            EXPECT_LE(f.y + f.h, list->height);
            EXPECT_EQ(f.sourceW, f.w);
            EXPECT_EQ(f.sourceH, f.h);
            EXPECT_LE(f.sourceX + f.w, f.sizeW);
            EXPECT_LE(f.sourceY + f.h, f.sizeH);
            // Offset: centre of the trimmed rect minus centre of the source, y up.
            EXPECT_EQ(2 * f.offsetX, 2 * f.sourceX + f.w - f.sizeW);
            // Doubling both sides avoids halves. For a source 100 high with sourceY 10 and h 60
            // the right side is 100 - 20 - 60 = 20, an offset of +10: the picture sits nearer the
            // top.
            EXPECT_EQ(2 * f.offsetY, f.sizeH - 2 * f.sourceY - f.h);
            for (const FrameEntry* other : placed) {
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching is allowed: a frame at x 0 with width 10 and one at x 10
                // pass.
                bool apart = f.x + f.w <= other->x || other->x + other->w <= f.x || f.y + f.h <= other->y ||
                             other->y + other->h <= f.y;
                EXPECT_TRUE(apart) << "overlaps another frame";
            }
            placed.push_back(&f);
        }
    }
    EXPECT_GE(sheets, 1);
}

TEST(ParticleFile, HuaCarriesTheWholeKeySetAndItsTexture) {
    Doc d("hua.plist");
    ASSERT_TRUE(d.root);
    const TiXmlElement* dict = d.root->FirstChildElement("dict");
    ASSERT_TRUE(dict);
    std::map<std::string, const TiXmlElement*> values;
    // Keys and values are siblings in one flat dict, so each value is the element straight after
    // its key. A key that occurs twice keeps the later value.
    for (const TiXmlElement* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        ASSERT_TRUE(k->GetText() && k->NextSiblingElement());
        values[k->GetText()] = k->NextSiblingElement();
    }
    // The key set written down in tools/assetgen/README.md.
    const char* keys[] = {
        "maxParticles", "duration", "emissionRate", "emitterType", "particleLifespan", "particleLifespanVariance",
        "angle", "angleVariance", "sourcePositionx", "sourcePositiony", "sourcePositionVariancex",
        "sourcePositionVariancey", "speed", "speedVariance", "gravityx", "gravityy", "radialAcceleration",
        "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance", "rotationIsDir", "maxRadius",
        "maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond", "rotatePerSecondVariance",
        "startParticleSize", "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance",
        "rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance", "startColorRed",
        "startColorGreen", "startColorBlue", "startColorAlpha", "startColorVarianceRed", "startColorVarianceGreen",
        "startColorVarianceBlue", "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue",
        "finishColorAlpha", "finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue",
        "finishColorVarianceAlpha", "blendFuncSource", "blendFuncDestination", "textureFileName"};
    for (const char* key : keys) {
        // Stops before the lookup below, where [] would add a null element for a missing key.
        ASSERT_TRUE(values.count(key)) << key;
        const TiXmlElement* v = values[key];
        // The value's tag name is its type in a property list, such as real, integer or string.
        const std::string type = v->Value();
        if (std::strcmp(key, "textureFileName") == 0) {
            ASSERT_EQ(type, "string");
            ASSERT_TRUE(v->GetText());
            EXPECT_TRUE(resolve(v->GetText())) << "texture " << v->GetText();
        } else {
            EXPECT_TRUE(type == "real" || type == "integer") << key << " is a " << type;
            ASSERT_TRUE(v->GetText()) << key;
            char* end = nullptr;
            // strtod leaves end at the first character it could not use: "1.5" ends on the
            // terminator and passes, "1.5x" stops at the x and fails.
            std::strtod(v->GetText(), &end);
            EXPECT_EQ(*end, '\0') << key << " = " << v->GetText();
        }
    }
    // Both values can be read without checks, because the loop above has already ended the test if
    // either key or its text is missing.
    EXPECT_GT(std::atoi(values["maxParticles"]->GetText()), 0);
    EXPECT_GT(std::atof(values["particleLifespan"]->GetText()), 0);
}
