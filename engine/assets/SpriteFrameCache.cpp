// SpriteFrameCache: reading frame lists into sprite frames, and the frames by name. The keys accepted
// and the checks made are in SpriteFrameCache.h. A frame list's picture is loaded only once the list
// has proved to hold a frames dict. Each frame remembers the full path of the list it came from, which
// is what removeSpriteFramesFromFile() matches; a frame named like an existing one replaces it. A frame
// that cannot be used is skipped and logged (the first 8 per list, then a count) and the rest of the
// list still loads.
#include "engine/assets/SpriteFrameCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/Plist.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

#include <cmath>
#include <vector>

namespace stage {

// Empty until the first getInstance() and again after destroyInstance(). Nothing guards it with a
// lock, so both must stay on the main thread.
std::unique_ptr<SpriteFrameCache> SpriteFrameCache::instance_;

SpriteFrameCache& SpriteFrameCache::getInstance() {
    // A plain new is needed because the constructor is private, out of reach of std::make_unique.
    if (!instance_) instance_.reset(new SpriteFrameCache());
    return *instance_;
}

// A reference obtained earlier from getInstance() dangles after this. Sprite frames that others
// hold through a RefPtr stay alive.
void SpriteFrameCache::destroyInstance() { instance_.reset(); }

// ---------------------------------------------------------------------------------------------------
// Frame-list reading
// ---------------------------------------------------------------------------------------------------

namespace {

// What readFrame() extracts before anything is compared with the texture. The defaults matter: a
// frame without a rotated key is upright, and the numeric form never sets that flag.
struct ParsedFrame {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// Logs the first few problems of one frame list and a count of the rest.
class FrameListReport {
public:
    explicit FrameListReport(const std::string& source) : source_(source) {}
    // Runs when addFramesFromTree() returns, so the count follows the individual lines. With 11
    // problems, 8 are logged in full and this adds "3 more problems".
    ~FrameListReport() {
        if (problems_ > kLogged) log("SpriteFrameCache: %s: %d more problems", source_.c_str(), problems_ - kLogged);
    }
    void problem(const std::string& frameName, const std::string& what) {
        // Counting goes on past the limit because the destructor needs the total.
        if (++problems_ > kLogged) return;
        std::string name = frameName.size() <= 60 ? frameName : frameName.substr(0, 60) + "...";
        log("SpriteFrameCache: %s: frame \"%s\": %s", source_.c_str(), name.c_str(), what.c_str());
    }

private:
    static constexpr int kLogged = 8;
    // A reference, not a copy: the string passed in must outlive the report, as the caller's
    // source does in addFramesFromTree().
    const std::string& source_;
    int problems_ = 0;
};

// The first key wins when a dict has both. The result points into the dict and is valid only as
// long as the tree is.
const PlistValue* findEither(const PlistValue& dict, std::string_view key, std::string_view alternative) {
    const PlistValue* v = dict.find(key);
    return v ? v : dict.find(alternative);
}

// Reads one frame's dict; false (with a reason) when the frame must be skipped.
bool readFrame(const PlistValue& dict, ParsedFrame& out, std::string& reason, std::string& warning) {
    if (!dict.isDict()) {
        reason = "is not a dict";
        return false;
    }
    // The rect decides which form applies: once this key is found, the numeric keys are ignored,
    // even if the rect turns out to be malformed.
    if (const PlistValue* frame = findEither(dict, "frame", "textureRect")) {
        if (!Plist::tryParseRect(frame->asString(), out.rect)) {
            reason = formatString("malformed rect \"%s\"", frame->asString().substr(0, 40).c_str());
            return false;
        }
        if (const PlistValue* rotated = findEither(dict, "rotated", "textureRotated")) out.rotated = rotated->asBool();
        if (const PlistValue* offset = findEither(dict, "offset", "spriteOffset")) {
            if (!Plist::tryParseVec2(offset->asString(), out.offset)) {
                warning = "malformed offset, using {0,0}";
                // Set again after the failed parse, so the result does not depend on what the
                // parser left in the output.
                out.offset = Vec2::ZERO;
            }
        }
        // Set before the source size is looked up, so a frame without that key counts as
        // untrimmed.
        out.originalSize = out.rect.size;
        if (const PlistValue* source = findEither(dict, "sourceSize", "spriteSourceSize")) {
            if (!Plist::tryParseSize(source->asString(), out.originalSize)) {
                warning = "malformed sourceSize, using the frame's size";
                out.originalSize = out.rect.size;
            }
        }
        return true;
    }
    // All four are required. The offsets and original sizes read below are optional and become 0
    // when absent.
    if (dict.find("x") && dict.find("y") && dict.find("width") && dict.find("height")) {
        // The older, numeric form.
        auto number = [&dict](const char* key) {
            const PlistValue* v = dict.find(key);
            return v ? v->asFloat() : 0.0f;
        };
        out.rect = Rect(number("x"), number("y"), number("width"), number("height"));
        out.offset = Vec2(number("offsetX"), number("offsetY"));
        // The sign is dropped, so -64 is read as 64. Absent values give a 0 x 0 size, which the
        // next line replaces with the rect's own size.
        out.originalSize = Size(std::fabs(number("originalWidth")), std::fabs(number("originalHeight")));
        if (out.originalSize.empty()) out.originalSize = out.rect.size;
        return true;
    }
    reason = "has no frame rect (neither \"frame\" nor x/y/width/height)";
    return false;
}

// The frame's footprint in the atlas must lie inside the texture.
bool fitsInTexture(const ParsedFrame& f, const Texture2D& texture) {
    const Rect& r = f.rect;
    if (r.size.width < 0 || r.size.height < 0 || r.origin.x < 0 || r.origin.y < 0) return false;
    // The rect keeps the unrotated size, so the sides swap here. A 100x40 frame stored rotated at
    // {0,0} covers 40x100: it fits a 64x128 texture but not a 128x64 one.
    float across = f.rotated ? r.size.height : r.size.width;
    float down = f.rotated ? r.size.width : r.size.height;
    // Touching the far edge is allowed. A NaN in the rect passes the sign tests above but makes
    // one of these comparisons false, so the frame is rejected.
    return r.origin.x + across <= static_cast<float>(texture.getPixelsWide()) &&
           r.origin.y + down <= static_cast<float>(texture.getPixelsHigh());
}

// The picture a frame list names: metadata/textureFileName beside the list (or through the search
// paths), else the list's own name with ".png".
std::string textureNameFor(const PlistValue& root, const std::string& plistName, const std::string& fullPath) {
    const PlistValue* metadata = root.find("metadata");
    const PlistValue* fileName = metadata ? metadata->find("textureFileName") : nullptr;
    std::string name = fileName ? fileName->asString() : std::string();
    if (!name.empty()) {
        std::string beside = directoryOf(fullPath) + name;
        if (FileUtils::getInstance().isFileExist(beside)) return beside;
        // Built from the name as the caller gave it, not from the full path, so that
        // TextureCache::addImage() can resolve it through the search paths.
        return directoryOf(plistName) + name;
    }
    std::string base = fullPath;
    size_t slash = base.find_last_of('/');
    size_t dot = base.find_last_of('.');
    // Only a dot after the last slash is an extension. "a/hero.plist" becomes "a/hero.png", while
    // "atlas.v2/hero" keeps its directory intact and becomes "atlas.v2/hero.png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return base + ".png";
}

}  // namespace

size_t SpriteFrameCache::addSpriteFramesWithPlistData(std::string_view plistText, Texture2D* texture,
                                                      const std::string& sourceName) {
    if (!texture) {
        log("SpriteFrameCache: %s: no texture, no frames added", sourceName.c_str());
        return 0;
    }
    size_t added = 0;
    // The parsed tree is a temporary that lives until this statement ends, long enough because the
    // frames are built from values copied out of it into ParsedFrame.
    addFramesFromTree(Plist::parse(plistText, sourceName), *texture, sourceName, &added);
    return added;
}

bool SpriteFrameCache::addFramesFromTree(const PlistValue& root, Texture2D& texture, const std::string& source,
                                         size_t* added) {
    *added = 0;
    const PlistValue* frames = root.find("frames");
    // Tested here as well as in addFromResolvedFile(), since addSpriteFramesWithPlistData() comes
    // straight to this method.
    if (!frames || !frames->isDict()) {
        log("SpriteFrameCache: %s: no frames dict, no frames added", source.c_str());
        return false;
    }

    FrameListReport report(source);
    RefPtr<Texture2D> textureRef(&texture);
    for (const auto& [name, dict] : frames->asDict()) {
        // Declared inside the loop so that a rotation, offset or warning from one frame cannot
        // carry over to the next.
        ParsedFrame f;
        std::string reason, warning;
        if (!readFrame(dict, f, reason, warning)) {
            report.problem(name, reason);
            continue;
        }
        if (!fitsInTexture(f, texture)) {
            report.problem(name, formatString("rect {{%g,%g},{%g,%g}}%s lies outside the %dx%d texture",
                                              f.rect.origin.x, f.rect.origin.y, f.rect.size.width, f.rect.size.height,
                                              f.rotated ? " (rotated)" : "", texture.getPixelsWide(),
                                              texture.getPixelsHigh()));
            continue;
        }
        // Reported only once the frame is known to fit, so a rejected frame takes up one problem,
        // not two. The frame is still added.
        if (!warning.empty()) report.problem(name, warning);
        // Replaces the source along with the frame. A name taken over by a second list therefore
        // survives the removal of the first.
        frames_.insert_or_assign(name, Entry{SpriteFrame::create(textureRef, f.rect, f.rotated, f.offset, f.originalSize),
                                             source});
        // Counts frames stored, including those that replaced an existing name.
        ++*added;
    }
    return true;
}

bool SpriteFrameCache::addFromResolvedFile(const std::string& plistName, const std::string& fullPath,
                                           Texture2D* texture, const std::string& textureName) {
    std::vector<uint8_t> bytes;
    if (!FileUtils::readFile(fullPath, bytes)) {
        log("SpriteFrameCache: cannot read %s", fullPath.c_str());
        return false;
    }
    const PlistValue root =
        Plist::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fullPath);
    if (!root.find("frames") || !root.find("frames")->isDict()) {
        log("SpriteFrameCache: %s: no frames dict, no frames added", fullPath.c_str());
        return false;
    }

