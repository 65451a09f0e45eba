// For fuzz targets whose reader takes a file by name: a private resources root made once per run and
// removed at exit, and each input written there under the name the reader asks for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace fuzzing {

inline std::string& resourceDir() {
    static std::string dir;
    return dir;
}

// Silences the log and makes a fresh directory the resources root; `tag` names it for whoever looks
// in /tmp during a run.
inline void useFreshResourceRoot(const std::string& tag) {
    stage::setLogSink([](std::string_view) {});
    static stage::test::TempDir dir(tag);  // removed at exit
    resourceDir() = dir.path();
    stage::FileUtils::getInstance().setResourceRoot(resourceDir());
}

// The input as the file `name` under the resources root. A plain write: the atomic one flushes to the
// disk, which would make each input slow. The old file is removed first, because rewriting a file in
// place by truncating it makes ext4 write its blocks out on close, which halves the runs per second.
inline void writeInputAs(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = resourceDir() + "/" + name;
    std::remove(path.c_str());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) std::abort();
}

}  // namespace fuzzing
