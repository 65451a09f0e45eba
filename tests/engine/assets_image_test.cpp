// PNG decoding to premultiplied RGBA8 across colour types, broken and truncated files, the row-by-row
// road of the pictures the game ships against libpng's simplified reader, and Texture2D.
#include <gtest/gtest.h>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"

#include <array>
#include <random>
#include <cstring>
#include <png.h>
#include <sys/resource.h>

#include "tests/support/Crc32.h"
#include "tests/support/TempDir.h"

using namespace stage;

namespace {

// Writes a PNG with libpng's low-level writer, so that every colour type, bit depth and interlacing
// can be produced. `rows` holds the raw sample bytes of each row as PNG stores them (16-bit samples
// big-endian).
struct PngRecipe {
    // The size goes into IHDR unchecked, so it has to agree with `rows`; the defaults below
    // describe a plain 8-bit RGBA picture.
    int width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> transparency;  // tRNS for palette images
    // Needs `height` entries, because libpng reads that many row pointers, each holding a full
    // row: 2 pixels of 16-bit RGB take 2 * 3 * 2 = 12 bytes. Interlaced pictures are given as
    // whole rows too; libpng splits them into passes.
    std::vector<std::vector<uint8_t>> rows;
};

std::vector<uint8_t> encodePng(const PngRecipe& recipe) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test picture";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bitDepth, recipe.colorType,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty()) png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
    if (!recipe.transparency.empty()) {
        png_set_tRNS(png, info, recipe.transparency.data(), static_cast<int>(recipe.transparency.size()), nullptr);
    }
    std::vector<png_bytep> rowPointers;
    for (const auto& row : recipe.rows) rowPointers.push_back(const_cast<png_bytep>(row.data()));
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The CRC-32 PNG chunks carry (over chunk type and data).
constexpr auto& pngCrc = stage::test::crc32;

using Rgba = std::array<uint8_t, 4>;

Rgba pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    // Four bytes per pixel, rows packed without padding: (1, 1) in a picture 2 wide starts at (1 *
    // 2 + 1) * 4 = 12. Nothing is range checked, so callers assert the buffer size first.
    size_t i = (size_t(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// A 2 x 2 straight-alpha RGBA picture whose four pixels test the premultiplication:
// opaque, half, fully transparent, quarter.
PngRecipe rgbaPicture() {
    PngRecipe s;
    s.width = s.height = 2;
    s.rows = {{255, 0, 0, 255, 0, 255, 0, 128}, {0, 0, 255, 0, 200, 100, 50, 64}};
    return s;
}

// PNG bytes of straight 8-bit pixels (`channels` 3 or 4 a pixel, rows from the top).
std::vector<uint8_t> writePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    PngRecipe s;
    s.width = width;
    s.height = height;
    s.colorType = channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    size_t stride = size_t(width) * channels;
    for (int y = 0; y < height; ++y) s.rows.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(y * stride),
                                                        pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    return encodePng(s);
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

}  // namespace

TEST(ImageDecode, ConvertsEveryColourTypeToPremultipliedRgbaTopRowFirst) {
    struct Case {
        const char* what;
        PngRecipe recipe;
        std::vector<Rgba> expected;  // row by row, top row first
    };
    PngRecipe gray;
    gray.width = gray.height = 2;
    gray.colorType = PNG_COLOR_TYPE_GRAY;
    gray.rows = {{0, 255}, {128, 64}};

    PngRecipe grayAlpha = gray;
    grayAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grayAlpha.interlaced = true;
    grayAlpha.rows = {{200, 255, 200, 0}, {100, 51, 255, 128}};

    PngRecipe palette;
    palette.width = palette.height = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}, {10, 20, 30}};
    palette.transparency = {255, 0, 128};
    palette.rows = {{0, 1}, {2, 0}};

