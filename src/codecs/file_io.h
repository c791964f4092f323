#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

}  // namespace quorix
