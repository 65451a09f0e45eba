// FileUtils: where the game's files are found and where it may write.
//
// Resource names are bare or relative names ("mouse/bg.png", "s1.wav"). They resolve first at the
// resources root, then under each search path in the order the paths were appended; the first place
// that holds a regular file wins. An absolute name that exists is returned as it is. Nothing is
// rewritten or refused: a name with ".." resolves to whatever the caller named, exactly as the
// filesystem sees it.
//
// The writable directory (set by the host) is where progress, downloaded pictures and the promotion
// list live; writeDataAtomically() replaces a file there without ever leaving a half-written one, and
// removeStaleTemporaryFiles() clears what a writer killed mid-write left. readFileTail() reads a
// bounded part of a file there and refuses anything but a regular file.
//
// Look-ups are not cached: a resolution is at most one stat() per search path, and an uncached answer
// can never go stale when a file is written or downloaded at run time.
// The search paths and the two directories are guarded by a mutex, so any thread may resolve names;
// the engine itself resolves on the main thread and hands full paths to its workers.
// Depends on: engine/base (log, strings) and the C++ filesystem library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stage {

class FileUtils {
public:
    static FileUtils& getInstance();
    // Tests only: drops the instance; the next getInstance() starts from the defaults (root and
    // writable directory unset, no search paths). References taken earlier become invalid.
    static void destroyInstance();

    // The directory that holds the packaged resources. "" (the default) means the current directory.
    void setResourceRoot(const std::string& path);
    // The root as set, with a trailing '/' (or "" when unset).
    std::string getResourceRoot() const;

    // Appends a search path. A relative path is taken relative to the resources root (at look-up
    // time, so a later setResourceRoot moves it too); an absolute path is kept. Appending a path that
    // is already in the list does nothing: it could never be the first hit anyway.
    void addSearchPath(const std::string& path);
    // Replaces the whole list (duplicates dropped the same way).
    void setSearchPaths(const std::vector<std::string>& paths);
    // The paths exactly as they were given, in order.
    std::vector<std::string> getSearchPaths() const;

    // The full path of the first existing regular file for `name`, or "" when there is none.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

    // Whole-file reads through the search paths. A missing or unreadable file gives an empty value and
    // a log line.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // Whole-file read of a path as given (no search paths, no log). Safe on any thread; false when the
    // file cannot be opened or read.
    static bool readFile(const std::string& fullPath, std::vector<uint8_t>& out);

    // How a bounded read of a file in the writable directory went.
    enum class TailRead { Read, Missing, Failed };
    // Reads the last `maxBytes` bytes of the file at `fullPath` (all of a shorter one) into `out`. The
    // file must be a regular file: it is opened without following a symbolic link and without
    // waiting, so a FIFO, a device or a link in its place is refused at once, never waited on or read
    // without end. Missing: nothing at that path (the parent directory may be missing too). Failed:
    // anything else; `reason` then says why ("not a regular file", or the system's message). No log.
    static TailRead readFileTail(const std::string& fullPath, size_t maxBytes, std::vector<uint8_t>& out,
                                 std::string& reason);

    // The writable directory, always ending with '/'. Before the host sets one it is "./".
    std::string getWritablePath() const;
    // Sets the writable directory; a missing trailing '/' is added. The directory is not created here.
    void setWritablePath(const std::string& path);

    // Replaces the file at `fullPath` with `size` bytes: writes a temporary file in the same
    // directory, flushes it to the disk, then renames it over the old one. On any failure the
    // temporary file is removed, the old file is left untouched and the result is false (with a log
    // line). Safe on any thread.
    static bool writeDataAtomically(const std::string& fullPath, const void* data, size_t size);
    static bool writeStringAtomically(const std::string& fullPath, const std::string& text) {
        return writeDataAtomically(fullPath, text.data(), text.size());
    }

    // Removes the temporary files writeDataAtomically() left beside `fullPath` when its process died
    // mid-write: only regular files named by its own pattern for that target, and only those of a
    // writer process that no longer runs (this process's own count as running). Logs one line when
    // it removed any; the number removed.
    static int removeStaleTemporaryFiles(const std::string& fullPath);

    // Removes a file by full path; true when it is gone afterwards because of this call.
    static bool removeFile(const std::string& fullPath);
    // Creates a directory and its missing parents; true when it exists afterwards.
    static bool createDirectories(const std::string& fullPath);
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

private:
    FileUtils() = default;
    std::string searchDirectoryLocked(const std::string& entry) const;

    mutable std::mutex mutex_;
    std::string root_;                        // "" or ends with '/'
    std::vector<std::string> searchPaths_;    // as given
    std::string writablePath_;                // "" (unset) or ends with '/'

    static std::unique_ptr<FileUtils> instance_;
};

}  // namespace stage
