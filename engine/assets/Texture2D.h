// Texture2D: a decoded picture as the scene graph and the renderer see it.
//
// Holds the CPU copy of the pixels (premultiplied RGBA8, row 0 = the top row of the picture), the
// size, and the path it was loaded from. Sizes in points equal sizes in pixels (the game has one
// design resolution and no content scale).
//
// The renderer attaches its own GPU-side state through setBackendObject(); the texture owns that
// object, so the GPU texture is freed when the last RefPtr to the Texture2D lets go. After uploading,
// a backend may call releasePixels() to drop the CPU copy: getPixels() is then empty for good, and
// anything that needs the pixels (hit tests on alpha, screenshots of the source) must read them before.
// Main thread only once handed over (reference counts are not atomic).
// Depends on: engine/base, Image.
#pragma once

#include "engine/assets/Image.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace stage {

// Whatever a render backend keeps per texture (a GL texture name, say). Destroyed with the texture.
class TextureBackendObject {
public:
    virtual ~TextureBackendObject() = default;
};

class Texture2D : public Ref {
public:
    // Null (and a log line) when the image is empty.
    static RefPtr<Texture2D> createWithImage(Image&& image, std::string path);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // Premultiplied RGBA8, width * height * 4 bytes, row 0 at the top; empty after releasePixels().
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    bool hasPremultipliedAlpha() const { return true; }
    const std::string& getPath() const { return path_; }
    // Bytes the picture occupies decoded (on the CPU or the GPU), whether or not the CPU copy is kept.
    size_t getByteSize() const { return size_t(width_) * size_t(height_) * 4; }

    // Drops the CPU copy of the pixels (after a GPU upload).
    void releasePixels();
    // A backend calls this once the picture is on the GPU: the CPU copy goes when the host asked for
    // that (a drawn game whose renderer keeps its context for the whole run, where nothing reads a
    // texture's pixels after the upload), and stays otherwise (tests read them; a second renderer
    // could not upload the texture again).
    void pixelsUploaded();
    static void setReleasePixelsAfterUpload(bool release);
    bool hasPixels() const { return !pixels_.empty(); }

    // Filtering when the picture is drawn larger or smaller than its pixels: smooth (linear, the
    // default) or sharp (nearest pixel). A renderer applies a change at the texture's next draw.
    void setAntiAliasTexParameters() { antiAliased_ = true; }
    void setAliasTexParameters() { antiAliased_ = false; }
    bool isAntiAliased() const { return antiAliased_; }

    void setBackendObject(std::unique_ptr<TextureBackendObject> object) { backend_ = std::move(object); }
    TextureBackendObject* getBackendObject() const { return backend_.get(); }

private:
    Texture2D() = default;
    ~Texture2D() override = default;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string path_;
    bool antiAliased_ = true;
    std::unique_ptr<TextureBackendObject> backend_;
};

}  // namespace stage
