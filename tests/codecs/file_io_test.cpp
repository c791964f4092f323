/*
 * Runs readFile, writeFileAtomically and writeNewFileAtomically against real files in a temporary
 * folder and checks the bytes, permission bits, folder entries and exact error messages that
 * result. The readFile cases check the size limit and that the caller's buffer is left untouched
 * on failure. The write cases make each failure happen for real: folders in the way, missing
 * paths, a read-only folder, and a file size limit standing in for a full disk. They then require
 * the folder's entries and the old file's content to be unchanged. ScopedUmask and FileSizeLimit
 * change state for the whole process and restore it in their destructors, so each one wraps only
 * the calls that need it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "codecs/file_io.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

using test::someBytes;

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits, so results compare directly with literals such as 0604.
    return info.st_mode & 07777;
}

// Sets the process umask for the life of the object.
class ScopedUmask {
  public:
    // umask installs the new mask and returns the previous one, which is kept so the destructor
    // can put it back.
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

  private:
    mode_t old_;
};

// Builds the text the code under test is expected to produce, e.g. verb "open", errno ENOENT gives
// "Cannot open <path>: " followed by the platform's strerror text.
std::string expectedMessage(const std::string& verb, const std::string& path, int error) {
    return "Cannot " + verb + " " + path + ": " + std::strerror(error);
}

// ---- readFile ---------------------------------------------------------------------------------

TEST(ReadFile, ReadsEveryByte) {
    TempDir dir;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{256}, std::size_t{100000}}) {
        const Bytes content = someBytes(size, 7);
        test::writeBytes(dir.file("data"), content);
        // The buffer is filled in advance so the size-0 case proves readFile replaces the contents
        // rather than appending to them.
        Bytes read = {9, 9};
        // The limit equals the largest size tried, so the 100000-byte case also checks that a file
        // exactly at the limit is accepted.
        const Status status = readFile(dir.file("data"), read, 100000);
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(read, content) << size;
    }
}

TEST(ReadFile, RefusesWhatIsNotAReadableRegularFileWithinTheLimit) {
    TempDir dir;
    test::writeBytes(dir.file("big"), someBytes(1001, 1));
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    // A directory opens but fails when read (EISDIR), while missing paths and paths through a
    // regular file fail at open. The 1001-byte file is one byte over the limit. The FIFO and
    // /dev/null are refused as not regular.
    const std::vector<Case> cases = {
        {dir.path(), expectedMessage("read", dir.path(), EISDIR)},
        {dir.file("missing"), expectedMessage("open", dir.file("missing"), ENOENT)},
        {dir.file("big/inner"), expectedMessage("open", dir.file("big/inner"), ENOTDIR)},
        {dir.file("big"),
         "Cannot read " + dir.file("big") + ": The file is larger than 1000 bytes"},
        {dir.file("pipe"), "Cannot read " + dir.file("pipe") + ": Not a regular file"},
        {"/dev/null", "Cannot read /dev/null: Not a regular file"},
    };
    for (const Case& c : cases) {
        Bytes read = {4, 5, 6};
        const Status status = readFile(c.path, read, 1000);
        ASSERT_FALSE(status.ok()) << c.path;
        EXPECT_EQ(status.message(), c.message);
        // Each failure, whatever its stage, must leave the caller's buffer exactly as it was.
        EXPECT_EQ(read, (Bytes{4, 5, 6})) << "the buffer changed on failure: " << c.path;
    }
}

TEST(ReadFile, AFileOfExactlyTheLimitIsRead) {
    TempDir dir;
    test::writeBytes(dir.file("exact"), someBytes(1000, 3));
    Bytes read;
    ASSERT_TRUE(readFile(dir.file("exact"), read, 1000).ok());
    EXPECT_EQ(read.size(), 1000u);
}

// ---- writeFileAtomically ----------------------------------------------------------------------

TEST(WriteFileAtomically, CreatesANewFileWithOrdinaryPermissions) {
    TempDir dir;
    // With a new file created as 0666, masks 022, 027 and 0 should give 0644, 0640 and 0666.
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
        ScopedUmask scoped(mask);
        // to_string prints the mask in decimal, so octal 022 and 027 become "18" and "23" in the
        // file names checked below.
        const std::string path = dir.file("new-" + std::to_string(mask) + ".bmp");
        const Bytes content = someBytes(5000, static_cast<unsigned>(mask));
        const Status status = writeFileAtomically(path, content);
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(test::readBytes(path), content);
        EXPECT_EQ(modeOf(path), 0666 & ~mask) << "umask " << mask;
    }
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"new-0.bmp", "new-18.bmp", "new-23.bmp"}));
}

TEST(WriteFileAtomically, ReplacesAnExistingFileAndKeepsItsMode) {
    TempDir dir;
    const std::string path = dir.file("old.bmp");
    test::writeBytes(path, someBytes(20000, 1));
    // 0604 is a mode a fresh file would not get under the usual masks, so keeping it shows the old
    // mode was carried over to the replacement.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    const Bytes content = someBytes(300, 2);
    const Status status = writeFileAtomically(path, content);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(test::readBytes(path), content);
    EXPECT_EQ(modeOf(path), 0604u);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"old.bmp"});
}

TEST(WriteNewFileAtomically, CreatesAFileButNeverReplacesOne) {
    TempDir dir;
    const Bytes content = someBytes(700, 3);
    const Status created = writeNewFileAtomically(dir.file("new.png"), content);
    ASSERT_TRUE(created.ok()) << created.message();
    EXPECT_EQ(test::readBytes(dir.file("new.png")), content);

    // An existing file, or the file an existing link names, stays as it was.
    test::writeBytes(dir.file("old.png"), someBytes(10, 1));
    // The link's own name exists, so writeNewFileAtomically must refuse it even though it only
    // names old.png.
    ASSERT_EQ(symlink("old.png", dir.file("link.png").c_str()), 0);
    for (const char* name : {"new.png", "old.png", "link.png"}) {
        SCOPED_TRACE(name);
        const Status refused = writeNewFileAtomically(dir.file(name), someBytes(50, 7));
        EXPECT_FALSE(refused.ok());
        // Only the presence of the EEXIST text is required, not the whole message.
        EXPECT_NE(refused.message().find(std::strerror(EEXIST)), std::string::npos)
            << refused.message();
    }
    EXPECT_EQ(test::readBytes(dir.file("new.png")), content);
    EXPECT_EQ(test::readBytes(dir.file("old.png")), someBytes(10, 1));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"link.png", "new.png", "old.png"}));
}

TEST(WriteFileAtomically, WritesEmptyContent) {
    TempDir dir;
    const std::string path = dir.file("empty");
    test::writeBytes(path, someBytes(10, 1));
    ASSERT_TRUE(writeFileAtomically(path, {}).ok());
    EXPECT_TRUE(test::readBytes(path).empty());
}

TEST(WriteFileAtomically, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
    TempDir dir;
    test::writeBytes(dir.file("real.bmp"), someBytes(10, 1));
    ASSERT_EQ(symlink("real.bmp", dir.file("link.bmp").c_str()), 0);
    const Bytes content = someBytes(40, 9);
    ASSERT_TRUE(writeFileAtomically(dir.file("link.bmp"), content).ok());
    struct stat info {};
    // lstat inspects the link itself: the write must go through the link to real.bmp instead of
    // replacing the link with a regular file.
    ASSERT_EQ(lstat(dir.file("link.bmp").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(test::readBytes(dir.file("real.bmp")), content);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"link.bmp", "real.bmp"}));
}

TEST(WriteFileAtomically, RelativePathsWriteIntoTheWorkingFolder) {
    TempDir dir;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const Status status = writeFileAtomically("plain.bmp", someBytes(12, 4));
    // The working folder is restored before any assertion, so a failing assertion cannot leave the
    // process inside the folder that TempDir removes.
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(test::readBytes(dir.file("plain.bmp")), someBytes(12, 4));
}

// A failure leaves the folder exactly as it was: the old file with its old content, and no
// temporary file.
struct FailureCase {
    // Used both by PrintTo and by the name generator of the test instantiation.
    std::string name;
    // Prepares the folder and returns the target path and the expected errno; returns an empty
    // path when the failure cannot be made here, with the reason in `skip`.
    std::function<std::pair<std::string, int>(TempDir&, std::string& skip)> prepare;
};

void expectFailureLeavesEverything(const FailureCase& c, const Bytes& content) {
    TempDir dir;
    // Every case starts with keep.bmp, which must survive untouched; FolderIsAFile also uses it as
    // a bogus folder.
    test::writeBytes(dir.file("keep.bmp"), someBytes(100, 5));
    std::string skip;
    const auto [path, error] = c.prepare(dir, skip);
    // GTEST_SKIP returns from this helper and marks the test skipped; the test body has nothing
    // after the call.
    if (path.empty())
        GTEST_SKIP() << skip;
    // Taken after prepare, so anything the case itself created counts as part of the state that
    // must not change.
    const std::set<std::string> before = dir.entries();
    const Status status = writeFileAtomically(path, content);
    ASSERT_FALSE(status.ok());
    // A folder that refuses the new version of a writable file says what to do about it.
    const std::string advice =
        error == EACCES ? ": the folder " + path.substr(0, path.rfind('/')) +
                              " does not allow replacing the file safely; save it in another folder"
                        : "";
    EXPECT_EQ(status.message(), expectedMessage("write", path, error) + advice);
    EXPECT_EQ(dir.entries(), before);
    EXPECT_EQ(test::readBytes(dir.file("keep.bmp")), someBytes(100, 5));
}

// Found by googletest through argument-dependent lookup, so failure output shows the case name
// instead of raw object bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteFailureTest, LeavesTheOldFileAndNoTemporaryFile) {
    expectFailureLeavesEverything(GetParam(), someBytes(64 * 1024, 3));
}

// Stands in for a full disk: a file size limit makes write() fail with EFBIG part-way through.
class FileSizeLimit {
  public:
    // The old limit is saved first so the destructor can restore it. Only the soft limit is
    // lowered and the hard limit is kept, which lets it be raised back. SIGXFSZ is ignored because
    // otherwise going past the limit would kill the process; while it is ignored, write fails with
    // EFBIG instead.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

std::vector<FailureCase> failureCases() {
    return {
        {"TargetIsAFolder",
         [](TempDir& dir, std::string&) {
             mkdir(dir.file("folder.bmp").c_str(), 0755);
             test::writeBytes(dir.file("folder.bmp/inside"), {1});
             // The folder holds a file, and the next case uses an empty one; both must be refused
             // with EISDIR.
             return std::make_pair(dir.file("folder.bmp"), EISDIR);
         }},
        {"TargetIsAnEmptyFolder",
         [](TempDir& dir, std::string&) {
             mkdir(dir.file("hollow.bmp").c_str(), 0755);
             return std::make_pair(dir.file("hollow.bmp"), EISDIR);
         }},
        {"TargetEndsInASlash",
         [](TempDir& dir, std::string&) { return std::make_pair(dir.path() + "/", EISDIR); }},
        {"FolderDoesNotExist",
         [](TempDir& dir, std::string&) {
             return std::make_pair(dir.file("missing/out.bmp"), ENOENT);
         }},
        {"FolderIsAFile",
         [](TempDir& dir, std::string&) {
             // keep.bmp is a regular file, so using it as a folder gives ENOTDIR.
             return std::make_pair(dir.file("keep.bmp/out.bmp"), ENOTDIR);
         }},
        {"ReadOnlyFolder",
         [](TempDir& dir, std::string& skip) {
             mkdir(dir.file("locked").c_str(), 0755);
             test::writeBytes(dir.file("locked/old.bmp"), {7, 7});
             // With write permission removed, no new file can be created in the folder, though
             // old.bmp itself stays writable; the expected message then carries the advice text.
             chmod(dir.file("locked").c_str(), 0555);
             // A privileged process writes into read-only folders; there is nothing to test.
             const std::string probe = dir.file("locked/probe");
             // If the probe can be created, the process ignores folder permissions; the case
             // returns an empty path so the helper skips it.
             if (FILE* f = fopen(probe.c_str(), "w")) {
                 fclose(f);
                 unlink(probe.c_str());
                 skip = "running with the right to write into read-only folders";
                 return std::make_pair(std::string(), 0);
             }
             return std::make_pair(dir.file("locked/old.bmp"), EACCES);
         }},
    };
}

// Each instance is named after its case, e.g.
// AllFailures/WriteFailureTest.LeavesTheOldFileAndNoTemporaryFile/ReadOnlyFolder.
INSTANTIATE_TEST_SUITE_P(AllFailures, WriteFailureTest, ::testing::ValuesIn(failureCases()),
                         [](const auto& test) { return test.param.name; });

TEST(WriteFileAtomically, AFailedWriteKeepsTheOldFileAndRemovesTheTemporaryOne) {
    TempDir dir;
    const std::string path = dir.file("keep.bmp");
    test::writeBytes(path, someBytes(100, 5));
    Status status = Status::success();
    {
        // 64 KiB against a 4096-byte limit makes the write fail part-way. The block ends before
        // the assertions, so the limit is already lifted when readBytes runs.
        FileSizeLimit limit(4096);
        status = writeFileAtomically(path, someBytes(64 * 1024, 3));
    }
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), expectedMessage("write", path, EFBIG));
    EXPECT_EQ(test::readBytes(path), someBytes(100, 5));
    // keep.bmp as the only entry shows the partly written temporary file was removed.
    EXPECT_EQ(dir.entries(), std::set<std::string>{"keep.bmp"});
}

TEST(WriteFileAtomically, AnEmptyPathFails) {
    const Status status = writeFileAtomically("", someBytes(3, 1));
    ASSERT_FALSE(status.ok());
    // Only a non-empty message is required; its wording is left open.
    EXPECT_FALSE(status.message().empty());
}

}  // namespace
}  // namespace quorix
