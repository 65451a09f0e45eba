// page_shot_check: checks a zigarden-sim screenshot of a character page against the pictures that
// should show in it.
//
//   page_shot_check SHOT CHECK [CHECK ...]
//     PICTURE@CX,CY    the picture is drawn unscaled with its centre at (CX, CY): the shot's pixel at
//                      the centre and four points 1/4 of the way to its corners match the picture's
//     ink@X,Y,W,H,N    at least N dark pixels (every channel under 100) in the box from (X, Y), W x H:
//                      a character is drawn there
// Points are design points, origin bottom-left; the shot must be 1024 x 576 (a pixel a point).
// Pictures are found by name under RESOURCES (the environment variable ZG_RESOURCES) through the same
// folders the game searches for the page's pictures ("", "scene"). Exit status 0 when every check
// holds, 1 otherwise (a line per failure), 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 576;
constexpr int kTolerance = 6;
constexpr int kInk = 100;

stage::Image load(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!stage::FileUtils::readFile(path, bytes) || bytes.empty()) return {};
    return stage::Image::decodePng(bytes.data(), bytes.size(), path);
}

// The RGB of a pixel, y counted from the bottom row.
const uint8_t* at(const stage::Image& image, int x, int y) {
    return &image.getPixels()[(size_t(image.getHeight() - 1 - y) * size_t(image.getWidth()) + size_t(x)) * 4];
}

bool checkPicture(const stage::Image& shot, const std::string& root, const std::string& name, int cx, int cy) {
    stage::Image picture;
    for (const char* dir : {"", "scene"}) {
        if (picture.empty()) picture = load((fs::path(root) / dir / name).string());
    }
    if (picture.empty()) {
        std::fprintf(stderr, "page_shot_check: no picture %s under %s\n", name.c_str(), root.c_str());
        return false;
    }
    const int w = picture.getWidth(), h = picture.getHeight();
    bool ok = true;
    const int offsets[5][2] = {{0, 0}, {-w / 4, -h / 4}, {w / 4, -h / 4}, {-w / 4, h / 4}, {w / 4, h / 4}};
    for (const auto& o : offsets) {
        const int px = w / 2 + o[0], py = h / 2 + o[1];
        const int sx = cx + o[0], sy = cy + o[1];
        if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) continue;
        const uint8_t* p = at(picture, px, py);
        if (p[3] < 250) continue;  // a see-through pixel shows what lies behind
        const uint8_t* s = at(shot, sx, sy);
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(s[c]) - int(p[c])) > kTolerance) {
                std::fprintf(stderr, "page_shot_check: %s at (%d, %d): the shot has %d,%d,%d, the picture %d,%d,%d\n",
                             name.c_str(), sx, sy, s[0], s[1], s[2], p[0], p[1], p[2]);
                ok = false;
                break;
            }
        }
    }
    return ok;
}

bool checkInk(const stage::Image& shot, int x, int y, int w, int h, int least) {
    int dark = 0;
    for (int j = y; j < y + h && j < kHeight; ++j) {
        for (int i = x; i < x + w && i < kWidth; ++i) {
            const uint8_t* s = at(shot, i, j);
            dark += s[0] < kInk && s[1] < kInk && s[2] < kInk;
        }
    }
    if (dark >= least) return true;
    std::fprintf(stderr, "page_shot_check: %d dark pixels in (%d, %d) %d x %d, fewer than %d\n", dark, x, y, w, h, least);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const char* root = std::getenv("ZG_RESOURCES");
    if (argc < 3 || !root) {
        std::fprintf(stderr, "usage: ZG_RESOURCES=DIR page_shot_check SHOT CHECK [CHECK ...]\n");
        return 2;
    }
    stage::Image shot = load(argv[1]);
    if (shot.getWidth() != kWidth || shot.getHeight() != kHeight) {
        std::fprintf(stderr, "page_shot_check: %s is missing or not %dx%d\n", argv[1], kWidth, kHeight);
        return 1;
    }
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        const std::string check = argv[i];
        const size_t sign = check.find('@');
        int v[5] = {};
        if (sign == std::string::npos) {
            std::fprintf(stderr, "page_shot_check: bad check %s\n", check.c_str());
            return 2;
        }
        const std::string what = check.substr(0, sign);
        const int n = std::sscanf(check.c_str() + sign + 1, "%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4]);
        if (what == "ink" && n == 5) {
            ok = checkInk(shot, v[0], v[1], v[2], v[3], v[4]) && ok;
        } else if (what != "ink" && n == 2) {
            ok = checkPicture(shot, root, what, v[0], v[1]) && ok;
        } else {
            std::fprintf(stderr, "page_shot_check: bad check %s\n", check.c_str());
            return 2;
        }
    }
    return ok ? 0 : 1;
}
