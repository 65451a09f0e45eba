// Helpers for the tests of the generated Resources/ (see ResourceFiles.h).
#include "tests/resources/ResourceFiles.h"

#include <png.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace restest {

// The environment wins; the build's own folders (compiled in) are the fallback, so the tests also run
// straight from the build tree.
std::string resourcesRoot() {
    const char* env = std::getenv("ZG_RESOURCES");
    // An empty variable counts as unset, so setting ZG_RESOURCES to nothing still gives the
    // compiled-in folder.
    return env && *env ? env : ZG_RESOURCES_DIR;
}

std::string sourceRoot() {
    const char* env = std::getenv("ZG_SOURCE");
    return env && *env ? env : ZG_SOURCE_DIR;
}

const std::vector<std::string>& searchPaths() {
    // Order matters here: resolve() tries these front to back and the first match wins, so moving
    // an entry can change which of two files with the same name is found.
    static const std::vector<std::string> paths = {
        "sound",     "scene",     "scene/shizi", "scene/dongwu", "scene/dongzuo", "scene/shuzi",
        "scene/doctor", "scene/qiguan", "scene/yanse", "scene/train", "sound/cha", "sound/doc",
        "sound/app", "sound/mou", "sound/zi",    "sound/jiang",  "sound/effect", "sound/other"};
    return paths;
}

// A name may carry its own folder: "sound/zi/guan1.mp3" is found directly under the root, while
// "guan1.mp3" is found only once the loop reaches "sound/zi".
std::optional<std::string> resolve(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty()) return std::nullopt;
    const fs::path root(resourcesRoot());
    // A folder with the wanted name is no match, and the search goes on past it.
    if (fs::is_regular_file(root / name)) return (root / name).string();
    for (const std::string& sp : searchPaths()) {
        if (fs::is_regular_file(root / sp / name)) return (root / sp / name).string();
    }
    return std::nullopt;
}

// A file that cannot be opened gives an empty string, not an error, so callers that must tell
// missing from empty call resolve() first.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string fillFormat(const std::string& format, long n) {
    char buf[512];
    // The argument's type has to match the conversion: "%ld" reads a long, "%d" an int. With n =
    // 3, "a%d.png" becomes "a3.png"; results are cut at 511 characters.
    if (format.find("%ld") != std::string::npos) std::snprintf(buf, sizeof buf, format.c_str(), n);
    else std::snprintf(buf, sizeof buf, format.c_str(), static_cast<int>(n));
    return buf;
}

std::optional<Png> readPng(const std::string& path) {
    png_image image;
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Set between the two read calls: the first fills in the file's own format, and replacing it
    // makes the second convert to 8-bit RGBA. PNG_IMAGE_SIZE depends on it too, so a 10 x 4 image
    // takes 160 bytes.
    image.format = PNG_FORMAT_RGBA;
    Png png;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, which the index arithmetic in
    // Png::alpha relies on.
    if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return png;
}

namespace {

// Takes text such as "{{2,3},{40,50}}". Fewer than four numbers is a failure, though the outputs
// already read have been written by then.
bool parseRect(const char* s, int* x, int* y, int* w, int* h) {
    return s && std::sscanf(s, "{{%d,%d},{%d,%d}}", x, y, w, h) == 4;
}
bool parsePair(const char* s, int* a, int* b) { return s && std::sscanf(s, "{%d,%d}", a, b) == 2; }

// The value element after a <key> element.
const TiXmlElement* valueAfter(const TiXmlElement* key) { return key ? key->NextSiblingElement() : nullptr; }

// A plist dict is a flat run of key and value siblings, so the match is by key text and the result
// is the element after it. Only direct children are looked at, the first of duplicate keys wins,
// and a null dict gives null.
const TiXmlElement* lookup(const TiXmlElement* dict, const char* name) {
    for (const TiXmlElement* k = dict ? dict->FirstChildElement("key") : nullptr; k; k = k->NextSiblingElement("key")) {
        if (k->GetText() && std::strcmp(k->GetText(), name) == 0) return valueAfter(k);
    }
    return nullptr;
}

// Null passes through, so a missing key reaches parseRect and parsePair as null and fails there.
const char* textOf(const TiXmlElement* e) { return e ? e->GetText() : nullptr; }

}  // namespace

std::optional<FrameList> readFrameList(const std::string& path) {
    stage::test::XmlDocument xml(readFile(path));
    if (!xml.ok()) return std::nullopt;
    const TiXmlElement* top = xml.root->FirstChildElement("dict");
    const TiXmlElement* frames = lookup(top, "frames");
    const TiXmlElement* meta = lookup(top, "metadata");
    if (!frames || !meta) return std::nullopt;
    FrameList list;
    // The format and texture name are optional and keep their defaults when absent; the size is
    // required.
    if (const char* f = textOf(lookup(meta, "format"))) list.format = std::atoi(f);
    if (const char* t = textOf(lookup(meta, "textureFileName"))) list.textureFileName = t;
    if (!parsePair(textOf(lookup(meta, "size")), &list.width, &list.height)) return std::nullopt;
    for (const TiXmlElement* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const TiXmlElement* d = valueAfter(k);
        if (!k->GetText() || !d) return std::nullopt;
        FrameEntry e;
        const TiXmlElement* rotated = lookup(d, "rotated");
        // Plist booleans are empty elements, so the answer is the element's name and not its text.
        // A missing key means not rotated.
        e.rotated = rotated && std::strcmp(rotated->Value(), "true") == 0;
        // One unreadable frame rejects the whole list, so a caller never gets a partial one.
        if (!parseRect(textOf(lookup(d, "frame")), &e.x, &e.y, &e.w, &e.h) ||
            !parsePair(textOf(lookup(d, "offset")), &e.offsetX, &e.offsetY) ||
            !parseRect(textOf(lookup(d, "sourceColorRect")), &e.sourceX, &e.sourceY, &e.sourceW, &e.sourceH) ||
            !parsePair(textOf(lookup(d, "sourceSize")), &e.sizeW, &e.sizeH)) {
            return std::nullopt;
        }
        // The map sorts by name, so the file's order is kept apart. A repeated name appears twice
        // here, while the map holds its last entry.
        list.order.push_back(k->GetText());
        list.frames[k->GetText()] = e;
    }
    return list;
}

std::vector<std::string> sceneSheets(const std::string& sceneXmlName) {
    std::vector<std::string> out;
    auto path = resolve(sceneXmlName);
    if (!path) return out;
    stage::test::XmlDocument xml(readFile(*path));
    const TiXmlElement* list = xml.root ? xml.root->FirstChildElement() : nullptr;
    if (!list) return out;
    int count = list->Attribute("resourceCount") ? std::atoi(list->Attribute("resourceCount")) : 0;
    const TiXmlElement* e = list->FirstChildElement();
    // Stops at the count or the last child, whichever comes first. A child without a path still
    // uses up one of the count: with a count of 3 and no path on the second, two names come back.
    for (int i = 0; i < count && e; ++i, e = e->NextSiblingElement()) {
        if (e->Attribute("path")) out.emplace_back(e->Attribute("path"));
    }
    return out;
}

}  // namespace restest
