#include "codecs/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <random>
#include <utility>

#include "base/memory_budget.h"
#include "base/shown_text.h"

namespace quorix {
namespace {

Status cannot(FileAction action, const std::string& path, int error) {
    return Status::failure(systemProblem(action, path, error));
}

Status cannot(FileAction action, const std::string& path, ProblemKind kind) {
    return Status::failure(problemOf(kind).about(action, path));
}

// Closes a descriptor once; close() is not retried on EINTR because Linux releases the
// descriptor in any case.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and returns close()'s errno, or 0.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Writes every byte, resuming after short writes and interrupted calls. Returns 0 or an errno.
int writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int syncFile(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// The folder part of `path` ("." when there is none) and its last component.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.assign(1, '.');
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// Creates ".stem.XXXXXX.ext" for "stem.ext" (".name.XXXXXX" for a name without an extension)
// in `folder` exclusively with mode 0666, so the process umask shapes its permissions exactly as
// it would for a file opened with fopen(). The extension stays last so that a staged file can be
// read as the format its target's name says. Returns the descriptor (or -1 with errno set) and
// the temporary path.
int createTemporary(const std::string& folder, const std::string& name, std::string& tempPath) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Keeps the temporary name within NAME_MAX (255) for any target name: at most 200 bytes of
    // the stem and 40 of the extension.
    std::size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos || name.size() - dot > 40)
        dot = name.size();
    const std::string extension = name.substr(dot);
    std::string stem(1, '.');
    stem.append(name, 0, std::min<std::size_t>(dot, 200));
    stem.push_back('.');
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, 'X');
        for (char& c : suffix)
            c = kLetters[pick(random)];
        tempPath = (folder == "/" ? std::string("/") : folder + "/") + stem + suffix + extension;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Follows symbolic links from `path` to the name of the file they lead to, which need not exist
// (a dangling link names the file to create). Returns 0, or an errno value: ELOOP for a loop
// or a chain longer than the system follows.
int followLinks(const std::string& path, std::string& target) {
    constexpr int kMaxLinks = 40;  // as the kernel's own limit
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return errno;
            target = current;  // nothing there yet: the write reports a missing folder
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            target = current;
            return 0;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) >= link.size())
            return ENAMETOOLONG;
        link.resize(static_cast<std::size_t>(length));
        if (link.empty())
            return ENOENT;
        // A relative link is taken from the link's own folder.
        const std::size_t slash = current.rfind('/');
        if (link[0] == '/' || slash == std::string::npos) {
            current = std::move(link);
        } else {
            current.resize(slash + 1);
            current.append(link);
        }
    }
    return ELOOP;
}

// Temporary files being written or staged, for the signal handler below. A handler may touch
// only plain memory prepared in advance, so the paths live in slots of blocks that are allocated
// as needed, linked through atomic pointers and never freed; a slot is reused once its file is
// gone. Up to kMaxTemporaryBlocks blocks (8 MiB) are made: the temporaries past that, which
// only a set of thousands of files has, are left unregistered.
constexpr int kSlotsPerBlock = 32;
constexpr int kMaxTemporaryBlocks = 64;

struct TemporarySlot {
    std::atomic<bool> claimed{false};    // taken by a registration
    std::atomic<bool> published{false};  // `path` is complete and names a temporary file
    char path[PATH_MAX];
};

struct TemporaryBlock {
    TemporarySlot slots[kSlotsPerBlock];
    std::atomic<TemporaryBlock*> next{nullptr};
};

TemporaryBlock gFirstTemporaryBlock;

// The asynchronous signals whose default action ends the process (besides the real-time
// signals, whose numbers are known only at run time). The fault signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are not among them: they report a broken process,
// which should not go on to remove files. SIGPOLL is SIGIO. SIGXFSZ is ignored instead (see
// installHandlers), SIGKILL and SIGSTOP cannot be caught.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGUSR1,
    SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

