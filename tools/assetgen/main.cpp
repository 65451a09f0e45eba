// assetgen: builds Resources/ from assets/ (see README.md).
//
//   assetgen --assets DIR --out DIR [--jobs N] [--stamp FILE]
// Prints one progress line per group. Exit status 0 on success, 1 when an input is faulty (the message
// names the file and line), 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/assetgen/Generator.h"
#include "tools/assetgen/RecipeText.h"

int main(int argc, char** argv) {
    assetgen::GeneratorOptions options;
    std::string stamp;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "assetgen: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--assets") options.assetsDir = value();
        else if (arg == "--out") options.outDir = value();
        else if (arg == "--jobs") options.jobs = std::atoi(value().c_str());
        else if (arg == "--stamp") stamp = value();
        else {
            std::fprintf(stderr, "usage: assetgen --assets DIR --out DIR [--jobs N] [--stamp FILE]\n");
            return 2;
        }
    }
    if (options.assetsDir.empty() || options.outDir.empty()) {
        std::fprintf(stderr, "usage: assetgen --assets DIR --out DIR [--jobs N] [--stamp FILE]\n");
        return 2;
    }
    options.progress = [](const std::string& line) {
        std::printf("assetgen: %s\n", line.c_str());
        std::fflush(stdout);
    };
    try {
        assetgen::GeneratorReport r = assetgen::generateResources(options);
        std::printf("assetgen: %zu files, %.1f MB, in %.2f s\n", r.files, static_cast<double>(r.bytes) / 1e6, r.seconds);
        if (!stamp.empty()) assetgen::writeWholeFile(stamp, "resources generated\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
