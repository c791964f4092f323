#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix {

// How many bytes of a key or value a message shows before it is cut; file names, which can
// carry long folder paths, keep more.
constexpr std::size_t kMaxShownBytes = 80;
constexpr std::size_t kMaxShownFileNameBytes = 240;

// `text` made safe to put in a one-line message: control characters become C-style escapes
// ("\n", "\t", "\x1b", ...), as do bytes that are not part of valid UTF-8 and the C1 controls,
// so nothing shown can break the line or steer a terminal. Text longer than `maxBytes` is cut at
// a character boundary and ends in "...".
std::string shownText(std::string_view text, std::size_t maxBytes = kMaxShownBytes);

// A file name for a message, escaped and cut the same way.
inline std::string shownFileName(std::string_view name) {
    return shownText(name, kMaxShownFileNameBytes);
}

}  // namespace quorix
