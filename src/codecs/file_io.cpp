#include "codecs/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#include "base/memory_budget.h"
#include "base/shown_text.h"

namespace quorix {
namespace {

std::string systemReason(int error) {
    return std::strerror(error);
}

Status cannot(const char* verb, const std::string& path, const std::string& reason) {
    return Status::failure(std::string("Cannot ") + verb + " " + shownFileName(path) + ": " +
                           reason);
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
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// Creates ".name.XXXXXX" in `folder` exclusively with mode 0666, so the process umask shapes
// its permissions exactly as it would for a file opened with fopen(). Returns the descriptor
// (or -1 with errno set) and the temporary path.
int createTemporary(const std::string& folder, const std::string& name, std::string& tempPath) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Keeps the temporary name within NAME_MAX (255) for any target name.
    std::string stem(1, '.');
    stem.append(name, 0, 200);
    stem.push_back('.');
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, 'X');
        for (char& c : suffix)
            c = kLetters[pick(random)];
        tempPath = (folder == "/" ? std::string("/") : folder + "/") + stem + suffix;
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

// Temporary files being written, for the signal handler below: fixed slots of plain memory, as
// a handler may touch nothing else.
constexpr int kTemporarySlots = 8;
char gTemporaryPaths[kTemporarySlots][PATH_MAX];
std::atomic<bool> gTemporaryInUse[kTemporarySlots];

// SIGINT and SIGTERM while files are being written: remove their temporary files, then end as
// the signal would have ended the process.
extern "C" void removeTemporariesAndEnd(int signal) {
    for (int i = 0; i < kTemporarySlots; ++i) {
        if (gTemporaryInUse[i].load(std::memory_order_acquire))
            ::unlink(gTemporaryPaths[i]);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// Installs the handler for each signal whose action is the default one; a signal the process
// ignores, or handles itself, is left alone. Checked at every write, so that a change of the
// signals' actions in between is respected.
void installHandlers() {
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0) {
            continue;
        }
        struct sigaction handler {};
        handler.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_NODEFER;
        ::sigaction(signal, &handler, nullptr);
    }
}

// Registers a temporary file with the handler for as long as it lives. With every slot taken
// (more concurrent writes than slots) the file goes unregistered.
class TemporaryFileRegistration {
  public:
    explicit TemporaryFileRegistration(const std::string& path) {
        if (path.size() >= PATH_MAX)
            return;
        installHandlers();
        for (int i = 0; i < kTemporarySlots; ++i) {
            bool expected = false;
            if (claimed_[i].compare_exchange_strong(expected, true)) {
                std::memcpy(gTemporaryPaths[i], path.c_str(), path.size() + 1);
                gTemporaryInUse[i].store(true, std::memory_order_release);
                slot_ = i;
                return;
            }
        }
    }
    TemporaryFileRegistration(const TemporaryFileRegistration&) = delete;
    TemporaryFileRegistration& operator=(const TemporaryFileRegistration&) = delete;
    ~TemporaryFileRegistration() {
        if (slot_ < 0)
            return;
        gTemporaryInUse[slot_].store(false, std::memory_order_release);
        claimed_[slot_].store(false);
    }