template <class Visit>
void forEachEndingSignal(Visit visit) {
    for (const int signal : kEndingSignals)
        visit(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        visit(signal);
}

// The temporary files being created and not yet registered. Their threads hold the ending
// signals back meanwhile (see EndingSignalsHeld), but another thread of the process may take
// one: its handler waits for them.
std::atomic<int> gTemporariesBeingCreated{0};

// One of those signals while files are being written: remove their temporary files, then end
// as the signal would have ended the process.
extern "C" void removeTemporariesAndEnd(int signal) {
    // A file being created on another thread is registered within moments; the wait is bounded
    // (about a second) for a thread that is itself stopped.
    for (int waited = 0;
         waited < 1000 && gTemporariesBeingCreated.load(std::memory_order_acquire) != 0; ++waited) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    for (TemporaryBlock* block = &gFirstTemporaryBlock; block != nullptr;
         block = block->next.load(std::memory_order_acquire)) {
        for (TemporarySlot& slot : block->slots) {
            if (slot.published.load(std::memory_order_acquire))
                ::unlink(slot.path);
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// Installs the handler for each of those signals whose action is the default one, and ignores
// SIGXFSZ if it is at its default; a signal the process ignores, or handles itself, is left
// alone. Checked at every write, so that a change of the signals' actions in between is
// respected.
void installHandlers() {
    const auto isDefault = [](int signal) {
        struct sigaction current {};
        return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
               (current.sa_flags & SA_SIGINFO) == 0;
    };
    forEachEndingSignal([&](int signal) {
        if (!isDefault(signal))
            return;
        struct sigaction handler {};
        handler.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_NODEFER;
        ::sigaction(signal, &handler, nullptr);
    });
    if (isDefault(SIGXFSZ)) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

// Holds back the ending signals on the calling thread while a temporary file is created and
// registered, so that none arrives between the two; one that arrives meanwhile is handled when
// the block ends. A handler on another thread waits until the file is registered.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        forEachEndingSignal([&](int signal) { sigaddset(&held, signal); });
        active_ = ::pthread_sigmask(SIG_BLOCK, &held, &previous_) == 0;
        gTemporariesBeingCreated.fetch_add(1, std::memory_order_acq_rel);
    }
    ~EndingSignalsHeld() {
        gTemporariesBeingCreated.fetch_sub(1, std::memory_order_acq_rel);
        if (active_)
            ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t previous_{};
    bool active_ = false;
};

// Claims a free slot, adding a block when every slot is taken; nullptr when none can be had.
TemporarySlot* claimTemporarySlot() {
    TemporaryBlock* block = &gFirstTemporaryBlock;
    for (int blocks = 1;; ++blocks) {
        for (TemporarySlot& slot : block->slots) {
            bool expected = false;
            if (slot.claimed.compare_exchange_strong(expected, true))
                return &slot;
        }
        TemporaryBlock* next = block->next.load(std::memory_order_acquire);
        if (next == nullptr) {
            if (blocks == kMaxTemporaryBlocks)
                return nullptr;
            auto* added = new (std::nothrow) TemporaryBlock;
            if (added == nullptr)
                return nullptr;
            if (block->next.compare_exchange_strong(next, added, std::memory_order_acq_rel)) {
                next = added;
            } else {
                delete added;  // another thread added one first; `next` is that one
            }
        }
        block = next;
    }
}

// Registers a temporary file with the handler (installed beforehand) for as long as it lives.
// With no slot to be had the file goes unregistered.
class TemporaryFileRegistration {
  public:
    explicit TemporaryFileRegistration(const std::string& path) {
        if (path.size() >= PATH_MAX)
            return;
        slot_ = claimTemporarySlot();
        if (slot_ == nullptr)
            return;
        std::memcpy(slot_->path, path.c_str(), path.size() + 1);
        slot_->published.store(true, std::memory_order_release);
    }
    TemporaryFileRegistration(TemporaryFileRegistration&& other) noexcept
        : slot_(std::exchange(other.slot_, nullptr)) {}
    TemporaryFileRegistration& operator=(TemporaryFileRegistration&& other) noexcept {
        if (this != &other) {
            release();
            slot_ = std::exchange(other.slot_, nullptr);
        }
        return *this;
    }
    TemporaryFileRegistration(const TemporaryFileRegistration&) = delete;
    TemporaryFileRegistration& operator=(const TemporaryFileRegistration&) = delete;
    ~TemporaryFileRegistration() { release(); }

    // Forgets the file: it has been renamed or removed.
    void release() {
        if (slot_ == nullptr)
            return;
        slot_->published.store(false, std::memory_order_release);
        slot_->claimed.store(false, std::memory_order_release);
        slot_ = nullptr;
    }

  private:
    TemporarySlot* slot_ = nullptr;
};

}  // namespace

namespace {

Status readFileCounted(const std::string& path, std::vector<std::uint8_t>& bytes,
                       std::size_t maxBytes, MemoryReservation* reservation) {
    // O_NONBLOCK keeps a FIFO or device from blocking the open; it is refused below.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return cannot(FileAction::Open, path, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return cannot(FileAction::Read, path, errno);
    if (S_ISDIR(info.st_mode))
        return cannot(FileAction::Read, path, EISDIR);
    if (!S_ISREG(info.st_mode))
        return cannot(FileAction::Read, path, ProblemKind::NotRegularFile);
    const auto tooLarge = [&] {
        Problem problem = problemOf(ProblemKind::FileTooLarge).about(FileAction::Read, path);
        problem.limit = static_cast<std::int64_t>(maxBytes);
        return Status::failure(std::move(problem));
    };
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return tooLarge();

    // Counts a buffer of `size` bytes, beyond what is already counted, against the budget.
    const auto count = [&](std::size_t size) {
        return reservation == nullptr || static_cast<std::int64_t>(size) <= reservation->bytes() ||
               reservation->add(static_cast<std::int64_t>(size) - reservation->bytes());
    };
    const auto overBudget = [&](std::size_t size) {
        return Status::failure(
            overMemoryLimit(static_cast<std::int64_t>(size)).about(FileAction::None, path));
    };
    std::vector<std::uint8_t> data;
    try {
        // One byte more than the reported size, so a file that grew is noticed without a
        // second pass; the buffer grows further only while the file keeps going.
        if (!count(static_cast<std::size_t>(info.st_size) + 1))
            return overBudget(static_cast<std::size_t>(info.st_size) + 1);
        data.reserve(static_cast<std::size_t>(info.st_size) + 1);
        adviseHugePages(data.data(), data.capacity());
        data.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == data.size()) {
                if (filled > maxBytes)
                    return tooLarge();
                const std::size_t grown = std::min<std::size_t>(data.size() * 2, maxBytes + 1);
                if (!count(grown))
                    return overBudget(grown);
                data.resize(grown);
            }
            const ssize_t got = ::read(file.get(), data.data() + filled, data.size() - filled);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return cannot(FileAction::Read, path, errno);
            }
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        if (filled > maxBytes)
            return tooLarge();
        data.resize(filled);
    } catch (const std::bad_alloc&) {
        return cannot(FileAction::Read, path, ProblemKind::OutOfMemory);
    }
    bytes.swap(data);
    return Status::success();
}

}  // namespace

Status readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t maxBytes) {
    return readFileCounted(path, bytes, maxBytes, nullptr);
}

