// Fuzzes the PNG decoder: any bytes must give either an empty Image or a well-formed premultiplied
// picture, without reading past the input (AddressSanitizer) or undefined behaviour.
//
// Each input is decoded twice: as it is, and with every chunk's CRC recomputed. Without the second
// pass almost every mutation inside a chunk stops at libpng's CRC check and the decoder proper
// (inflate, filters, colour conversions, our premultiplication) is barely reached.
// libpng itself comes from the system and is not instrumented: its own reads of the input are checked
// through the sanitizer's interceptors only.
#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "tests/support/Crc32.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

using namespace stage;

namespace {

// A megapixel is plenty for the decoder's paths and keeps forged headers from costing time.
constexpr size_t kFuzzMaxPixels = size_t{1} << 20;

constexpr auto& crc32Of = stage::test::crc32;

// Rewrites the CRC of every complete chunk after the 8-byte signature.
void fixChunkCrcs(std::vector<uint8_t>& png) {
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        uint32_t length = uint32_t(png[pos]) << 24 | uint32_t(png[pos + 1]) << 16 | uint32_t(png[pos + 2]) << 8 | png[pos + 3];
        if (length > png.size() - pos - 12) break;
        uint32_t crc = crc32Of(&png[pos + 4], 4 + size_t(length));
        size_t at = pos + 8 + length;
        png[at] = uint8_t(crc >> 24);
        png[at + 1] = uint8_t(crc >> 16);
        png[at + 2] = uint8_t(crc >> 8);
        png[at + 3] = uint8_t(crc);
        pos = at + 4;
    }
}

void decodeAndCheck(const uint8_t* data, size_t size) {
    std::string error;
    Image image = Image::decodePng(data, size, &error, kFuzzMaxPixels);
    if (image.empty()) {
        if (error.empty()) std::abort();  // a failure must say why
        return;
    }
    const std::vector<uint8_t>& px = image.getPixels();
    if (image.getWidth() <= 0 || image.getHeight() <= 0 ||
        size_t(image.getWidth()) * size_t(image.getHeight()) > kFuzzMaxPixels ||
        px.size() != size_t(image.getWidth()) * size_t(image.getHeight()) * 4) {
        std::abort();
    }
    for (size_t i = 0; i < px.size(); i += 4) {
        // Premultiplied: no colour channel can exceed alpha.
        if (px[i] > px[i + 3] || px[i + 1] > px[i + 3] || px[i + 2] > px[i + 3]) std::abort();
    }
    const size_t byteCount = px.size();  // `px` empties when the texture takes the pixels
    RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(image), "fuzz.png");
    if (!texture || texture->getPixels().size() != byteCount) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decodeAndCheck(data, size);
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        std::vector<uint8_t> fixed(data, data + size);
        fixChunkCrcs(fixed);
        // An exactly sized heap block, so a read past its end is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[fixed.size()]);
        std::memcpy(exact.get(), fixed.data(), fixed.size());
        decodeAndCheck(exact.get(), fixed.size());
    }
    return 0;
}
