// PNG decoding as the game does it (Image::decodePng: read, convert to RGBA, premultiply) for the files
// named on the command line, e.g. the largest sprite sheets of a built Resources/ tree:
//   image_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//       build/Resources/train/train_zi_sheet.png build/Resources/mouse/mouse_sheet.png
// The "per_mpixel" counter is the time per million pixels, comparable across files of any size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"

using namespace stage;

namespace {

void decode(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    size_t pixels = 0;
    for (auto _ : state) {
        std::string error;
        Image image = Image::decodePng(bytes.data(), bytes.size(), &error);
        if (image.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        pixels = static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight());
        benchmark::DoNotOptimize(image.getPixels().data());
    }
    state.counters["per_mpixel"] =
        benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: image_bench [benchmark options] FILE.png...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::vector<uint8_t> bytes;
        if (!FileUtils::readFile(argv[i], bytes)) {
            std::fprintf(stderr, "image_bench: cannot read %s\n", argv[i]);
            return 1;
        }
        std::string name = argv[i];
        benchmark::RegisterBenchmark(("BM_DecodePng/" + name.substr(name.find_last_of('/') + 1)).c_str(),
                                     [bytes = std::move(bytes)](benchmark::State& state) { decode(state, bytes); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
