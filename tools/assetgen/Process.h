// Running the external programs (espeak-ng, lame, node for the pinyin) and a private scratch directory for their files.
//
// Programs are started with posix_spawnp and an argument vector: no shell ever sees the arguments, so
// a text or a file name cannot change what runs. Output goes to files; stderr is kept for the error
// message when the program fails. Depends on POSIX only.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Runs argv[0] (looked up on PATH) with the arguments, waits, and throws AssetError with the program's
// stderr when it cannot start or exits with a status other than 0.
void runProgram(const std::vector<std::string>& argv, const std::string& stderrPath);

// A directory under the system's temporary directory, removed with everything in it on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace assetgen
