// FileUtils: resolution order through the root and the search paths, the writable directory, whole-file
// reads and the atomic replacement of files.
#include <gtest/gtest.h>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

using namespace stage;
namespace fs = std::filesystem;

namespace {

using stage::test::TempDir;

// Reads with the standard library instead of FileUtils, so the class under test does not vouch for
// itself. Stream-buffer iterators keep whitespace and NUL bytes. A file that cannot be opened also
// gives "", so a check against "" alone does not prove that the file exists.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists the names of files and subdirectories alike, without descending. The order of directory
// iteration is unspecified, hence the sort before callers compare with a fixed list.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The root, the search paths and the writable path live in the shared FileUtils instance.
// Destroying it around each test brings back the defaults, which the writable path test relies on
// for its first check.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::destroyInstance(); }
    void TearDown() override { FileUtils::destroyInstance(); }
    FileUtils& files() { return FileUtils::getInstance(); }
};

}  // namespace

TEST_F(FileUtilsTest, ResolvesAtTheRootFirstThenSearchPathsInAppendOrder) {
    TempDir res, elsewhere;
    res.write("a.txt", "root a");
    res.write("first/a.txt", "first a");
    res.write("first/b.txt", "first b");
    res.write("second/b.txt", "second b");
    res.write("second/c.txt", "second c");
    res.write("second/shared/d.txt", "second d");
    fs::create_directories(res / "x.png");  // a directory is not a hit...
    res.write("second/x.png", "second x");  // ...so the file further down the list wins
    elsewhere.write("e.txt", "absolute e");

    files().setResourceRoot(res.path());
    files().addSearchPath("first");
    // The trailing slash is deliberate: a search path must work with or without one.
    files().addSearchPath("second/");
    files().addSearchPath(elsewhere.path());

    struct Case {
        const char* name;
        std::string expectedContent;  // "" = not found
    } cases[] = {
        {"a.txt", "root a"},               // the root beats every search path
        {"b.txt", "first b"},              // earlier search path wins
        {"c.txt", "second c"},             // only in the second
        {"shared/d.txt", "second d"},      // relative names keep their folders
        {"e.txt", "absolute e"},           // absolute search path kept as given
        {"x.png", "second x"},             // directories are skipped
        {"first/../a.txt", "root a"},      // names are used as given, not rewritten
        {"missing.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string full = files().fullPathForFilename(c.name);
        if (c.expectedContent.empty()) {
            EXPECT_EQ(full, "");
            EXPECT_FALSE(files().isFileExist(c.name));
        } else {
            // Fatal, because the checks after it read the file at this path and mean nothing
            // without one.
            ASSERT_FALSE(full.empty());
            EXPECT_EQ(readWhole(full), c.expectedContent);
            EXPECT_TRUE(files().isFileExist(c.name));
            EXPECT_EQ(files().getStringFromFile(c.name), c.expectedContent);
        }
    }

    // An absolute name: returned as is when it exists.
    EXPECT_EQ(files().fullPathForFilename(elsewhere / "e.txt"), elsewhere / "e.txt");
    // An absolute name that does not exist is not found; the search paths do not rescue it.
    EXPECT_EQ(files().fullPathForFilename(elsewhere / "nope.txt"), "");
}

TEST_F(FileUtilsTest, RelativeSearchPathsFollowTheRootAndDuplicatesAreIgnored) {
    TempDir one, two;
    one.write("sound/s1.wav", "one");
    two.write("sound/s1.wav", "two");

    files().addSearchPath("sound");
    files().addSearchPath("scene");
    files().addSearchPath("sound");  // again: no effect
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"sound", "scene"}));

    // The search paths were added before any root was set, and the same list then finds "one"
    // under the first root and "two" under the second. Relative search paths must therefore be
    // joined to the root at lookup; a full path remembered from the first lookup would still give
    // "one".
    files().setResourceRoot(one.path());
    EXPECT_EQ(files().getStringFromFile("s1.wav"), "one");
    files().setResourceRoot(two.path() + "/");
    EXPECT_EQ(files().getStringFromFile("s1.wav"), "two");

    // Setting the list replaces the old one and drops repeats as adding does. "sound" is no longer
    // in it, so s1.wav cannot be found although the file is still there.
    files().setSearchPaths({"scene", "scene", "other"});
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"scene", "other"}));
    EXPECT_EQ(files().fullPathForFilename("s1.wav"), "");
}

TEST_F(FileUtilsTest, WritablePathAlwaysEndsWithASeparator) {
    // Nothing has been set yet, so this is the default: the current directory, already with its
    // separator.
    EXPECT_EQ(files().getWritablePath(), "./");
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {{"/tmp/zigarden", "/tmp/zigarden/"}, {"/tmp/zigarden/", "/tmp/zigarden/"}, {"data", "data/"}};
    for (const Case& c : cases) {
        files().setWritablePath(c.given);
        EXPECT_EQ(files().getWritablePath(), c.expected) << c.given;
    }
}

