// Atomic writes through symbolic links, under signals, and as an unprivileged user in a folder
// that refuses new entries.

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "codecs/file_io.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

// The seed changes the contents. The old file (seed 5) can then be told apart from a new write
// (seed 9 or 3).
Bytes someBytes(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + seed);
    return bytes;
}

bool isLink(const std::string& path) {
    struct stat info {};
    // lstat looks at the entry itself, so a link is seen as a link even when what it names is
    // missing.
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Returns the text stored in the link, not what it resolves to, and an empty string when the entry
// cannot be read as a link. readlink adds no terminator, so the string is built from the returned
// length.
std::string linkText(const std::string& path) {
    char text[4096];
    const ssize_t n = readlink(path.c_str(), text, sizeof text);
    return n < 0 ? std::string() : std::string(text, static_cast<std::size_t>(n));
}

// ---- symbolic links ---------------------------------------------------------------------------

struct LinkCase {
    const char* name;
    // Links made in the folder as (link, what it points at); "sub" exists as a folder.
    std::vector<std::pair<std::string, std::string>> links;
    std::string written;  // the name written through
    std::string target;   // the file that must hold the bytes afterwards
};

TEST(WriteThroughLinks, TheLinkStaysAndTheFileItNamesIsWritten) {
    // Relative link texts resolve from the link's own folder. sub/c.bmp's ../real.bmp leads back
    // to the top folder, and sub/b.bmp's fresh.bmp means sub/fresh.bmp.
    const std::vector<LinkCase> cases = {
        {"to an existing file", {{"link.bmp", "real.bmp"}}, "link.bmp", "real.bmp"},
        {"dangling", {{"link.bmp", "new.bmp"}}, "link.bmp", "new.bmp"},
        {"dangling into another folder", {{"link.bmp", "sub/new.bmp"}}, "link.bmp", "sub/new.bmp"},
        {"a chain",
         {{"a.bmp", "b.bmp"}, {"b.bmp", "sub/c.bmp"}, {"sub/c.bmp", "../real.bmp"}},
         "a.bmp",
         "real.bmp"},
        {"a chain ending dangling",
         {{"a.bmp", "sub/b.bmp"}, {"sub/b.bmp", "fresh.bmp"}},
         "a.bmp",
         "sub/fresh.bmp"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Each case gets a fresh folder holding sub and a 10-byte real.bmp. Dangling links must
        // therefore create their target.
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
        test::writeBytes(dir.file("real.bmp"), someBytes(10, 1));
        for (const auto& [link, to] : c.links)
            ASSERT_EQ(symlink(to.c_str(), dir.file(link).c_str()), 0) << link;
        // Listings are taken after the links exist, so the written target is the only entry that
        // may differ.
        const std::set<std::string> before = dir.entries();
        const std::set<std::string> subBefore = dir.entries("sub");

        const Bytes content = someBytes(40, 9);
        const Status status = writeFileAtomically(dir.file(c.written), content);
        ASSERT_TRUE(status.ok()) << status.message();
        // The target holds the new 40 bytes, whether it replaced real.bmp or was created.
        EXPECT_EQ(test::readBytes(dir.file(c.target)), content);
        // Each link keeps its text, so the write went through the links instead of replacing one
        // with a plain file.
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(isLink(dir.file(link))) << link;
            EXPECT_EQ(linkText(dir.file(link)), to);
        }
        // Only the target may have been added: no temporary file anywhere.
        const auto without = [&](std::set<std::string> names, const std::string& sub) {
            names.erase(c.target.starts_with(sub) ? c.target.substr(sub.size()) : std::string());
            return names;
        };
        EXPECT_EQ(without(dir.entries(), ""), without(before, ""));
        EXPECT_EQ(without(dir.entries("sub"), "sub/"), without(subBefore, "sub/"));
    }
}

TEST(WriteThroughLinks, ALoopIsAClearErrorAndChangesNothing) {
    // The cases are a link to itself, two links naming each other, and a three-link loop that
    // passes through sub.
    const std::vector<std::vector<std::pair<std::string, std::string>>> loops = {
        {{"self.bmp", "self.bmp"}},
        {{"a.bmp", "b.bmp"}, {"b.bmp", "a.bmp"}},
        {{"a.bmp", "sub/b.bmp"}, {"sub/b.bmp", "../c.bmp"}, {"c.bmp", "a.bmp"}},
    };
    for (const auto& links : loops) {
        TempDir dir;
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
        for (const auto& [link, to] : links)
            ASSERT_EQ(symlink(to.c_str(), dir.file(link).c_str()), 0) << link;
        const std::set<std::string> before = dir.entries();
        const std::string path = dir.file(links.front().first);
        const Status status = writeFileAtomically(path, someBytes(40, 9));
        ASSERT_FALSE(status.ok());
        // The expected message is fixed text after the caller's path, compared in full.
        EXPECT_EQ(status.message(), "Cannot write " + path +
                                        ": The symbolic links form a loop or a chain too long "
                                        "to follow");
        // No file was created, and each link still holds its text.
        EXPECT_EQ(dir.entries(), before);
        for (const auto& [link, to] : links)
            EXPECT_EQ(linkText(dir.file(link)), to);
    }
}

// ---- signals ----------------------------------------------------------------------------------

// Every asynchronous signal whose default action ends the process.
std::vector<int> endingSignals() {
    // SIGRTMIN, SIGRTMIN + 1 and SIGRTMAX sample the real-time signals at both ends of their
    // range.
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1,
                                SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
                                SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
    return signals;
}

// The signals a child must start from: each of them at its default action, none blocked, and no
// core file for those whose default dumps one.
void defaultSignalsWithoutCore() {
    // A forked child inherits the test runner's handlers and mask. Each ending signal is reset so
    // that the write starts from the default actions.
    for (const int signal : endingSignals())
        ::signal(signal, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit noCore{0, 0};
    // A zero core limit keeps signals that dump core by default, such as SIGQUIT and SIGXCPU, from
    // leaving core files.
    setrlimit(RLIMIT_CORE, &noCore);
}

// In a child process: starts writing `path` and sends itself `signal` half-way.
[[noreturn]] void writeAndSignal(const std::string& path, int signal) {
    // The callback writes 1 MiB, then signals itself before the second chunk. The temporary file
    // therefore exists and is half-written when the signal arrives.
    const Status status = streamFileAtomically(path, [signal](const ByteWriter& write) {
        const Bytes chunk = someBytes(1 << 20, 3);
        // A non-zero result from write is an error number, and it ends the callback with that
        // number.
        if (const int error = write(chunk))
            return error;
        kill(getpid(), signal);
        return write(chunk);
    });
    // _exit keeps the forked child out of gtest's teardown. A status of 0 means both chunks were
    // written and the write succeeded.
    _exit(status.ok() ? 0 : 1);
}

TEST(WriteUnderSignals, InterruptionRemovesTheTemporaryFileAndEndsByTheSignal) {
    for (const int signal : endingSignals()) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        const std::string path = dir.file("out.bmp");
        test::writeBytes(path, someBytes(100, 5));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            defaultSignalsWithoutCore();
            writeAndSignal(path, signal);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The write must not swallow the signal. After its cleanup the process still ends by the
        // same signal rather than exiting.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child exited with " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        // Only out.bmp remains, with its original 100 bytes: the temporary file is gone and
        // nothing replaced the file.
        EXPECT_EQ(dir.entries(), std::set<std::string>{"out.bmp"});
        EXPECT_EQ(test::readBytes(path), someBytes(100, 5));
    }
}

TEST(WriteUnderSignals, AnIgnoredSignalStaysIgnoredAndTheWriteCompletes) {
    TempDir dir;
    const std::string path = dir.file("out.bmp");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGTERM, SIG_IGN);
        writeAndSignal(path, SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::readBytes(path).size(), std::size_t{2} << 20);
}

