// FileUtils: name resolution over the resources root and the search paths, whole-file reads, and the
// writable directory. The contract is in FileUtils.h. A relative search path is taken under the root.
// writeDataAtomically() writes a uniquely named temporary file beside the target (O_EXCL, so never
// through a file someone else put there), fsyncs it, renames it over the target and then fsyncs the
// directory; on any failure before the rename the temporary file is removed and the old file is kept.
// A process killed between the open and the rename leaves its temporary file; its name carries the
// writer's pid, so removeStaleTemporaryFiles() can tell a dead writer's leftovers from a live one's.
#include "engine/assets/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/base/Strings.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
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

// The temporary file writeDataAtomically() writes for `base`: "." base ".tmp." pid "." counter.
std::string temporaryPrefix(const std::string& base) { return "." + base + ".tmp."; }

// The writer's pid in a temporary file's name after its prefix ("<pid>.<counter>"), or -1 when the
// rest of the name is not of that form.
long temporaryWriterPid(std::string_view rest) {
    const size_t dot = rest.find('.');
    auto allDigits = [](std::string_view s) {
        return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dot == std::string_view::npos || !allDigits(rest.substr(0, dot)) || !allDigits(rest.substr(dot + 1))) return -1;
    const long long pid = std::stoll(std::string(rest.substr(0, dot)));
    return pid > 0 && pid <= INT_MAX ? static_cast<long>(pid) : -1;
}

// Whether a process with this pid may still be writing: this process, or one that exists (a
// process of another user answers EPERM, which also means it exists).
bool writerMayRun(long pid) {
    if (pid == static_cast<long>(::getpid())) return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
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

FileUtils::TailRead FileUtils::readFileTail(const std::string& fullPath, size_t maxBytes, std::vector<uint8_t>& out,
                                           std::string& reason) {
    out.clear();
    reason.clear();
    // O_NOFOLLOW: a link is refused rather than followed into a device; O_NONBLOCK: opening a FIFO
    // does not wait for a writer. Neither changes how a regular file is read.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return TailRead::Missing;
        reason = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
        return TailRead::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "a directory" : "not a regular file";
        ::close(fd);
        return TailRead::Failed;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    off_t offset = size > maxBytes ? static_cast<off_t>(size - maxBytes) : 0;
    out.resize(static_cast<size_t>(std::min<uint64_t>(size, maxBytes)));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            ::close(fd);
            out.clear();
            return TailRead::Failed;
        }
        if (n == 0) break;  // the file shrank since fstat: keep what was there
        got += static_cast<size_t>(n);
        offset += n;
    }
    out.resize(got);
    ::close(fd);
    return TailRead::Read;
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
        temp = formatString("%s%s%ld.%u", dir.c_str(), temporaryPrefix(base).c_str(), static_cast<long>(::getpid()),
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

int FileUtils::removeStaleTemporaryFiles(const std::string& fullPath) {
    const std::string base = baseNameOf(fullPath);
    if (base.empty()) return 0;
    std::string dir = directoryOf(fullPath);
    if (dir.empty()) dir = "./";
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return 0;
    const std::string prefix = temporaryPrefix(base);
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name.substr(0, prefix.size()) != prefix) continue;
        const long pid = temporaryWriterPid(name.substr(prefix.size()));
        if (pid < 0 || writerMayRun(pid)) continue;
        const std::string path = dir + std::string(name);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(listing);
    if (removed > 0) log("FileUtils: removed %d stale temporary files of '%s'", removed, fullPath.c_str());
    return removed;
}

bool FileUtils::removeFile(const std::string& fullPath) { return ::unlink(fullPath.c_str()) == 0; }

bool FileUtils::createDirectories(const std::string& fullPath) {
    std::error_code ec;
    std::filesystem::create_directories(fullPath, ec);
    return std::filesystem::is_directory(fullPath, ec);
}

}  // namespace stage
