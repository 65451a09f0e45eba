// Fuzzes zigarden-sim's script reader: every line of any text is read without a crash, and a line it
// takes for a command carries only finite numbers, times from 0 to the bound, and the savedata bytes
// of a progress line.
#include "tools/sim/SimScript.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int number = 1;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::string error;
        const std::optional<sim::Command> command = sim::parseCommandLine(line, number++, error);
        if (command && !error.empty()) std::abort();
        if (!command) continue;
        for (double n : command->numbers) {
            if (!std::isfinite(n)) std::abort();
        }
        double seconds = -1.0;
        if (command->kind == sim::CommandKind::Wait) seconds = command->numbers[0];
        if (command->kind == sim::CommandKind::Drag) seconds = command->numbers[4];
        if (command->kind == sim::CommandKind::DragNode) seconds = command->numbers[2];
        if (seconds != -1.0 && (seconds < 0.0 || seconds > sim::kMaxSeconds)) std::abort();
        if (command->kind == sim::CommandKind::Progress && command->bytes.empty()) std::abort();
    }
    return 0;
}