    PngRecipe rgb16;
    rgb16.width = rgb16.height = 2;
    rgb16.colorType = PNG_COLOR_TYPE_RGB;
    rgb16.bitDepth = 16;
    rgb16.rows = {{0xff, 0xff, 0, 0, 0, 0, /**/ 0, 0, 0xff, 0xff, 0, 0},
                  {0, 0, 0, 0, 0xff, 0xff, /**/ 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};

    // 16-bit samples without a gAMA chunk are as sRGB-encoded as 8-bit ones: 0x8080 is 128, not a
    // linear value to be brightened on the way to 8 bits.
    PngRecipe gray16;
    gray16.width = gray16.height = 2;
    gray16.colorType = PNG_COLOR_TYPE_GRAY;
    gray16.bitDepth = 16;
    gray16.rows = {{0x80, 0x80, 0x40, 0x40}, {0xc0, 0xc0, 0x10, 0x10}};

    PngRecipe rgba16;
    rgba16.width = rgba16.height = 2;
    rgba16.colorType = PNG_COLOR_TYPE_RGBA;
    rgba16.bitDepth = 16;
    rgba16.rows = {{0x80, 0x80, 0x40, 0x40, 0xc0, 0xc0, 0xff, 0xff, /**/ 0xff, 0xff, 0x80, 0x80, 0, 0, 0x80, 0x80},
                   {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0, 0, /**/ 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40}};

    Case cases[] = {
        {"rgba 8-bit",
         rgbaPicture(),
         // 255*128/255 = 128; 200*64/255 = 50.2 -> 50, 100*64/255 = 25.1 -> 25, 50*64/255 = 12.5 -> 13
         {{255, 0, 0, 255}, {0, 128, 0, 128}, {0, 0, 0, 0}, {50, 25, 13, 64}}},
        {"grey", gray, {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {64, 64, 64, 255}}},
        {"grey + alpha, interlaced",
         grayAlpha,
         {{200, 200, 200, 255}, {0, 0, 0, 0}, {20, 20, 20, 51}, {128, 128, 128, 128}}},
        {"palette with tRNS", palette, {{255, 0, 0, 255}, {0, 0, 0, 0}, {5, 10, 15, 128}, {255, 0, 0, 255}}},
        {"rgb 16-bit", rgb16, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
        {"grey 16-bit, mid-tones", gray16, {{128, 128, 128, 255}, {64, 64, 64, 255}, {192, 192, 192, 255}, {16, 16, 16, 255}}},
        // (255, 128, 0) at alpha 128 premultiplies to (128, 64, 0); 64 at alpha 64 to 16.
        {"rgba 16-bit, mid-tones", rgba16, {{128, 64, 192, 255}, {128, 64, 0, 128}, {0, 0, 0, 0}, {16, 16, 16, 64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = encodePng(c.recipe);
        Image image = Image::decodePng(bytes.data(), bytes.size(), c.what);
        ASSERT_FALSE(image.empty());
        ASSERT_EQ(image.getWidth(), 2);
        ASSERT_EQ(image.getHeight(), 2);
        ASSERT_EQ(image.getPixels().size(), 16u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pixelAt(image.getPixels(), 2, i % 2, i / 2), c.expected[i]) << "pixel " << i;
        }
    }
}

TEST(ImageDecode, BrokenInputGivesAnEmptyImageAndALogLine) {
    const std::vector<uint8_t> good = encodePng(rgbaPicture());
    auto truncated = [&good](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    auto corruptIdat = [&good] {
        std::vector<uint8_t> bad = good;
        for (size_t i = 8; i + 8 < bad.size(); ++i) {
            if (std::memcmp(&bad[i], "IDAT", 4) == 0) {
                bad[i + 6] ^= 0x5a;  // inside the compressed data: the chunk's CRC no longer matches
                break;
            }
        }
        return bad;
    };
    // A valid header for a picture beyond the size limit, followed by nothing: the decoder must refuse
    // before allocating the pixels.
    auto huge = [] {
        PngRecipe s;
        s.width = s.height = 1;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.rows = {{0}};
        std::vector<uint8_t> bytes = encodePng(s);
        // IHDR width and height are at offsets 16 and 20; the IHDR CRC must be fixed up.
        uint8_t side[4] = {0x00, 0x01, 0x00, 0x00};  // 65536
        std::memcpy(&bytes[16], side, 4);
        std::memcpy(&bytes[20], side, 4);
        uint32_t crc = pngCrc(&bytes[12], 17);
        uint8_t crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        std::memcpy(&bytes[29], crcBytes, 4);
        return bytes;
    };

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a png", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"signature only", truncated(8)},
        {"cut inside IHDR", truncated(20)},
        {"cut inside IDAT", truncated(good.size() - 20)},
        {"corrupt IDAT", corruptIdat()},
        {"larger than allowed", huge()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture capture;
        // An exactly sized heap copy, so a read past the end shows under AddressSanitizer.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size() + (c.bytes.empty() ? 1 : 0)]);
        if (!c.bytes.empty()) std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        Image image = Image::decodePng(exact.get(), c.bytes.size(), "broken.png");
        EXPECT_TRUE(image.empty());
        EXPECT_TRUE(image.getPixels().empty());
        EXPECT_TRUE(capture.contains("Image: cannot decode broken.png")) << (capture.lines().empty() ? "" : capture.lines()[0]);
    }
}

TEST(ImageDecode, ForgedChunkLengthIsRefusedBeforeAnythingIsAllocated) {
    // A 100-byte file whose text chunk claims 1.1 GB: libpng would allocate the claimed length before
    // finding out that the bytes are not there.
    std::vector<uint8_t> good = encodePng(rgbaPicture());
    // 8 signature bytes plus the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC make 33, the
    // offset the error message must name.
    std::vector<uint8_t> forged(good.begin(), good.begin() + 33);  // signature + IHDR
    // The length is big-endian: 0x4441549e is 1145132190, the number expected in the message.
    const uint8_t textHeader[8] = {0x44, 0x41, 0x54, 0x9e, 't', 'E', 'X', 't'};
    forged.insert(forged.end(), textHeader, textHeader + 8);
    // The remaining chunks follow unchanged, so the claimed length is the only thing wrong with
    // this file.
    forged.insert(forged.end(), good.begin() + 33, good.end());

    struct rusage before;
    // `ru_maxrss` is a high-water mark, in kilobytes on Linux, so the difference also shows memory
    // that was already freed again. The bound of 64 * 1024 is 64 MB.
    getrusage(RUSAGE_SELF, &before);
    std::string error;
    EXPECT_TRUE(Image::decodePng(forged.data(), forged.size(), &error).empty());
    struct rusage after;
    getrusage(RUSAGE_SELF, &after);
    EXPECT_NE(error.find("chunk tEXt at byte 33 claims 1145132190 bytes"), std::string::npos) << error;
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak memory grew by " << (after.ru_maxrss - before.ru_maxrss) << " KB";

    // Bytes after IEND are ignored; a file cut exactly after its last complete chunk still decodes.
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    EXPECT_FALSE(Image::decodePng(trailing.data(), trailing.size(), &error).empty()) << error;
    // IEND carries no data, so the whole chunk is 12 bytes: length, type and CRC.
    std::vector<uint8_t> noEnd(good.begin(), good.end() - 12);
    EXPECT_FALSE(Image::decodePng(noEnd.data(), noEnd.size(), &error).empty()) << error;
}

TEST(ImageDecode, RespectsTheCallersPixelLimit) {
    PngRecipe s;
    s.width = s.height = 4;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.rows.assign(4, std::vector<uint8_t>(4, 7));
    std::vector<uint8_t> bytes = encodePng(s);
    std::string error;
    EXPECT_TRUE(Image::decodePng(bytes.data(), bytes.size(), &error, 15).empty());
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    EXPECT_FALSE(Image::decodePng(bytes.data(), bytes.size(), &error, 16).empty());
}

TEST(ImageDecode, LoadsThroughTheSearchPaths) {
    stage::test::TempDir tmp("zg_image");
    std::string dir = tmp.path();
    tmp.write("pics/p.png", encodePng(rgbaPicture()));

    // Starts from a new instance, so search paths set by earlier tests cannot find the file.
    // `p.png` exists only under `pics`, so it loads only if the added path is used.
    FileUtils::destroyInstance();
    FileUtils::getInstance().setResourceRoot(dir);
    FileUtils::getInstance().addSearchPath("pics");
    Image image = Image::loadFromFile("p.png");
    EXPECT_EQ(image.getWidth(), 2);
    {
        ScopedLogCapture capture;
        EXPECT_TRUE(Image::loadFromFile("nope.png").empty());
        EXPECT_TRUE(capture.contains("nope.png"));
    }
    FileUtils::destroyInstance();
}

TEST(ImageRaw, StraightPixelsArePremultiplied) {
    Image image = Image::fromStraightRgba(1, 2, {255, 255, 255, 0, 100, 200, 50, 128});
    ASSERT_EQ(image.getHeight(), 2);
    // Alpha 0 clears the white pixel; at 128 the second becomes 100 * 128 / 255 = 50.2 -> 50, 200
    // -> 100 and 50 -> 25.
    EXPECT_EQ(image.getPixels(), (std::vector<uint8_t>{0, 0, 0, 0, 50, 100, 25, 128}));
    Image kept = Image::fromPremultipliedRgba(1, 1, {10, 20, 30, 40});
    // Already premultiplied bytes must pass through unchanged; a second multiplication would turn
    // 10 at alpha 40 into about 2.
    EXPECT_EQ(kept.getPixels(), (std::vector<uint8_t>{10, 20, 30, 40}));
}

namespace {
// Counts destructions through a pointer to the test's own counter, which therefore has to outlive
// the backend object.
struct CountingBackend : TextureBackendObject {
    explicit CountingBackend(int* deaths) : deaths_(deaths) {}
    ~CountingBackend() override { ++*deaths_; }
    int* deaths_;
};
}  // namespace

TEST(Texture2D, KeepsThePixelsUntilTheBackendReleasesThem) {
    std::vector<uint8_t> bytes = encodePng(rgbaPicture());
    RefPtr<Texture2D> texture =
        Texture2D::createWithImage(Image::decodePng(bytes.data(), bytes.size(), "t.png"), "/res/t.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelsWide(), 2);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_EQ(texture->getContentSize(), Size(2, 2));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getPath(), "/res/t.png");
    EXPECT_EQ(pixelAt(texture->getPixels(), 2, 1, 1), (Rgba{50, 25, 13, 64}));

    texture->releasePixels();
    EXPECT_TRUE(texture->getPixels().empty());
    EXPECT_FALSE(texture->hasPixels());
    EXPECT_EQ(texture->getPixelsWide(), 2);
    // The byte size still reports 2 * 2 * 4 = 16 although the pixel vector is now empty, so it
    // must not be taken from that vector.
    EXPECT_EQ(texture->getByteSize(), 16u);

    ScopedLogCapture capture;
    // An empty image yields a null texture, and the log line names the path that was passed.
    EXPECT_FALSE(Texture2D::createWithImage(Image(), "empty.png"));
    EXPECT_TRUE(capture.contains("empty.png"));
}

TEST(Texture2D, BackendObjectDiesWithTheLastOwner) {
    // Declared before the textures and so destroyed after them, which keeps the counter valid even
    // if the backend dies at scope end.
    int deaths = 0;
    RefPtr<Texture2D> texture = Texture2D::createWithImage(Image::fromPremultipliedRgba(1, 1, {0, 0, 0, 0}), "x");
    texture->setBackendObject(std::make_unique<CountingBackend>(&deaths));
    EXPECT_NE(texture->getBackendObject(), nullptr);
    // With two owners, the first reset must leave the backend alive; only the second may destroy
    // it, and exactly once.
    RefPtr<Texture2D> second = texture;
    texture.reset();
    EXPECT_EQ(deaths, 0);
    second.reset();
    EXPECT_EQ(deaths, 1);
}

// --- The row-by-row road of the pictures the game ships --------------------------------------------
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
    uint32_t crc = pngCrc(&recrc[at - 4], length + 4);
    for (int i = 0; i < 4; ++i) recrc[at + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    damages.push_back({"broken deflate stream", recrc});
    // The pixel data cut short: an IDAT that holds half of what it had, with its CRC right.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at - 8));
    size_t half = length / 2;
    std::vector<uint8_t> chunk = {uint8_t(half >> 24), uint8_t(half >> 16), uint8_t(half >> 8), uint8_t(half), 'I', 'D', 'A', 'T'};
    chunk.insert(chunk.end(), good.begin() + static_cast<std::ptrdiff_t>(at), good.begin() + static_cast<std::ptrdiff_t>(at + half));
    crc = pngCrc(&chunk[4], half + 4);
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