  private:
    static inline std::atomic<bool> claimed_[kTemporarySlots];
    int slot_ = -1;
};

}  // namespace

namespace {

Status readFileCounted(const std::string& path, std::vector<std::uint8_t>& bytes,
                       std::size_t maxBytes, MemoryReservation* reservation) {
    // O_NONBLOCK keeps a FIFO or device from blocking the open; it is refused below.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return cannot("open", path, systemReason(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return cannot("read", path, systemReason(errno));
    if (S_ISDIR(info.st_mode))
        return cannot("read", path, systemReason(EISDIR));
    if (!S_ISREG(info.st_mode))
        return cannot("read", path, "Not a regular file");
    const auto tooLarge = [&] {
        return cannot("read", path,
                      "The file is larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return tooLarge();

    // Counts a buffer of `size` bytes, beyond what is already counted, against the budget.
    const auto count = [&](std::size_t size) {
        return reservation == nullptr ||
               static_cast<std::int64_t>(size) <= reservation->bytes() ||
               reservation->add(static_cast<std::int64_t>(size) - reservation->bytes());
    };
    const auto overBudget = [&](std::size_t size) {
        return Status::failure(shownFileName(path) + ": " +
                               memoryLimitMessage(static_cast<std::int64_t>(size)));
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
                return cannot("read", path, systemReason(errno));
            }
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        if (filled > maxBytes)
            return tooLarge();
        data.resize(filled);
    } catch (const std::bad_alloc&) {
        return cannot("read", path, "Not enough memory");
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

}  // namespace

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

Status writeThroughTemporary(const std::string& path,
                             const std::function<int(const ByteWriter&)>& produce,
                             Placement placement) {
    if (path.empty())
        return cannot("write", "an unnamed file", systemReason(ENOENT));

    // A symbolic link keeps pointing at its file: the file it names, which need not exist
    // yet, is the one written, in its own folder.
    std::string target;
    if (const int error = followLinks(path, target)) {
        return cannot("write", path,
                      error == ELOOP ? "The symbolic links form a loop or a chain too long to "
                                       "follow"
                                     : systemReason(error));
    }
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && placement == Placement::CreateOnly)
        return cannot("write", path, systemReason(EEXIST));
    if (exists && S_ISDIR(info.st_mode))
        return cannot("write", path, systemReason(EISDIR));
    if (exists && !S_ISREG(info.st_mode))
        return cannot("write", path, "Not a regular file");

    std::string folder;
    std::string name;
    splitPath(target, folder, name);
    if (name.empty())
        return cannot("write", path, systemReason(EISDIR));

    // A refusal to create or rename in the folder is explained: the file itself may well be
    // writable, but writing it in place could lose it on a failure.
    const auto refusedReason = [&](int error) {
        if (error != EACCES && error != EPERM)
            return systemReason(error);
        if (exists && ::access(target.c_str(), W_OK) == 0) {
            return systemReason(error) + ": the folder " + shownFileName(folder) +
                   " does not allow replacing the file safely; save it in another folder";
        }
        return systemReason(error) + ": the folder " + shownFileName(folder) +
               " does not allow creating files; save it in another folder";
    };

    std::string tempPath;
    FileDescriptor file(createTemporary(folder, name, tempPath));
    if (file.get() < 0)
        return cannot("write", path, refusedReason(errno));
    // From here until the rename, SIGINT or SIGTERM removes the temporary file before the
    // process ends.
    const TemporaryFileRegistration registration(tempPath);

    const auto fail = [&](int error) {
        ::unlink(tempPath.c_str());
        return cannot("write", path, refusedReason(error));
    };
    if (exists) {
        // Replacing a file keeps its permissions and, where allowed, its owner.
        if (::fchmod(file.get(), info.st_mode & 07777) != 0)
            return fail(errno);
        if (::fchown(file.get(), info.st_uid, info.st_gid) != 0) {
            // Only a privileged process may give a file away; otherwise the writer owns it.
        }
    }
    const int descriptor = file.get();
    const ByteWriter write = [descriptor](std::span<const std::uint8_t> chunk) {
        return writeAll(descriptor, chunk.data(), chunk.size());
    };
    if (const int error = produce(write))
        return fail(error);
    if (const int error = syncFile(file.get()))
        return fail(error);
    if (const int error = file.close())
        return fail(error);
    if (placement == Placement::CreateOnly) {
        // link() gives the complete file its name only where no file has it, even one created
        // since the check above; a file system without hard links may still rename without
        // replacing.
        if (::link(tempPath.c_str(), target.c_str()) != 0 &&
            (errno == EEXIST || ::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, target.c_str(),
                                            RENAME_NOREPLACE) != 0)) {
            const int error = errno;
            ::unlink(tempPath.c_str());
            return cannot("write", path, systemReason(error));
        }
        ::unlink(tempPath.c_str());
    } else if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        return fail(errno);
    }

    // Makes the new directory entry durable; the file itself is already on disk, so a failure
    // here changes nothing the caller could act on.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        syncFile(directory.get());
    return Status::success();
}

}  // namespace

}  // namespace quorix
