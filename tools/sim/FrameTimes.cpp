// The frame timing of zigarden-sim; the report's format is in FrameTimes.h.
#include "tools/sim/FrameTimes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sim {

namespace {

// Counts only the calling thread's CPU time, so both readings of a frame must be taken on the same
// thread; 2 s and 5 ns give 2000000005.
int64_t threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

std::string FrameTimes::requestedFile() {
    const char* file = std::getenv("ZG_SIM_FRAME_TIMES");
    return file ? file : "";
}

void FrameTimes::frameBegins() {
    wallStart_ = std::chrono::steady_clock::now();
    cpuStartNs_ = threadCpuNs();
}

// Needs a frameBegins before it, since both figures are differences from the readings stored
// there.
void FrameTimes::frameEnds(int64_t frame, const std::string& scene) {
    double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart_).count();
    double cpuMs = static_cast<double>(threadCpuNs() - cpuStartNs_) / 1e6;
    add(frame, wallMs, cpuMs, scene);
}

void FrameTimes::add(int64_t frame, double wallMs, double cpuMs, const std::string& scene) {
    ++frames_;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const PerScene& s) { return s.scene == scene; });
    if (it == scenes_.end()) {
        scenes_.push_back(PerScene{scene});
        // push_back may move the vector's storage, so the iterator is taken afresh.
        it = scenes_.end() - 1;
    }
    ++it->frames;
    // The first frame is taken even at 0 ms, which would not beat the zeroed default; on a tie the
    // earlier frame stays.
    if (it->frames == 1 || wallMs > it->longest.wallMs) it->longest = Frame{frame, wallMs, cpuMs, scene};
    // Kept apart from `longest`, as the CPU peak may fall in another frame.
    it->cpuMsMax = std::max(it->cpuMsMax, cpuMs);

    // Returns only after the scene's figures are updated; a full list turns away ties with its
    // last entry.
    if (slowest_.size() == kSlowestKept && wallMs <= slowest_.back().wallMs) return;
    Frame entry{frame, wallMs, cpuMs, scene};
    // Finds the first strictly faster entry, keeping the order slowest first: 7 goes into 9, 7, 4
    // just before the 4, behind the equal one.
    auto pos = std::upper_bound(slowest_.begin(), slowest_.end(), wallMs, [](double w, const Frame& f) { return w > f.wallMs; });
    slowest_.insert(pos, std::move(entry));
    if (slowest_.size() > kSlowestKept) slowest_.pop_back();
}

std::string FrameTimes::report() const {
    std::string out = "frames " + std::to_string(frames_) + "\n";
    char line[256];
    for (const PerScene& s : scenes_) {
        std::snprintf(line, sizeof line, "scene %s frames %lld wall_ms_max %.3f at_frame %lld cpu_ms_max %.3f\n",
                      s.scene.c_str(), static_cast<long long>(s.frames), s.longest.wallMs,
                      static_cast<long long>(s.longest.frame), s.cpuMsMax);
        out += line;
    }
    for (const Frame& f : slowest_) {
        std::snprintf(line, sizeof line, "slowest %lld %.3f %.3f %s\n", static_cast<long long>(f.frame), f.wallMs, f.cpuMs,
                      f.scene.c_str());
        out += line;
    }
    return out;
}

}  // namespace sim