Status readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t maxBytes,
                MemoryReservation& reservation) {
    return readFileCounted(path, bytes, maxBytes, &reservation);
}

namespace {

// How the finished temporary file takes the target's name.
enum class Placement { Replace, CreateOnly };

Status writeThroughTemporary(const std::string& path,
                             const std::function<int(const ByteWriter&)>& produce,
                             Placement placement);

// The newest set open on this thread; nullptr: files are renamed into place as they are done.
thread_local FileSet* tOpenSet = nullptr;

// The folder a file lies in, as the file system knows it, whatever the spelling of its path.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

bool identifyFolder(const std::string& folder, FolderIdentity& identity) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    identity = {info.st_dev, info.st_ino};
    return true;
}

// Gives a finished temporary file the target's name. Returns 0 or an errno value; the temporary
// file is gone either way.
int placeFile(const std::string& tempPath, const std::string& target, Placement placement) {
    if (placement == Placement::CreateOnly) {
        // link() gives the complete file its name only where no file has it, even one created
        // since it was checked; a file system without hard links may still rename without
        // replacing.
        int error = 0;
        if (::link(tempPath.c_str(), target.c_str()) != 0 &&
            (errno == EEXIST || ::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, target.c_str(),
                                            RENAME_NOREPLACE) != 0)) {
            error = errno;
        }
        ::unlink(tempPath.c_str());
        return error;
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return error;
    }
    return 0;
}

// Makes new directory entries durable; the files themselves are already on disk, so a failure
// here changes nothing the caller could act on.
void syncFolder(const std::string& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        syncFile(directory.get());
}

}  // namespace

// A finished temporary file kept for its target until the set is committed.
struct StagedFile {
    std::string named;  // the path the writer was given, for messages
    std::string target;
    std::string temporary;
    std::string folder;
    FolderIdentity folderIdentity;
    std::string name;  // the target's last component
    Placement placement = Placement::Replace;
    TemporaryFileRegistration registration;
};

struct FileSet::Staged {
    std::vector<StagedFile> files;

    StagedFile* find(const FolderIdentity& folder, const std::string& name) {
        for (StagedFile& file : files) {
            if (file.folderIdentity == folder && file.name == name)
                return &file;
        }
        return nullptr;
    }

    // Removes every temporary file from `first` on, unwritten.
    void discardFrom(std::size_t first) {
        for (std::size_t i = first; i < files.size(); ++i) {
            ::unlink(files[i].temporary.c_str());
            files[i].registration.release();
        }
        files.clear();
    }
};