TEST_F(FileUtilsTest, WholeFileReadsKeepEveryByte) {
    TempDir res;
    // The length is given because the text holds a NUL, where a plain C string would end. The
    // literal has 14 characters, so 15 takes in its closing NUL too: the data has one NUL in the
    // middle and one at the end.
    const std::string bytes("line1\r\n\0\xff\xfe end", 15);
    res.write("data.bin", bytes);
    files().setResourceRoot(res.path());

    EXPECT_EQ(files().getStringFromFile("data.bin"), bytes);
    std::vector<uint8_t> data = files().getDataFromFile("data.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);

    // An empty file and a missing one both read as "", so isFileExist is what tells them apart.
    res.write("empty.txt", "");
    EXPECT_TRUE(files().isFileExist("empty.txt"));
    EXPECT_EQ(files().getStringFromFile("empty.txt"), "");

    ScopedLogCapture capture;
    EXPECT_TRUE(files().getDataFromFile("missing.bin").empty());
    EXPECT_EQ(files().getStringFromFile("missing.bin"), "");
    EXPECT_TRUE(capture.contains("missing.bin"));
}

TEST_F(FileUtilsTest, AtomicWriteCreatesAndReplacesWithoutLeavingTemporaries) {
    TempDir dir;
    const std::string target = dir / "savedata";
    ASSERT_TRUE(FileUtils::writeDataAtomically(target, "first", 5));
    EXPECT_EQ(readWhole(target), "first");
    // The contents go from 5 bytes to 28 to none, so leftovers of an earlier version would show up
    // in the comparison.
    ASSERT_TRUE(FileUtils::writeStringAtomically(target, std::string(28, '\x01')));
    EXPECT_EQ(readWhole(target), std::string(28, '\x01'));
    // A null pointer is accepted with size 0 and gives an empty file, not a missing one.
    ASSERT_TRUE(FileUtils::writeDataAtomically(target, nullptr, 0));
    EXPECT_EQ(readWhole(target), "");
    // The listing proves two things: no temporary file stayed behind, and the target still exists,
    // which the "" read above could not show.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"savedata"});
}

TEST_F(FileUtilsTest, FailedAtomicWriteKeepsTheOldFile) {
    // Each case makes the write fail at a different step; the old content must survive and no
    // temporary file may be left behind.
    TempDir dir;
    const std::string old = "old progress";

    {
        SCOPED_TRACE("the disk fills up during the write");
        const std::string target = dir / "full";
        dir.write("full", old);
        struct rlimit saved;
        // The limit applies to the whole process, so the old value is kept to be put back. Only
        // the soft limit is lowered below, since an unprivileged process could not raise the hard
        // one again.
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit tiny = saved;
        tiny.rlim_cur = 16;  // writes past 16 bytes fail with EFBIG, as on a full disk
        // Going past the limit raises SIGXFSZ, which by default ends the process. It has to be
        // ignored before the limit drops, so that the write returns an error instead.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        ScopedLogCapture capture;
        // 4096 bytes are far past the limit of 16. The result is only stored here and checked
        // after the limit is restored, because a failure report written to a file would hit the
        // same limit.
        bool ok = FileUtils::writeStringAtomically(target, std::string(4096, 'n'));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(capture.contains("cannot write"));
        EXPECT_EQ(readWhole(target), old);
    }
    {
        SCOPED_TRACE("the target is a directory, so the rename fails");
        // A plain file cannot be renamed over a directory. The file inside shows that the
        // directory was not cleared to make room.
        fs::create_directories(dir / "adir");
        dir.write("adir/inside", old);
        EXPECT_FALSE(FileUtils::writeStringAtomically(dir / "adir", "new"));
        EXPECT_EQ(readWhole(dir / "adir/inside"), old);
    }
    {
        SCOPED_TRACE("the directory does not exist");
        EXPECT_FALSE(FileUtils::writeStringAtomically(dir / "no/such/dir/file", "new"));
    }
    // Checks the first three cases at once: no temporary file is left, and the missing
    // "no/such/dir" was not created along the way.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"adir", "full"}));

    // Root ignores permission bits, so the write would succeed and the check would fail for the
    // wrong reason.
    if (::geteuid() != 0) {
        SCOPED_TRACE("the directory is not writable");
        TempDir locked;
        locked.write("savedata", old);
        // Read and execute still allow listing the directory and opening its files; without write,
        // no file can be created or renamed in it.
        fs::permissions(locked.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(FileUtils::writeStringAtomically(locked / "savedata", "new"));
        // Write permission is given back at once, since deleting the directory's contents needs it
        // too.
        fs::permissions(locked.path(), fs::perms::owner_all);
        EXPECT_EQ(readWhole(locked / "savedata"), old);
        EXPECT_EQ(filesIn(locked.path()), std::vector<std::string>{"savedata"});
    }
}

TEST_F(FileUtilsTest, RemovesFilesAndCreatesDirectories) {
    TempDir dir;
    dir.write("gone.png", "x");
    EXPECT_TRUE(FileUtils::removeFile(dir / "gone.png"));
    EXPECT_FALSE(fs::exists(dir / "gone.png"));
    // The second removal finds no file, and that counts as failure, unlike createDirectories
    // below, which succeeds when the directories are already there.
    EXPECT_FALSE(FileUtils::removeFile(dir / "gone.png"));

    EXPECT_TRUE(FileUtils::createDirectories(dir / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(FileUtils::createDirectories(dir / "a/b/c"));  // already there
}