sighandler_t currentAction(int signal) {
    struct sigaction action {};
    // A null new action makes sigaction only report the current handler, without changing it.
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// A write takes over only the ending signals at their default action: a handler of the
// process's own stays, the fault signals keep their actions, and SIGXFSZ is ignored.
TEST(WriteUnderSignals, OnlyEndingSignalsAtTheirDefaultAreTakenOver) {
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        defaultSignalsWithoutCore();
        // A captureless lambda converts to a plain function pointer. That gives a handler that
        // does nothing but can be compared afterwards.
        const sighandler_t own = [](int) {};
        ::signal(SIGUSR1, own);
        // The fault signals as they were (a sanitizer may handle some itself).
        const std::vector<int> faults = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
        std::vector<sighandler_t> faultActions;
        for (const int fault : faults)
            faultActions.push_back(currentAction(fault));
        const bool written = writeFileAtomically(dir.file("out.bmp"), someBytes(40, 9)).ok();
        // Each kind of fault sets its own bit, so the exit status tells the parent which checks
        // failed.
        int wrong = written ? 0 : 1;
        if (currentAction(SIGUSR1) != own)
            wrong |= 2;
        for (std::size_t i = 0; i < faults.size(); ++i) {
            if (currentAction(faults[i]) != faultActions[i])
                wrong |= 4;
        }
        // After the write returns, each ending signal except SIGUSR1 must be at neither its
        // default nor ignored.
        for (const int signal : endingSignals()) {
            if (signal != SIGUSR1 && (currentAction(signal) == SIG_DFL ||
                                      currentAction(signal) == SIG_IGN))
                wrong |= 8;
        }
        if (currentAction(SIGXFSZ) != SIG_IGN)
            wrong |= 16;
        // _exit keeps the child from running the rest of the test program after fork.
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 1: the write failed; 2: the own handler was replaced; 4: a fault signal was taken over;
    // 8: an ending signal was not; 16: SIGXFSZ was not ignored.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Past the file-size limit a write fails with the system's reason, instead of SIGXFSZ ending
// the process, and leaves nothing behind.
TEST(WriteUnderSignals, TheFileSizeLimitFailsTheWriteLikeAFullDisk) {
    TempDir dir;
    const std::string path = dir.file("out.bmp");
    test::writeBytes(path, someBytes(100, 5));
    // The child ends with _exit and cannot report through gtest, so the pipe carries its message
    // back.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        defaultSignalsWithoutCore();
        // Soft and hard limits of 64 KiB sit far below the 1 MiB being written, so the write
        // crosses them.
        const rlimit small{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &small);
        const Status status = writeFileAtomically(path, someBytes(1 << 20, 3));
        const std::string message = status.message();
        const ssize_t sent = write(channel[1], message.data(), message.size());
        // The child exits with 0 only when the write failed and its whole message was sent.
        _exit(status.ok() || sent != static_cast<ssize_t>(message.size()) ? 1 : 0);
    }
    close(channel[1]);
    std::string message;
    char buffer[4096];
    ssize_t n;
    // End of file comes once the child's write end closes at its exit. The parent closed its own
    // copy above, or this loop would never end.
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An end by a signal here would mean SIGXFSZ ended the process instead of failing the write.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by " << strsignal(WTERMSIG(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string expected = "Cannot write ";
    expected.append(path).append(": ").append(std::strerror(EFBIG));
    EXPECT_EQ(message, expected);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"out.bmp"});
    EXPECT_EQ(test::readBytes(path), someBytes(100, 5));
}

