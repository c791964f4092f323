#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/memory_budget.h"
#include "base/status.h"

namespace quorix {

// Reads a whole regular file. Fails with the system's reason for a missing or unreadable file,
// a folder, or a file larger than `maxBytes`.
Status readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t maxBytes);

// The same, with the file's bytes counted against the memory budget in `reservation` before they
// are read (the reported size first, more as the file grows while it is read): a file that does
// not fit is refused with the memory limit's message and nothing large is allocated. The
// reservation then holds the bytes for as long as the caller keeps it.
Status readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t maxBytes,
                MemoryReservation& reservation);

// Writes `bytes` so that the old file survives any failure: a temporary file in the same folder
// is written, flushed to disk, and renamed over `path`. A failure (no permission, disk full,
// a folder in the way) leaves `path` as it was and reports the system's reason.
//
// While the temporary file exists, every asynchronous signal whose default action ends the
// process (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals) removes it and then ends
// the process by that signal; a signal the process ignores or handles itself is left as it is,
// and so are the fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS). A
// SIGXFSZ at its default action is ignored, so that a file over the file-size limit fails with
// EFBIG ("File too large") like a full disk instead of ending the process.
Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// The same for a file that must not exist yet: it is created from a complete temporary file
// and never replaces anything. Fails with the system's reason for EEXIST when `path` (or the
// file a symbolic link at `path` names) already exists, even one created meanwhile.
Status writeNewFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Writes the next bytes of a file; returns 0 or an errno value.
using ByteWriter = std::function<int(std::span<const std::uint8_t>)>;

// The same, with the bytes produced on the way: `produce` hands the file's bytes in order to the
// writer it receives and returns 0, or an errno value (the writer's or its own) to abandon the
// file, which then stays as it was.
Status streamFileAtomically(const std::string& path,
                            const std::function<int(const ByteWriter&)>& produce);

// Files written as one: while a set is open on a thread, every file that thread writes through
// the functions above is written and flushed under a temporary name in its target's folder and
// kept there; commit() then renames every one into place. A set closed without a commit removes
// every temporary file, so that a failure anywhere leaves every target as it was, and a signal
// that ends the process removes them as well. A second write to a target of the set replaces the
// temporary file of the first. The staged files take the disk room of the finished files: a
// set that replaces files needs room for the old and the new ones until the commit.
class FileSet {
  public:
    // When the files of a set are flushed to disk: every file before its rename, in any case.
    enum class Flush {
        EachFile,  // as it is written
        // At the commit: commitTogether flushes the files of many sets with one sync per file
        // system instead of one per file; commit() flushes them one by one.
        Together,
    };

    // Opens the set on the calling thread; writes go to the newest open set.
    explicit FileSet(Flush flush = Flush::EachFile);
    // Closes the set, removing every temporary file that commit() did not rename.
    ~FileSet();
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // Renames every staged file over its target, in the order the targets were first written,
    // then flushes their folders. A rename that fails is the one failure that cannot be undone:
    // the files renamed before it are in place and stay; the message counts them, and every
    // file after it is removed unwritten. Later writes on this thread are no longer staged.
    Status commit();

    // Stops staging the calling thread's writes in the set, keeping what it staged for a commit,
    // which may then be made on another thread. Called on the thread that opened the set.
    void close();

    // Commits each set of `sets`, closed beforehand, on its own, as commit() does, at the cost of
    // one flush per file system and folder for all of them: the files of every set are flushed
    // to disk first (with one sync of each file system they lie on), then every set's files are
    // renamed into place, then every folder renamed into is flushed once. Returns each set's
    // status in order; a set whose files could not be flushed renames none of them.
    static std::vector<Status> commitTogether(const std::vector<FileSet*>& sets);

    // The number of targets staged and not yet renamed.
    std::size_t size() const;

    // Where the newest open set on this thread keeps what it staged for `path`: the temporary
    // file, found through symbolic links and any spelling of the folder; `path` itself when no
    // set is open or nothing is staged for it. Reads of a file written earlier in the same set
    // go there, so that they see the bytes written.
    static std::string stagedFileFor(const std::string& path);

    struct Staged;  // defined in file_io.cpp

  private:
    // Renames the staged files as commit() does; each folder renamed into is added to `folders`
    // for the caller to flush.
    Status placeStaged(std::vector<std::string>& folders);

    std::unique_ptr<Staged> staged_;
    FileSet* outer_ = nullptr;
    bool open_ = true;
    Flush flush_ = Flush::EachFile;
    friend struct FileSetAccess;
};

}  // namespace quorix
