// Helpers for the tests of the generated Resources/: finding a name the way the game does (the root,
// then the eighteen search paths in order), reading files, decoding PNGs and reading frame lists.
// The data files themselves are read in the tests with TinyXML, as the game reads them (DataFile).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestXml.h"

namespace restest {

// $ZG_RESOURCES, else the build's Resources/.
std::string resourcesRoot();
// $ZG_SOURCE, else the repository the build was configured from (for the manifest).
std::string sourceRoot();

// The search paths the game appends at launch, in its order.
const std::vector<std::string>& searchPaths();
// The full path of the file the game would open for `name`, or nothing.
std::optional<std::string> resolve(const std::string& name);

std::string readFile(const std::string& path);

// "%d" or "%ld" filled with n through snprintf, exactly as the game's formats are filled.
std::string fillFormat(const std::string& format, long n);

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // not premultiplied
    uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};
std::optional<Png> readPng(const std::string& path);

struct FrameEntry {
    int x = 0, y = 0, w = 0, h = 0;     // in the atlas
    int offsetX = 0, offsetY = 0;
    bool rotated = false;
    int sourceX = 0, sourceY = 0, sourceW = 0, sourceH = 0;
    int sizeW = 0, sizeH = 0;           // sourceSize
};
struct FrameList {
    std::map<std::string, FrameEntry> frames;
    std::vector<std::string> order;
    int format = 0;
    std::string textureFileName;
    int width = 0, height = 0;
};
// Reads a frame list (the engine's sprite sheet format); nothing when it is not one.
std::optional<FrameList> readFrameList(const std::string& path);

// A data file found through the search paths and parsed as the game parses it. Fails the running test
// (and goes on) when the file is missing, is not XML or has no root element; `root` is null then.
class DataFile : public stage::test::XmlDocument {
public:
    explicit DataFile(const std::string& name) : XmlDocument(foundText(name)) {
        if (!resolve(name)) return;  // reported already
        EXPECT_FALSE(doc.Error()) << name << ": " << doc.ErrorDesc();
        EXPECT_TRUE(root) << name << " has no root element";
    }

private:
    static std::string foundText(const std::string& name) {
        auto path = resolve(name);
        EXPECT_TRUE(path) << name << " is not in " << resourcesRoot();
        return path ? readFile(*path) : std::string();
    }
};

// The sheet base names listed by a scene XML (root, first child, its first resourceCount children).
std::vector<std::string> sceneSheets(const std::string& sceneXmlName);

}  // namespace restest