// A signal while a set of many files is staged removes every temporary file of the set, not
// only the one being written.
TEST(WriteUnderSignals, ASignalRemovesEveryStagedFileOfASet) {
    constexpr int kStaged = 40;
    TempDir dir;
    test::writeBytes(dir.file("0.bmp"), someBytes(100, 5));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        defaultSignalsWithoutCore();
        // The set is still alive when SIGHUP arrives, so none of its writes may reach its name.
        // 0.bmp keeps its old 100 bytes, and 1.bmp to 39.bmp must never appear.
        FileSet set;
        for (int i = 0; i < kStaged; ++i) {
            // Each staged write must report success. A failure exits with 1, which the parent sees
            // as an exit instead of the signal.
            if (!writeFileAtomically(dir.file(std::to_string(i) + ".bmp"), someBytes(64, 1))
                     .ok())
                _exit(1);
        }
        // last.bmp is written in the same set and interrupted by SIGHUP half-way through.
        writeAndSignal(dir.file("last.bmp"), SIGHUP);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"0.bmp"});
    EXPECT_EQ(test::readBytes(dir.file("0.bmp")), someBytes(100, 5));
}

// ---- an unprivileged user ---------------------------------------------------------------------

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs `work` in a child process as the unprivileged user and returns its message, or sets
// `skip` when no unprivileged process can be had here.
std::string asUnprivilegedUser(const std::function<std::string()>& work, std::string& skip) {
    int channel[2];
    if (pipe(channel) != 0) {
        skip = "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // A root process drops its supplementary groups, then its group, then its user. That order
        // matters because after setresuid it could no longer change groups. A process that is not
        // root runs as it is.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
             setresuid(kNobody, kNobody, kNobody) != 0)) {
            // Exit status 77 tells the parent the switch failed, and the parent turns that into a
            // skip rather than a failure.
            _exit(77);
        }
        const std::string message = work();
        const ssize_t written = write(channel[1], message.data(), message.size());
        // The exit status tells whether the whole message went through the pipe. The parent reads
        // the message regardless and does not check the status.
        _exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string message;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Only 77 is looked at. Any other outcome is judged by comparing the message itself.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        skip = "cannot switch to an unprivileged user here";
    return message;
}