struct FileSetAccess {
    static FileSet::Staged& staged(FileSet& set) { return *set.staged_; }
    static bool flushesTogether(const FileSet& set) {
        return set.flush_ == FileSet::Flush::Together;
    }
};

FileSet::FileSet(Flush flush)
    : staged_(std::make_unique<Staged>()), outer_(tOpenSet), flush_(flush) {
    tOpenSet = this;
}

void FileSet::close() {
    if (open_) {
        tOpenSet = outer_;
        open_ = false;
    }
}

FileSet::~FileSet() {
    staged_->discardFrom(0);
    if (open_)
        tOpenSet = outer_;
}

std::size_t FileSet::size() const {
    return staged_->files.size();
}

Status FileSet::commit() {
    close();
    if (flush_ == Flush::Together) {
        // Not flushed as they were written: each is flushed now, before any is renamed.
        for (const StagedFile& file : staged_->files) {
            FileDescriptor staged(::open(file.temporary.c_str(), O_RDONLY | O_CLOEXEC));
            const int error = staged.get() < 0 ? errno : syncFile(staged.get());
            if (error != 0) {
                Problem problem = systemProblem(FileAction::Write, file.named, error);
                problem.filesDropped = static_cast<std::int64_t>(staged_->files.size() - 1);
                staged_->discardFrom(0);
                return Status::failure(std::move(problem));
            }
        }
    }
    std::vector<std::string> folders;
    const Status placed = placeStaged(folders);
    for (const std::string& folder : folders)
        syncFolder(folder);
    return placed;
}

Status FileSet::placeStaged(std::vector<std::string>& folders) {
    std::vector<StagedFile>& files = staged_->files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        StagedFile& file = files[i];
        if (const int error = placeFile(file.temporary, file.target, file.placement)) {
            file.registration.release();
            Problem problem = systemProblem(FileAction::Write, file.named, error);
            problem.filesPlaced = static_cast<std::int64_t>(i);
            problem.filesDropped = static_cast<std::int64_t>(files.size() - i - 1);
            staged_->discardFrom(i + 1);
            return Status::failure(std::move(problem));
        }
        file.registration.release();
        if (std::find(folders.begin(), folders.end(), file.folder) == folders.end())
            folders.push_back(file.folder);
    }
    files.clear();
    return Status::success();
}

std::vector<Status> FileSet::commitTogether(const std::vector<FileSet*>& sets) {
    std::vector<Status> statuses(sets.size(), Status::success());
    // The file systems synced so far, each with the error its sync gave (0: none).
    std::vector<std::pair<dev_t, int>> synced;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        FileSet& set = *sets[s];
        set.close();
        if (set.flush_ != Flush::Together)
            continue;
        for (const StagedFile& file : set.staged_->files) {
            const dev_t device = file.folderIdentity.device;
            auto known = std::find_if(synced.begin(), synced.end(),
                                      [device](const auto& d) { return d.first == device; });
            if (known == synced.end()) {
                FileDescriptor folder(
                    ::open(file.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                int error = folder.get() < 0 ? errno : 0;
                while (error == 0 && ::syncfs(folder.get()) != 0) {
                    if (errno != EINTR)
                        error = errno;
                }
                synced.emplace_back(device, error);
                known = synced.end() - 1;
            }
            if (known->second != 0) {
                Problem problem = systemProblem(FileAction::Write, file.named, known->second);
                problem.filesDropped = static_cast<std::int64_t>(set.staged_->files.size() - 1);
                statuses[s] = Status::failure(std::move(problem));
                set.staged_->discardFrom(0);
                break;
            }
        }
    }
    std::vector<std::string> folders;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        if (statuses[s].ok())
            statuses[s] = sets[s]->placeStaged(folders);
    }
    for (const std::string& folder : folders)
        syncFolder(folder);
    return statuses;
}

std::string FileSet::stagedFileFor(const std::string& path) {
    if (tOpenSet == nullptr || path.empty())
        return path;
    std::string target;
    if (followLinks(path, target) != 0)
        return path;
    std::string folder;
    std::string name;
    splitPath(target, folder, name);
    FolderIdentity identity;
    if (!identifyFolder(folder, identity))
        return path;
    const StagedFile* staged = FileSetAccess::staged(*tOpenSet).find(identity, name);
    return staged != nullptr ? staged->temporary : path;
}

Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    return streamFileAtomically(path, [bytes](const ByteWriter& write) { return write(bytes); });
}

Status writeNewFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    return writeThroughTemporary(
        path, [bytes](const ByteWriter& write) { return write(bytes); }, Placement::CreateOnly);
}

