// Small pictures the tests write as files: PNG bytes made with libpng's simplified writer.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

namespace stage::test {

// A grey PNG of the given size, every pixel `value`. Empty when libpng refuses (it never does for a
// positive size).
inline std::vector<uint8_t> greyPng(int width, int height, uint8_t value = 128) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), value);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace stage::test
