// FrameTimes: how long the driver's frames take, for the benchmarks (bench/game_bench.sh), kept out of
// the normal output. With the environment variable ZG_SIM_FRAME_TIMES set to a file name, the runner
// times every frame it steps, in wall time and in the main thread's CPU time, and writes the file
// when it ends. The host's settling of the texture cache's background decodes at the start of each
// frame (which a drawn game never waits for: its worker decodes beside the frames) is done before the
// clock starts, so a frame's time is its own work:
//   frames N
//   scene NAME frames N wall_ms_max X at_frame F cpu_ms_max Y     one line per scene, in first-seen order
//   slowest FRAME WALL_MS CPU_MS NAME                              the slowest frames by wall time
// NAME is the running scene after the frame, as the scene command names it.
// Not here: running frames (SimRunner).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class FrameTimes {
public:
    static constexpr size_t kSlowestKept = 20;

    // The file named by ZG_SIM_FRAME_TIMES, or "" (timing off).
    static std::string requestedFile();

    void frameBegins();
    void frameEnds(int64_t frame, const std::string& scene);
    // Records one frame's figures directly (the tests; frameEnds measures and calls this).
    void add(int64_t frame, double wallMs, double cpuMs, const std::string& scene);
    std::string report() const;

private:
    struct Frame {
        int64_t frame;
        double wallMs;
        double cpuMs;
        std::string scene;
    };
    struct PerScene {
        std::string scene;
        int64_t frames = 0;
        Frame longest{};
        double cpuMsMax = 0.0;
    };

    std::chrono::steady_clock::time_point wallStart_;
    int64_t cpuStartNs_ = 0;
    int64_t frames_ = 0;
    std::vector<PerScene> scenes_;
    std::vector<Frame> slowest_;  // sorted, slowest first
};

}  // namespace sim
