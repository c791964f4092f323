// The built quorix-render under signals, a file-size limit and a full disk: whatever ends or
// fails a run, no temporary file is left and no file of the run is written.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "support/temp_dir.h"
#include "support/tiny_file_system.h"

namespace quorix {
namespace {

using testing::fileBytes;
using testing::listFolder;
using testing::Outcome;
using testing::runRender;
using testing::TempDir;
using testing::writeText;

// Every asynchronous signal whose default action ends the process.
std::vector<int> endingSignals() {
    return {SIGHUP,  SIGINT,  SIGQUIT,  SIGTERM,   SIGPIPE,  SIGUSR1,      SIGUSR2,
            SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,  SIGIO,    SIGPWR,       SIGSTKFLT,
            SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
}

// A child of the test that runs quorix-render with `args` in `folder`, its output going to
// `captureFolder`, with every ending signal and SIGXFSZ at its default action, nothing blocked,
// no core file, and `fileSizeLimit` bytes per file when not 0. With `traced` it stops before
// the program starts, for the test to trace it. Returns the child's id.
pid_t startRender(const std::vector<std::string>& args, const std::string& folder,
                  const std::string& captureFolder, bool traced, rlim_t fileSizeLimit = 0) {
    std::vector<std::string> words = {QUORIX_RENDER};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string out = captureFolder + "/stdout.txt";
    const std::string err = captureFolder + "/stderr.txt";
    const std::vector<int> signals = endingSignals();

    const pid_t child = fork();
    if (child != 0)
        return child;
    // Only async-signal-safe calls from here on: the test process may have threads.
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(folder.c_str()) != 0 || outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 ||
        dup2(errFd, 2) < 0)
        _exit(126);
    for (const int signal : signals)
        ::signal(signal, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (fileSizeLimit != 0) {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (traced) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(77);
        raise(SIGSTOP);
    }
    execv(argv[0], argv.data());
    _exit(127);
}

// The moments of a save at which the test sends a signal.
enum class SaveMoment {
    Created,  // the temporary file has just been created
    Writing,  // bytes of the picture are in it
};

// Whether process `pid` holds a file open whose name starts with "." in `folder`, the temporary
// file of a save into that folder, with bytes in it for SaveMoment::Writing.
bool holdsTemporaryIn(pid_t pid, const std::string& folder, SaveMoment moment) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* list = opendir(fds.c_str());
    if (list == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(list)) {
        char target[4096];
        const std::string link = fds + "/" + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target);
        if (n <= 0)
            continue;
        const std::filesystem::path file(std::string(target, static_cast<std::size_t>(n)));
        if (file.parent_path() != folder || !file.filename().string().starts_with("."))
            continue;
        struct stat info {};
        found = found || moment == SaveMoment::Created ||
                (stat(link.c_str(), &info) == 0 && info.st_size > 0);
    }
    closedir(list);
    return found;
}

// Runs quorix-render traced, stopping it at each system call of its main thread, and sends it
// `signal` at the first stop at `moment` of the save into `folder`, whatever the speed of the
// machine. Returns the final wait status; `skip` is set when this system does not allow
// tracing, `sent` whether the signal was sent.
int renderAndSignalDuringTheSave(const std::vector<std::string>& args, const std::string& folder,
                                 const std::string& captureFolder, int signal,
                                 SaveMoment moment, bool& sent, std::string& skip) {
    sent = false;
    const pid_t child = startRender(args, folder, captureFolder, true);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        skip = "cannot start the program";
        return status;
    }
    if (WIFEXITED(status)) {
        skip = "this system does not allow tracing a child process";
        return status;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int deliver = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, deliver);
        deliver = 0;
        if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
            return status;
        const int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {
            if (!sent && holdsTemporaryIn(child, folder, moment)) {
                kill(child, signal);
                sent = true;
            }
        } else if (sent && stop == signal) {
            // The signal reaches the program untraced, as it would without the test.
            ptrace(PTRACE_DETACH, child, nullptr, signal);
            waitpid(child, &status, 0);
            return status;
        } else if (stop != SIGTRAP) {
            deliver = stop;  // a signal of the program's own goes on to it
        }
    }
}

const char* const kLargeButton = R"({"steps": [
  {"op": "new", "background": "#ffffff"},
  {"op": "shape", "from": [0, 0], "to": [250, 250], "depth": 9, "radius": 20, "gloss": 80}
]})";

class RenderWrites : public ::testing::Test {
  protected:
    TempDir work;
    TempDir capture;
};

