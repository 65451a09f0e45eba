// The whole generation: reads every recipe under assets/, writes Resources/.
//
// Order of the groups: data files, pictures, sprite sheets, sounds (and sound.xml), particles, layouts.
// Everything is written to "<out>.partial" first and moved into place at the end, so a failed run never
// leaves a half-written Resources/ behind. Slow steps (drawing, voices) run on a thread pool; results
// land in a fixed order, so the same inputs give the same bytes. Depends on every other file here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct GeneratorOptions {
    std::string assetsDir;  // the assets/ folder
    std::string outDir;     // the Resources/ folder to (re)create
    int jobs = 0;           // worker threads; 0 picks from the machine
    std::function<void(const std::string&)> progress;  // one line per group; may be empty
};

struct GeneratorReport {
    size_t files = 0;
    uint64_t bytes = 0;
    double seconds = 0;
};

// Throws AssetError with a "file:line: message" for the first fault found.
GeneratorReport generateResources(const GeneratorOptions& options);

// The folders, below the resources root, in which the game looks for a bare name, in its order.
const std::vector<std::string>& resourceSearchPaths();

// Runs fn(0) .. fn(count - 1) on up to `jobs` threads. If any call throws, the exception of the lowest
// index is rethrown after all threads have stopped.
void parallelFor(size_t count, int jobs, const std::function<void(size_t)>& fn);

}  // namespace assetgen
