// sim_shot_check: compares a zigarden-sim screenshot with a packaged picture at a few points.
//
//   sim_shot_check SHOT REFERENCE X Y [X Y ...]
//
// Both files are decoded as PNG; the shot must be 1024 x 576 (the design space, one pixel a point)
// and every listed point (design points, origin bottom-left) must have the reference's colour within
// a small tolerance. Points are chosen where the reference is the whole screen's picture and nothing
// is drawn over it. Exit status 0 when they all match, 1 otherwise (with a line per mismatch).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 576;
constexpr int kTolerance = 3;

stage::Image load(const char* path) {
    std::vector<uint8_t> bytes;
    if (!stage::FileUtils::readFile(path, bytes) || bytes.empty()) {
        std::fprintf(stderr, "sim_shot_check: cannot read %s (or it is empty)\n", path);
        return {};
    }
    return stage::Image::decodePng(bytes.data(), bytes.size(), path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 3) % 2 != 0) {
        std::fprintf(stderr, "usage: sim_shot_check SHOT REFERENCE X Y [X Y ...]\n");
        return 2;
    }
    stage::Image shot = load(argv[1]);
    stage::Image reference = load(argv[2]);
    if (shot.empty() || reference.empty()) return 1;
    if (shot.getWidth() != kWidth || shot.getHeight() != kHeight) {
        std::fprintf(stderr, "sim_shot_check: %s is %dx%d, not %dx%d\n", argv[1], shot.getWidth(), shot.getHeight(),
                     kWidth, kHeight);
        return 1;
    }
    int mismatches = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        const int x = std::atoi(argv[i]);
        const int y = std::atoi(argv[i + 1]);
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || x >= reference.getWidth() || y >= reference.getHeight()) {
            std::fprintf(stderr, "sim_shot_check: point (%d, %d) lies outside the pictures\n", x, y);
            return 2;
        }
        // Rows are stored from the top.
        const uint8_t* s = &shot.getPixels()[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
        const uint8_t* r = &reference.getPixels()[(size_t(reference.getHeight() - 1 - y) * size_t(reference.getWidth()) + size_t(x)) * 4];
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(s[c]) - int(r[c])) > kTolerance) {
                std::fprintf(stderr, "sim_shot_check: at (%d, %d) the shot has %d,%d,%d, the picture %d,%d,%d\n", x, y,
                             s[0], s[1], s[2], r[0], r[1], r[2]);
                ++mismatches;
                break;
            }
        }
    }
    if (mismatches == 0) std::printf("sim_shot_check: %s matches %s at %d points\n", argv[1], argv[2], (argc - 3) / 2);
    return mismatches == 0 ? 0 : 1;
}