    // Keeps a texture loaded here alive until the frames are built; below, texture is only a raw
    // pointer to it.
    RefPtr<Texture2D> loaded;
    if (!texture) {
        // An empty name means the caller left the choice to the list.
        std::string name = textureName.empty() ? textureNameFor(root, plistName, fullPath) : textureName;
        loaded = TextureCache::getInstance().addImage(name);
        if (!loaded) {
            log("SpriteFrameCache: %s: texture %s not loaded, no frames added", fullPath.c_str(), name.c_str());
            return false;
        }
        texture = loaded.get();
    }
    size_t added = 0;
    // The full path becomes each frame's source. The count is dropped, so a list whose frames were
    // all skipped still returns true.
    return addFramesFromTree(root, *texture, fullPath, &added);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    // The explicit std::string selects the overload that takes a texture name; an empty one asks
    // for the name to be derived.
    return addSpriteFramesWithFile(plistName, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName) {
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(plistName);
    if (fullPath.empty()) {
        log("SpriteFrameCache: frame list not found: %s", plistName.c_str());
        return false;
    }
    return addFromResolvedFile(plistName, fullPath, nullptr, textureName);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, Texture2D* texture) {
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(plistName);
    if (fullPath.empty()) {
        log("SpriteFrameCache: frame list not found: %s", plistName.c_str());
        return false;
    }
    // Must be caught here, because addFromResolvedFile() takes a null texture as a request to load
    // one.
    if (!texture) {
        log("SpriteFrameCache: %s: no texture, no frames added", fullPath.c_str());
        return false;
    }
    return addFromResolvedFile(plistName, fullPath, texture, std::string());
}

// ---------------------------------------------------------------------------------------------------
// Frames by name
// ---------------------------------------------------------------------------------------------------

void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    if (!frame) {
        log("SpriteFrameCache: no frame given for \"%s\"", name.c_str());
        return;
    }
    // The empty source differs from any resolved path, so unloading a frame list leaves this frame
    // in place.
    frames_.insert_or_assign(name, Entry{std::move(frame), std::string()});
}

RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    // The caller gets its own reference, so the frame outlives its removal from the cache.
    return it == frames_.end() ? nullptr : it->second.frame;
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNames() const {
    std::vector<std::string> names;
    names.reserve(frames_.size());
    // The order is that of the map's keys, a plain character comparison: "B.png" comes before
    // "a.png".
    for (const auto& entry : frames_) names.push_back(entry.first);
    return names;
}

// An unknown name is ignored.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFrames() { frames_.clear(); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistName) {
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(plistName);
    // The fallback reaches frames recorded by addSpriteFramesWithPlistData() under a source name
    // that is not a file.
    const std::string& source = fullPath.empty() ? plistName : fullPath;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // Erasing from a map invalidates only the erased iterator, and erase() returns the next
        // one, so the walk continues safely.
        it = it->second.source == source ? frames_.erase(it) : std::next(it);
    }
}

}  // namespace stage
