// Helpers the story resource tests share: a data file parsed the way the game parses it, the frames of
// the sheets a scene XML lists, the entries of an animation file, and the box a sprite takes in its
// parent, which the episodes' hit tests compare a touch with. They report what they cannot read through
// gtest, so a broken file fails the test that reads it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/resources/ResourceFiles.h"

namespace restest {

// A data file found through the search paths, parsed as the game parses it.
using Doc = DataFile;

// Every frame of the sheets a scene XML lists, by name.
inline std::map<std::string, FrameEntry> sceneFrames(const std::string& sceneXml) {
    std::map<std::string, FrameEntry> all;
    for (const std::string& sheet : sceneSheets(sceneXml)) {
        auto plist = resolve(sheet + ".plist");
        auto list = plist ? readFrameList(*plist) : std::nullopt;
        EXPECT_TRUE(list) << sheet << ".plist is missing or not a frame list";
        if (list) all.insert(list->frames.begin(), list->frames.end());
    }
    return all;
}

// A scene XML as the loading scene reads it: its first child's resourceCount (1 to 10) names as many
// sheets, each a picture and a frame list that exist.
inline void expectSheetList(const std::string& sceneXml) {
    Doc d(sceneXml);
    ASSERT_TRUE(d.root);
    const TiXmlElement* list = d.root->FirstChildElement();
    ASSERT_TRUE(list && list->Attribute("resourceCount"));
    const int count = std::atoi(list->Attribute("resourceCount"));
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 10) << "the loading scene holds at most 10 sheet names";
    int listed = 0;
    for (const TiXmlElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement(), ++listed) {
        ASSERT_TRUE(e->Attribute("path")) << "line " << e->Row();
        const std::string base = e->Attribute("path");
        EXPECT_TRUE(resolve(base + ".png")) << base << ".png";
        auto plist = resolve(base + ".plist");
        EXPECT_TRUE(plist && readFrameList(*plist)) << base << ".plist is missing or not a frame list";
    }
    EXPECT_EQ(listed, count) << "resourceCount must match the sheets listed; the loader reads only the first resourceCount";
}

struct AnimationEntry {
    std::string name, path;
    double delay = 0;
    int count = 0, restore = 0;
    int row = 0;
};

// The children of the root in order, with the six attributes the registry requires; integers by their
// leading digits, the delay as a double.
inline std::vector<AnimationEntry> readAnimationFile(const std::string& file) {
    std::vector<AnimationEntry> out;
    Doc d(file);
    if (!d.root) return out;
    for (const TiXmlElement* e = d.root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        bool complete = true;
        for (const char* attr : {"name", "path", "path2", "delay", "count", "restore"}) {
            if (!e->Attribute(attr)) {
                ADD_FAILURE() << file << " line " << e->Row() << " has no attribute " << attr;
                complete = false;
            }
        }
        if (!complete) continue;
        out.push_back({e->Attribute("name"), e->Attribute("path"), std::atof(e->Attribute("delay")),
                       std::atoi(e->Attribute("count")), std::atoi(e->Attribute("restore")), e->Row()});
    }
    return out;
}

// A box in scene points (y up).
struct Box {
    double x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool inside(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
    Box onScreen() const { return {std::max(x0, 0.0), std::max(y0, 0.0), std::min(x1, 1024.0), std::min(y1, 576.0)}; }
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

// The bounding box in the parent of a sprite of w x h points at (x, y) with anchor (ax, ay), scaled and
// turned by `rotation` degrees clockwise about its anchor.
inline Box spriteBox(double w, double h, double x, double y, double ax, double ay, double scale = 1.0,
                     double rotation = 0.0) {
    const double r = rotation * M_PI / 180.0;
    Box b{1e9, 1e9, -1e9, -1e9};
    for (auto [cx, cy] : {std::pair{-ax * w, -ay * h}, {(1 - ax) * w, -ay * h}, {-ax * w, (1 - ay) * h},
                          {(1 - ax) * w, (1 - ay) * h}}) {
        cx *= scale, cy *= scale;
        const double px = x + cx * std::cos(r) + cy * std::sin(r);
        const double py = y - cx * std::sin(r) + cy * std::cos(r);
        b = {std::min(b.x0, px), std::min(b.y0, py), std::max(b.x1, px), std::max(b.y1, py)};
    }
    return b;
}
// The same for a sprite showing a frame at its own size.
inline Box spriteBox(const FrameEntry& f, double x, double y, double ax, double ay, double rotation) {
    return spriteBox(f.sizeW, f.sizeH, x, y, ax, ay, 1.0, rotation);
}

}  // namespace restest