// Each ending signal during the save of a large picture, as the temporary file is created
// (when the program's worker threads may take the signal) and while it is being written,
// removes the temporary file and ends the program by that signal; the old picture stays.
TEST_F(RenderWrites, AnEndingSignalDuringTheSaveLeavesNoTemporaryFile) {
    writeText(work.file("r.json"), kLargeButton);
    const std::string folder = std::filesystem::canonical(work.path()).string();
    for (const SaveMoment moment : {SaveMoment::Created, SaveMoment::Writing}) {
        for (const int signal : endingSignals()) {
            SCOPED_TRACE(std::string(strsignal(signal)) +
                         (moment == SaveMoment::Created ? ", as the file is created"
                                                        : ", while it is written"));
            writeText(work.file("b.png"), "old picture");
            bool sent = false;
            std::string skip;
            const int status =
                renderAndSignalDuringTheSave({"r.json", "--scale", "4", "-o", "b.png"}, folder,
                                             capture.path(), signal, moment, sent, skip);
            if (!skip.empty())
                GTEST_SKIP() << skip;
            ASSERT_TRUE(sent) << "the save was never seen";
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(listFolder(work.path()), (std::vector<std::string>{"b.png", "r.json"}));
            const std::vector<std::uint8_t> kept = fileBytes(work.file("b.png"));
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "old picture");
        }
    }
}

// Past the file-size limit the save fails like a full disk: exit 1, the system's reason, no
// temporary file, the old picture as it was.
TEST_F(RenderWrites, TheFileSizeLimitIsAFailedWriteNotAnEndingSignal) {
    writeText(work.file("r.json"), kLargeButton);
    writeText(work.file("b.bmp"), "old picture");
    const pid_t child =
        startRender({"r.json", "--scale", "2", "-o", "b.bmp"}, work.path(), capture.path(), false,
                    64 * 1024);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by " << strsignal(WTERMSIG(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::vector<std::uint8_t> err = fileBytes(capture.file("stderr.txt"));
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "quorix-render: -o: Cannot write b.bmp: " + std::string(std::strerror(EFBIG)) +
                  "\n");
    EXPECT_EQ(listFolder(work.path()), (std::vector<std::string>{"b.bmp", "r.json"}));
    const std::vector<std::uint8_t> kept = fileBytes(work.file("b.bmp"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old picture");
}

constexpr const char* kFourStates = R"({
  "states": [
    {"name": "normal"},
    {"name": "hover", "color": "#5090e0", "gloss": 180},
    {"name": "pressed", "relief": "sunken"},
    {"name": "disabled", "color": "#a0a0a0", "contrast": 10, "opacity": 60}
  ],
  "steps": [
    {"op": "new", "background": "#ffffff"},
    {"op": "color", "value": "#3070c0"},
    {"op": "shape", "from": [2, 2], "to": [181, 61], "depth": 5, "radius": 12, "gloss": 120}
  ]})";

// Twenty-four files (four states at three scales, each picture with its nine-slice insets)
// onto a disk that holds only some of them: exit 1, the message names the file that did not
// fit and says that nothing was written, no temporary file stays, and the file of the set that
// was there before is as it was.
TEST_F(RenderWrites, AnAssetSetOnAFullDiskWritesNothing) {
    testing::TinyFileSystem disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.reason();
    writeText(work.file("r.json"), kFourStates);
    writeText(disk.file("b.png"), "old picture");
    const Outcome o = runRender(
        {"r.json", "--scales", "1,2,3", "--nine-slice", "-o", disk.file("b.png")}, work.path(),
        capture.path());
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_TRUE(o.err.starts_with("quorix-render: ")) << o.err;
    EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
    EXPECT_TRUE(o.err.ends_with("; nothing was written\n")) << o.err;
    EXPECT_EQ(listFolder(disk.path()), std::vector<std::string>{"b.png"});
    const std::vector<std::uint8_t> kept = fileBytes(disk.file("b.png"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old picture");

    // The same set onto a disk with room writes all twenty-four files, and nothing else.
    std::filesystem::create_directory(work.file("out"));
    const Outcome written = runRender(
        {"r.json", "--scales", "1,2,3", "--nine-slice", "-o", work.file("out/b.png")},
        work.path(), capture.path());
    ASSERT_EQ(written.status, 0) << written.err;
    const std::vector<std::string> files = listFolder(work.file("out"));
    EXPECT_EQ(files.size(), 24u);
    for (const std::string& file : files)
        EXPECT_FALSE(file.starts_with(".")) << file;
}

}  // namespace
}  // namespace quorix
