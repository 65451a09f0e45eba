// Image: a decoded picture in memory, RGBA8 with premultiplied alpha, row 0 at the top.
//
// PNG is the one file format the game ships; decodePng() reads any PNG colour type and bit depth
// (palette, grey, grey+alpha, RGB, RGBA, 16-bit, interlaced, tRNS) through libpng's simplified API,
// converts it to 8-bit sRGB RGBA (16-bit samples are sRGB too unless a gAMA or sRGB chunk says
// otherwise) and premultiplies every pixel: c' = round(c * a / 255).
// A failed decode yields an empty Image and a log line naming the file; it never reads past the
// bytes it was given (this is what the fuzz_png target checks). Pictures larger than kMaxPixels are
// refused before anything is allocated, and so is a file whose chunks claim more bytes than it holds
// (libpng would allocate the claimed length first), so a forged header cannot ask for gigabytes.
//
// Images are plain move-only values with no engine dependencies beyond the log, safe to make and
// decode on a worker thread. Not here: other file formats, encoding, GPU upload (Texture2D and the
// renderer do that).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

class Image {
public:
    // 8192 x 8192: the largest texture any GLES2 device we target accepts, 256 MB decoded.
    static constexpr size_t kMaxPixels = size_t{8192} * 8192;

    Image() = default;
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Decodes PNG bytes; logs "Image: cannot decode NAME: REASON" and returns an empty Image on failure.
    static Image decodePng(const uint8_t* data, size_t size, std::string_view nameForLog,
                           size_t maxPixels = kMaxPixels);
    // The same without logging: on failure `error` receives the reason (for worker threads, whose
    // messages are logged later on the main thread, in a deterministic order).
    static Image decodePng(const uint8_t* data, size_t size, std::string* error, size_t maxPixels = kMaxPixels);
    // Reads a file through FileUtils' search paths and decodes it; logs when missing or broken.
    static Image loadFromFile(const std::string& name);

    // Wraps pixels that are already premultiplied RGBA8, width * height * 4 bytes, row 0 at the top.
    static Image fromPremultipliedRgba(int width, int height, std::vector<uint8_t> pixels);
    // Takes straight (non-premultiplied) RGBA8 pixels and premultiplies them.
    static Image fromStraightRgba(int width, int height, std::vector<uint8_t> pixels);

    bool empty() const { return width_ == 0 || height_ == 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Moves the pixels out; the Image is empty afterwards.
    std::vector<uint8_t> takePixels();

    // Premultiplies straight RGBA8 pixels in place.
    static void premultiplyAlpha(uint8_t* rgba, size_t pixelCount);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace stage
