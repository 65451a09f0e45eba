// Small pictures the tests write as files: PNG bytes made with libpng's simplified writer.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

namespace stage::test {

// PNG bytes of `pixels` (rows from the top, no padding) in one of libpng's simplified formats
// (PNG_FORMAT_GRAY: one byte a pixel, PNG_FORMAT_RGBA: four, straight alpha). Empty when libpng
// refuses (it never does for a positive size and enough pixels).
inline std::vector<uint8_t> pngOf(int width, int height, png_uint_32 format, const std::vector<uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    if (pixels.size() < PNG_IMAGE_SIZE(image)) return {};
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

// A grey PNG of the given size, every pixel `value`.
inline std::vector<uint8_t> greyPng(int width, int height, uint8_t value = 128) {
    return pngOf(width, height, PNG_FORMAT_GRAY,
                 std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), value));
}

// An RGBA PNG of the given pixels (four bytes each).
inline std::vector<uint8_t> rgbaPng(int width, int height, const std::vector<uint8_t>& pixels) {
    return pngOf(width, height, PNG_FORMAT_RGBA, pixels);
}

// An RGBA PNG whose every byte (red, green, blue and alpha of every pixel) is `value`.
inline std::vector<uint8_t> rgbaPng(int width, int height, uint8_t value) {
    return rgbaPng(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, value));
}

}  // namespace stage::test
