// Fuzzes the frame-list reader and the plist reader beneath it: any bytes must be read without a
// crash, a read past the input or undefined behaviour, and every frame that is accepted must lie
// inside its texture. Every string in the parsed tree also goes through the "{x,y}" / "{{x,y},{w,h}}"
// parsers and every value through the as*() conversions.
#include "engine/assets/Plist.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace stage;

namespace {

void walk(const PlistValue& value, int depth) {
    if (depth > Plist::kMaxDepth + 1) std::abort();  // the reader promised to cut deeper nesting off
    (void)value.asInt();
    (void)value.asBool();
    if (!std::isfinite(value.asFloat())) std::abort();
    if (value.isString()) {
        Vec2 v;
        Rect r;
        if (Plist::tryParseVec2(value.asString(), v) && !(std::isfinite(v.x) && std::isfinite(v.y))) std::abort();
        if (Plist::tryParseRect(value.asString(), r) && !std::isfinite(r.size.width + r.size.height + r.origin.x + r.origin.y)) {
            std::abort();
        }
    }
    for (const auto& [key, child] : value.asDict()) walk(child, depth + 1);
    for (const PlistValue& child : value.asArray()) walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RefPtr<Texture2D> texture = Texture2D::createWithImage(
        Image::fromPremultipliedRgba(128, 64, std::vector<uint8_t>(128 * 64 * 4)), "fuzz.png");
    std::string_view text(reinterpret_cast<const char*>(data), size);

    walk(Plist::parse(text, "fuzz.plist"), 0);

    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithPlistData(text, texture, "fuzz.plist");
    for (const std::string& name : cache.getSpriteFrameNames()) {
        RefPtr<SpriteFrame> frame = cache.getSpriteFrameByName(name);
        if (!frame || frame->getTexture() != texture.get()) std::abort();
        const Rect& r = frame->getRect();
        float across = frame->isRotated() ? r.size.height : r.size.width;
        float down = frame->isRotated() ? r.size.width : r.size.height;
        if (!(r.origin.x >= 0 && r.origin.y >= 0 && across >= 0 && down >= 0 && r.origin.x + across <= 128 &&
              r.origin.y + down <= 64)) {
            std::abort();
        }
        if (!std::isfinite(frame->getOffset().x) || !std::isfinite(frame->getOriginalSize().width)) std::abort();
    }
    cache.removeSpriteFrames();
    return 0;
}
