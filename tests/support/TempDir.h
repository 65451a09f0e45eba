// A fresh folder under the system's temporary folder for a test's files, removed with everything in
// it when the object goes (also after a test made it read-only).
//
//     stage::test::TempDir dir("zg_assets");          // <tmp>/zg_assets_XXXXXX
//     dir.write("pics/a.png", bytes);                  // folders are made on the way
//     FileUtils::getInstance().setResourceRoot(dir.path());
//
// No test framework inside: the fuzz targets use it too. A folder that cannot be made is a broken
// machine, not a test result: it aborts.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace stage::test {

class TempDir {
public:
    explicit TempDir(std::string_view tag = "zg_test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "_XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        // A test may have taken the write permission away to provoke a failure.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing separator.
    const std::string& path() const { return path_; }
    // A name below the folder: dir / "a/b.txt".
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes the file `name` below the folder (replacing it), making its folders first.
    void write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

private:
    std::string path_;
};

}  // namespace stage::test
