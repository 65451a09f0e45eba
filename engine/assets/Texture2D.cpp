#include "engine/assets/Texture2D.h"

#include "engine/base/Log.h"

namespace stage {

RefPtr<Texture2D> Texture2D::createWithImage(Image&& image, std::string path) {
    if (image.empty()) {
        log("Texture2D: no picture for %s", path.c_str());
        return nullptr;
    }
    RefPtr<Texture2D> texture(new Texture2D());
    texture->width_ = image.getWidth();
    texture->height_ = image.getHeight();
    texture->pixels_ = image.takePixels();
    texture->path_ = std::move(path);
    return texture;
}

namespace {
// Main thread only, like every texture's use after its creation; set by the host before the first frame.
bool releaseAfterUpload = false;
}  // namespace

void Texture2D::setReleasePixelsAfterUpload(bool release) { releaseAfterUpload = release; }

void Texture2D::pixelsUploaded() {
    if (releaseAfterUpload) releasePixels();
}

void Texture2D::releasePixels() {
    pixels_.clear();
    // clear() keeps the capacity; this asks for the memory back.
    pixels_.shrink_to_fit();
}

}  // namespace stage
