// The pictures the game ships decode row by row with the premultiplication folded in: the result must
// be what libpng's simplified reader gives, premultiplied by the exact formula, and damage inside the
// pixel data must still be refused.
#include <gtest/gtest.h>

#include <cstring>
#include <png.h>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "tests/support/Crc32.h"

using namespace stage;

namespace {

// PNG bytes of straight pixels (`channels` 3 or 4 a pixel) written with libpng's low-level writer.
std::vector<uint8_t> writePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y) rows.push_back(const_cast<png_bytep>(&pixels[size_t(y) * width * channels]));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What the simplified reader makes of the bytes, premultiplied by the formula in Image.h.
std::vector<uint8_t> referenceDecode(const std::vector<uint8_t>& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    png_image_free(&image);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        unsigned a = pixels[i + 3];
        for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * a + 127) / 255);
    }
    return pixels;
}

// The byte offset of the first IDAT chunk's data, and its length.
std::pair<size_t, size_t> firstIdat(const std::vector<uint8_t>& png) {
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        size_t length = size_t(png[pos]) << 24 | size_t(png[pos + 1]) << 16 | size_t(png[pos + 2]) << 8 | png[pos + 3];
        if (std::memcmp(&png[pos + 4], "IDAT", 4) == 0) return {pos + 8, length};
        pos += 12 + length;
    }
    return {0, 0};
}

TEST(PremultiplyAlpha, EveryColourAndAlphaInEveryPlaceOfARowIsRoundedExactly) {
    // All 65,536 (colour, alpha) pairs, each in every channel position, in a row whose length is not
    // a multiple of four pixels so that the tail is covered as well.
    std::vector<uint8_t> row;
    std::vector<uint8_t> expected;
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned c = 0; c < 256; ++c) {
            uint8_t p = static_cast<uint8_t>((c * a + 127) / 255);
            uint8_t other = static_cast<uint8_t>(255 - c);
            uint8_t q = static_cast<uint8_t>((other * a + 127) / 255);
            row.insert(row.end(), {uint8_t(c), other, uint8_t(c ^ 0x5a), uint8_t(a)});
            expected.insert(expected.end(), {p, q, static_cast<uint8_t>(((c ^ 0x5a) * a + 127) / 255), uint8_t(a)});
        }
    }
    row.insert(row.end(), {200, 100, 50, 128, 7, 8, 9, 0, 255, 255, 255, 255});
    expected.insert(expected.end(), {100, 50, 25, 128, 0, 0, 0, 0, 255, 255, 255, 255});
    Image::premultiplyAlpha(row.data(), row.size() / 4);
    ASSERT_EQ(row.size(), expected.size());
    for (size_t i = 0; i < row.size(); ++i) {
        ASSERT_EQ(row[i], expected[i]) << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << ")";
    }
}

TEST(FastPngRoad, GivesWhatTheSimplifiedReaderGivesForRgbaAndRgbOfAnySize) {
    std::mt19937 random(19);
    struct Case {
        int width, height, channels;
    };
    for (Case c : {Case{1, 1, 4}, Case{3, 5, 4}, Case{17, 9, 4}, Case{64, 33, 3}, Case{5, 2, 3}}) {
        std::vector<uint8_t> pixels(size_t(c.width) * c.height * c.channels);
        for (auto& b : pixels) b = static_cast<uint8_t>(random());
        // Some fully opaque and fully clear pixels too.
        if (c.channels == 4) {
            pixels[3] = 255;
            pixels[pixels.size() - 1] = 0;
        }
        std::vector<uint8_t> bytes = writePng(c.width, c.height, c.channels, pixels);
        ASSERT_FALSE(bytes.empty());
        std::string error;
        Image image = Image::decodePng(bytes.data(), bytes.size(), &error);
        ASSERT_FALSE(image.empty()) << error;
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        EXPECT_EQ(image.getPixels(), referenceDecode(bytes)) << c.width << "x" << c.height << "x" << c.channels;
    }
}

TEST(FastPngRoad, DamageInsideThePixelDataIsRefused) {
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> good = writePng(32, 32, 4, pixels);
    auto [at, length] = firstIdat(good);
    ASSERT_GT(length, 20u);

    struct Damage {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> damages;
    // A flipped bit in the compressed pixels: the chunk's CRC no longer matches.
    std::vector<uint8_t> flipped = good;
    flipped[at + length / 2] ^= 0x10;
    damages.push_back({"flipped bit", flipped});
    // The same flip with the CRC made to match: the inflated data is broken instead.
    std::vector<uint8_t> recrc = flipped;
    recrc[at + 2] ^= 0xff;  // the first deflate block header
    uint32_t crc = stage::test::crc32(&recrc[at - 4], length + 4);
    for (int i = 0; i < 4; ++i) recrc[at + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    damages.push_back({"broken deflate stream", recrc});
    // The pixel data cut short: an IDAT that holds half of what it had, with its CRC right.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at - 8));
    size_t half = length / 2;
    std::vector<uint8_t> chunk = {uint8_t(half >> 24), uint8_t(half >> 16), uint8_t(half >> 8), uint8_t(half), 'I', 'D', 'A', 'T'};
    chunk.insert(chunk.end(), good.begin() + static_cast<std::ptrdiff_t>(at), good.begin() + static_cast<std::ptrdiff_t>(at + half));
    crc = stage::test::crc32(&chunk[4], half + 4);
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
    cut.insert(cut.end(), chunk.begin(), chunk.end());
    const uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    cut.insert(cut.end(), iend, iend + 12);
    damages.push_back({"pixel data cut short", cut});

    for (const Damage& d : damages) {
        std::string error;
        EXPECT_TRUE(Image::decodePng(d.bytes.data(), d.bytes.size(), &error).empty()) << d.name;
        EXPECT_FALSE(error.empty()) << d.name;
    }
}

}  // namespace