TEST(WriteAsUnprivilegedUser, AFolderThatRefusesNewEntriesIsExplained) {
    TempDir dir;
    // The top folder must be searchable by the other user so it can reach locked.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0755), 0);
    const std::string writable = dir.file("locked/doc.bmp");
    test::writeBytes(writable, someBytes(100, 5));
    // doc.bmp itself is writable by anyone, so only the folder stands in the way of replacing it.
    ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
    // A non-root runner is itself the user that runs the work, so locked is made read-only first.
    // As root, locked stays 0755 and owned by root, which the switched user cannot write.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
    }

    std::string skip;
    const std::string messages = asUnprivilegedUser(
        [&] {
            // Replacing an existing file and creating a new one both need a new entry in the
            // folder. Each message must say which of the two the folder refused.
            const Status replace = writeFileAtomically(writable, someBytes(40, 9));
            const Status create = writeFileAtomically(dir.file("locked/new.bmp"), someBytes(40, 9));
            return replace.message() + "\n" + create.message();
        },
        skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const std::string folder = dir.file("locked");
    // Each line gives the path, the EACCES text, the folder, and the advice to save elsewhere.
    EXPECT_EQ(messages,
              "Cannot write " + writable + ": " + std::strerror(EACCES) + ": the folder " + folder +
                  " does not allow replacing the file safely; save it in another folder\n"
                  "Cannot write " +
                  dir.file("locked/new.bmp") + ": " + std::strerror(EACCES) + ": the folder " +
                  folder + " does not allow creating files; save it in another folder");
    // Neither refused write changed doc.bmp or left a temporary file in locked.
    EXPECT_EQ(test::readBytes(writable), someBytes(100, 5));
    EXPECT_EQ(dir.entries("locked"), std::set<std::string>{"doc.bmp"});
}

}  // namespace
}  // namespace quorix