Status streamFileAtomically(const std::string& path,
                            const std::function<int(const ByteWriter&)>& produce) {
    return writeThroughTemporary(path, produce, Placement::Replace);
}

namespace {

// Keeps a finished temporary file in the open set instead of renaming it; a file the set
// already holds for the same target is replaced.
Status stage(FileSet& set, StagedFile file, const std::string& path) {
    FileSet::Staged& staged = FileSetAccess::staged(set);
    if (!identifyFolder(file.folder, file.folderIdentity)) {
        const int error = errno;
        ::unlink(file.temporary.c_str());
        return cannot(FileAction::Write, path, error);
    }
    if (StagedFile* earlier = staged.find(file.folderIdentity, file.name)) {
        ::unlink(earlier->temporary.c_str());
        earlier->temporary = std::move(file.temporary);
        earlier->placement = file.placement;
        earlier->registration = std::move(file.registration);
        return Status::success();
    }
    try {
        staged.files.push_back(std::move(file));
    } catch (const std::bad_alloc&) {
        ::unlink(file.temporary.c_str());
        return cannot(FileAction::Write, path, ProblemKind::OutOfMemory);
    }
    return Status::success();
}

Status writeThroughTemporary(const std::string& path,
                             const std::function<int(const ByteWriter&)>& produce,
                             Placement placement) {
    if (path.empty())
        return cannot(FileAction::Write, path, ENOENT);

    // A symbolic link keeps pointing at its file: the file it names, which need not exist
    // yet, is the one written, in its own folder.
    std::string target;
    if (const int error = followLinks(path, target)) {
        return error == ELOOP ? cannot(FileAction::Write, path, ProblemKind::LinkLoop)
                              : cannot(FileAction::Write, path, error);
    }
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && placement == Placement::CreateOnly)
        return cannot(FileAction::Write, path, EEXIST);
    if (exists && S_ISDIR(info.st_mode))
        return cannot(FileAction::Write, path, EISDIR);
    if (exists && !S_ISREG(info.st_mode))
        return cannot(FileAction::Write, path, ProblemKind::NotRegularFile);

    std::string folder;
    std::string name;
    splitPath(target, folder, name);
    if (name.empty())
        return cannot(FileAction::Write, path, EISDIR);

    // A refusal to create or rename in the folder is explained: the file itself may well be
    // writable, but writing it in place could lose it on a failure.
    const auto refused = [&](int error) {
        if (error != EACCES && error != EPERM)
            return cannot(FileAction::Write, path, error);
        Problem problem = problemOf(exists && ::access(target.c_str(), W_OK) == 0
                                        ? ProblemKind::FolderRefusesReplace
                                        : ProblemKind::FolderRefusesCreate)
                              .about(FileAction::Write, path);
        problem.systemError = error;
        problem.folder = folder;
        return Status::failure(std::move(problem));
    };

    std::string tempPath;
    std::optional<FileDescriptor> file;
    std::optional<TemporaryFileRegistration> registration;
    {
        // From its creation until it is renamed or removed, a signal that ends the process
        // removes the temporary file first.
        const EndingSignalsHeld held;
        installHandlers();
        file.emplace(createTemporary(folder, name, tempPath));
        if (file->get() < 0)
            return refused(errno);
        registration.emplace(tempPath);
    }

    const auto fail = [&](int error) {
        ::unlink(tempPath.c_str());
        return refused(error);
    };
    if (exists) {
        // Replacing a file keeps its permissions and, where allowed, its owner.
        if (::fchmod(file->get(), info.st_mode & 07777) != 0)
            return fail(errno);
        if (::fchown(file->get(), info.st_uid, info.st_gid) != 0) {
            // Only a privileged process may give a file away; otherwise the writer owns it.
        }
    }
    const int descriptor = file->get();
    const ByteWriter write = [descriptor](std::span<const std::uint8_t> chunk) {
        return writeAll(descriptor, chunk.data(), chunk.size());
    };
    if (const int error = produce(write))
        return fail(error);
    const bool flushLater = tOpenSet != nullptr && FileSetAccess::flushesTogether(*tOpenSet);
    if (const int error = flushLater ? 0 : syncFile(file->get()))
        return fail(error);
    if (const int error = file->close())
        return fail(error);

    if (tOpenSet != nullptr) {
        return stage(
            *tOpenSet,
            {path, target, tempPath, folder, {}, name, placement, std::move(*registration)}, path);
    }
    if (const int error = placeFile(tempPath, target, placement)) {
        return placement == Placement::CreateOnly ? cannot(FileAction::Write, path, error)
                                                  : refused(error);
    }
    syncFolder(folder);
    return Status::success();
}

}  // namespace

}  // namespace quorix
