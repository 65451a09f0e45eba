// FileUtils: name resolution over the resources root and the search paths, whole-file reads, and the
// writable directory. The contract is in FileUtils.h. A relative search path is taken under the root.
// writeDataAtomically() writes a uniquely named temporary file beside the target (O_EXCL, so never
// through a file someone else put there), fsyncs it, renames it over the target and then fsyncs the
// directory; on any failure before the rename the temporary file is removed and the old file is kept.
#include "engine/assets/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/base/Strings.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace stage {

std::unique_ptr<FileUtils> FileUtils::instance_;

namespace {

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes all of `size` bytes, retrying short writes and interrupted calls.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    if (!instance_) instance_.reset(new FileUtils());
    return *instance_;
}

void FileUtils::destroyInstance() { instance_.reset(); }

// ---------------------------------------------------------------------------------------------------
// Root and search paths
// ---------------------------------------------------------------------------------------------------

void FileUtils::setResourceRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    root_ = withTrailingSlash(path);
}

std::string FileUtils::getResourceRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return root_;
}

void FileUtils::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(searchPaths_.begin(), searchPaths_.end(), path) == searchPaths_.end()) {
        searchPaths_.push_back(path);
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const std::string& p : paths) {
        if (std::find(searchPaths_.begin(), searchPaths_.end(), p) == searchPaths_.end()) {
            searchPaths_.push_back(p);
        }
    }
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

std::string FileUtils::searchDirectoryLocked(const std::string& entry) const {
    if (isAbsolutePath(entry)) return withTrailingSlash(entry);
    return root_ + withTrailingSlash(entry);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (isAbsolutePath(name)) return isRegularFile(name) ? name : std::string();

    std::lock_guard<std::mutex> lock(mutex_);
    std::string candidate = root_ + name;
    if (isRegularFile(candidate)) return candidate;
    for (const std::string& entry : searchPaths_) {
        candidate = searchDirectoryLocked(entry) + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------------

bool FileUtils::readFile(const std::string& fullPath, std::vector<uint8_t>& out) {
    out.clear();
    FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) return false;
    bool ok = true;
    uint8_t chunk[64 * 1024];
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, f);
        out.insert(out.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<uint8_t> data;
    std::string full = fullPathForFilename(name);
    if (full.empty()) {
        log("FileUtils: file not found: %s", name.c_str());
        return data;
    }
    if (!readFile(full, data)) log("FileUtils: cannot read %s: %s", full.c_str(), std::strerror(errno));
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

// ---------------------------------------------------------------------------------------------------
// Writable directory
// ---------------------------------------------------------------------------------------------------

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_.empty() ? std::string("./") : writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withTrailingSlash(path);
}

bool FileUtils::writeDataAtomically(const std::string& fullPath, const void* data, size_t size) {
    std::string base = baseNameOf(fullPath);
    if (base.empty()) {
        log("FileUtils: cannot write '%s': not a file name", fullPath.c_str());
        return false;
    }
    std::string dir = directoryOf(fullPath);
    if (dir.empty()) dir = "./";

    // The temporary file lives beside the target so the final rename stays within one filesystem
    // (rename is atomic only there). The name is unique per process and call, and O_EXCL makes sure we
    // never write through a file someone else put there.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = formatString("%s.%s.tmp.%ld.%u", dir.c_str(), base.c_str(), static_cast<long>(::getpid()),
                            counter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        log("FileUtils: cannot write '%s': %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }

    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), fullPath.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        log("FileUtils: cannot write '%s': %s", fullPath.c_str(), std::strerror(savedErrno));
        return false;
    }

    // Make the rename itself durable. The new content is already in place, so a failure here is not
    // reported as a failed write.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool FileUtils::removeFile(const std::string& fullPath) { return ::unlink(fullPath.c_str()) == 0; }

bool FileUtils::createDirectories(const std::string& fullPath) {
    std::error_code ec;
    std::filesystem::create_directories(fullPath, ec);
    return std::filesystem::is_directory(fullPath, ec);
}

}  // namespace stage
