// Image: PNG decoding through libpng's simplified API, premultiplication and the raw-pixel
// constructors. The contract is in Image.h. Before libpng sees the bytes, chunksFitInData() walks the
// chunks up to IEND and refuses any chunk that claims more bytes than remain, because libpng allocates
// a chunk's declared length before reading it. The size limit is checked from the header, before the
// pixel buffer is allocated; a guard frees libpng's decoder state on every path out.
#include "engine/assets/Image.h"

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

#include <cassert>
#include <cstring>
#include <png.h>
#include <utility>

namespace stage {

namespace {

// Frees libpng's decoder state on every path out of decodePng.
struct PngImageGuard {
    png_image* image;
    ~PngImageGuard() { png_image_free(image); }
};

// libpng allocates a buffer of a chunk's declared length before it reads the chunk, so a forged length
// in a 100-byte file makes it ask for a gigabyte. Every chunk up to IEND must therefore fit in the
// bytes we actually have; a file cut inside a chunk is refused here as truncated. Bytes after IEND are
// ignored, as libpng ignores them.
bool chunksFitInData(const uint8_t* data, size_t size, std::string* reason) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        *reason = "not a PNG file (no PNG signature)";
        return false;
    }
    size_t pos = 8;
    while (pos < size) {
        if (size - pos < 12) {
            *reason = formatString("truncated: %zu stray bytes where a chunk should start at byte %zu", size - pos, pos);
            return false;
        }
        const uint8_t* chunk = data + pos;
        uint32_t length = uint32_t(chunk[0]) << 24 | uint32_t(chunk[1]) << 16 | uint32_t(chunk[2]) << 8 | chunk[3];
        char type[5];
        for (int i = 0; i < 4; ++i) {
            uint8_t c = chunk[4 + i];
            type[i] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? static_cast<char>(c) : '?';
        }
        type[4] = '\0';
        if (length > size - pos - 12) {
            *reason = formatString("truncated: chunk %s at byte %zu claims %u bytes, %zu remain", type, pos, length,
                                   size - pos - 12);
            return false;
        }
        pos += 12 + size_t(length);
        if (std::memcmp(type, "IEND", 4) == 0) break;
    }
    return true;
}

}  // namespace

void Image::premultiplyAlpha(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        unsigned a = rgba[3];
        if (a == 255) continue;
        // (c * a + 127) / 255 is c * a / 255 rounded to the nearest integer, exactly, for 8-bit c and a.
        rgba[0] = static_cast<uint8_t>((rgba[0] * a + 127) / 255);
        rgba[1] = static_cast<uint8_t>((rgba[1] * a + 127) / 255);
        rgba[2] = static_cast<uint8_t>((rgba[2] * a + 127) / 255);
    }
}

Image Image::decodePng(const uint8_t* data, size_t size, std::string* error, size_t maxPixels) {
    auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return Image();
    };
    if (!data || size == 0) return fail("no data");
    std::string reason;
    if (!chunksFitInData(data, size, &reason)) return fail(reason);

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    PngImageGuard guard{&png};

    // libpng reads only from [data, data + size): the memory reader reports a truncated stream as an
    // error instead of reading on.
    if (!png_image_begin_read_from_memory(&png, data, size)) return fail(png.message);
    if (png.width == 0 || png.height == 0) return fail("empty picture");
    uint64_t pixelCount = uint64_t{png.width} * png.height;
    if (pixelCount > maxPixels) {
        return fail(formatString("%ux%u is larger than the %zu pixels allowed", png.width, png.height, maxPixels));
    }

    png.format = PNG_FORMAT_RGBA;  // 8-bit sRGB, straight alpha, row 0 at the top
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return fail(png.message);

    premultiplyAlpha(pixels.data(), static_cast<size_t>(pixelCount));
    Image image;
    image.width_ = static_cast<int>(png.width);
    image.height_ = static_cast<int>(png.height);
    image.pixels_ = std::move(pixels);
    return image;
}

Image Image::decodePng(const uint8_t* data, size_t size, std::string_view nameForLog, size_t maxPixels) {
    std::string error;
    Image image = decodePng(data, size, &error, maxPixels);
    if (image.empty()) {
        log("Image: cannot decode %.*s: %s", static_cast<int>(nameForLog.size()), nameForLog.data(), error.c_str());
    }
    return image;
}

Image Image::loadFromFile(const std::string& name) {
    std::string full = FileUtils::getInstance().fullPathForFilename(name);
    if (full.empty()) {
        log("Image: file not found: %s", name.c_str());
        return Image();
    }
    std::vector<uint8_t> bytes;
    if (!FileUtils::readFile(full, bytes)) {
        log("Image: cannot read %s", full.c_str());
        return Image();
    }
    return decodePng(bytes.data(), bytes.size(), full);
}

Image Image::fromPremultipliedRgba(int width, int height, std::vector<uint8_t> pixels) {
    assert(width >= 0 && height >= 0 && "an image cannot have a negative size");
    assert(pixels.size() == size_t(width) * size_t(height) * 4 && "pixels must hold width * height RGBA8 values");
    Image image;
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height) * 4) return image;
    image.width_ = width;
    image.height_ = height;
    image.pixels_ = std::move(pixels);
    return image;
}

Image Image::fromStraightRgba(int width, int height, std::vector<uint8_t> pixels) {
    Image image = fromPremultipliedRgba(width, height, std::move(pixels));
    premultiplyAlpha(image.pixels_.data(), image.pixels_.size() / 4);
    return image;
}

std::vector<uint8_t> Image::takePixels() {
    width_ = height_ = 0;
    return std::exchange(pixels_, {});
}

}  // namespace stage
