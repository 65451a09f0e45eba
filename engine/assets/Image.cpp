// Image: PNG decoding, premultiplication and the raw-pixel constructors. The contract is in Image.h.
// Before libpng sees the bytes, chunksFitInData() walks the chunks up to IEND and refuses any chunk
// that claims more bytes than remain, because libpng allocates a chunk's declared length before
// reading it. The size limit is checked from the header, before the pixel buffer is allocated.
//
// Two roads. The pictures the game ships (8-bit RGBA or RGB, not interlaced, no gamma or colour
// chunks: what the asset tool writes) are read row by row with libpng's low-level reader straight
// into the pixel buffer, and each row is premultiplied while it is still in the cache, so the pixels
// are walked once. Every other PNG goes through libpng's simplified API, which converts any colour
// type, depth, interlacing and gamma to 8-bit sRGB RGBA, and is premultiplied afterwards. Both roads
// give the same pixels for the pictures the fast one takes (the tests compare them). The fast road
// leaves zlib's Adler-32 check of the inflated data out: each IDAT chunk's CRC-32, which libpng still
// checks, covers the same bytes, so a damaged file is refused all the same.
#include "engine/assets/Image.h"

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// c * a / 255 rounded to the nearest integer, for 8-bit c and a: with t = c * a + 128,
// (t + (t >> 8)) >> 8 equals (c * a + 127) / 255 exactly over the whole 8-bit range.
inline uint8_t mulDiv255(unsigned c, unsigned a) {
    unsigned t = c * a + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// Premultiplies straight RGBA8 in place. Branch-free: every channel is multiplied by its pixel's alpha,
// the alpha channel by 255 (which leaves it as it is); with SSE2, four pixels at a time.
inline void premultiplyRow(uint8_t* rgba, size_t pixelCount) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgbMask = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i half = _mm_set1_epi16(128);
    auto twoPixels = [&](__m128i v) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);  // each pixel's alpha, 4 times
        __m128i m = _mm_or_si128(_mm_and_si128(a, rgbMask), alphaLane);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, m), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= pixelCount; i += 4) {
        uint8_t* p = rgba + i * 4;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i lo = twoPixels(_mm_unpacklo_epi8(v, zero));
        __m128i hi = twoPixels(_mm_unpackhi_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
    }
#endif
    for (uint8_t* p = rgba + i * 4; i < pixelCount; ++i, p += 4) {
        unsigned a = p[3];
        p[0] = mulDiv255(p[0], a);
        p[1] = mulDiv255(p[1], a);
        p[2] = mulDiv255(p[2], a);
    }
}

// The low-level reader's input: the bytes left, refused past the end.
struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (count > in->size - in->pos) png_error(png, "unexpected end of file");
    std::memcpy(out, in->data + in->pos, count);
    in->pos += count;
}

// libpng reports errors by longjmp: keep the message, jump back to decodeRows().
struct FastRoadState {
    char message[128] = {};
};

void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<FastRoadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

enum class FastRoad { Decoded, NotTaken, Failed };

// The row-by-row road for 8-bit RGBA and RGB pictures without interlacing or gamma and colour chunks.
// `pixels` is sized here once the header is known to qualify and within `maxPixels`. No C++ object
// with a destructor lives in this frame across the setjmp, since libpng's longjmp would skip it.
FastRoad decodeRows(const uint8_t* data, size_t size, size_t maxPixels, std::vector<uint8_t>& pixels,
                    png_uint_32& width, png_uint_32& height, std::string* reason) {
    FastRoadState state;
    MemoryInput input{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (!png) return FastRoad::NotTaken;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return FastRoad::NotTaken;
    }
    // Volatile: read again after a longjmp.
    volatile FastRoad result = FastRoad::NotTaken;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (result == FastRoad::Decoded) {
            *reason = state.message;
            return FastRoad::Failed;
        }
        return FastRoad::NotTaken;  // the simplified API will say what is wrong with the header
    }
    png_set_read_fn(png, &input, readFromMemory);
#if defined(PNG_IGNORE_ADLER32)
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    bool qualifies = bitDepth == 8 && (colorType == PNG_COLOR_TYPE_RGBA || colorType == PNG_COLOR_TYPE_RGB) &&
                     interlace == PNG_INTERLACE_NONE && w > 0 && h > 0 &&
                     uint64_t{w} * h <= maxPixels &&
                     !png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP | PNG_INFO_cHRM | PNG_INFO_tRNS | PNG_INFO_sBIT);
    if (!qualifies) {
        png_destroy_read_struct(&png, &info, nullptr);
        return FastRoad::NotTaken;
    }
    if (colorType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    size_t stride = size_t{w} * 4;
    if (png_get_rowbytes(png, info) != stride) {
        png_destroy_read_struct(&png, &info, nullptr);
        return FastRoad::NotTaken;
    }
    result = FastRoad::Decoded;  // from here on an error is the file's, not a reason to try the other road
    pixels.resize(stride * h);
    uint8_t* row = pixels.data();
    for (png_uint_32 y = 0; y < h; ++y, row += stride) {
        png_read_row(png, row, nullptr);
        premultiplyRow(row, w);
    }
    // Not png_read_end(): the chunks after the pixels carry nothing we use, and a file cut after its
    // last IDAT decodes on the other road as well.
    png_destroy_read_struct(&png, &info, nullptr);
    width = w;
    height = h;
    return FastRoad::Decoded;
}

}  // namespace

void Image::premultiplyAlpha(uint8_t* rgba, size_t pixelCount) { premultiplyRow(rgba, pixelCount); }

Image Image::decodePng(const uint8_t* data, size_t size, std::string* error, size_t maxPixels) {
    auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return Image();
    };
    if (!data || size == 0) return fail("no data");
    std::string reason;
    if (!chunksFitInData(data, size, &reason)) return fail(reason);

    {
        std::vector<uint8_t> pixels;
        png_uint_32 width = 0, height = 0;
        switch (decodeRows(data, size, maxPixels, pixels, width, height, &reason)) {
            case FastRoad::Decoded:
                return fromPremultipliedRgba(static_cast<int>(width), static_cast<int>(height), std::move(pixels));
            case FastRoad::Failed: return fail(reason);
            case FastRoad::NotTaken: break;
        }
    }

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
    // Without a gAMA or sRGB chunk the simplified API takes 16-bit samples to be linear and brightens
    // them on the way to 8-bit sRGB (0x8080 would become 186). They are sRGB like 8-bit ones: every
    // painting program writes them so, and this is how they look everywhere else.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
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
