#pragma once

#include <optional>
#include <string>

namespace quorix {

// Why a picture cannot be saved under `file` (its extension names no format, or `transparent`
// is asked of a BMP, which carries no alpha); nullopt when it can. The reason starts with
// `what`, the name of the key or option that gave the file.
std::optional<std::string> saveTargetProblem(const std::string& what, const std::string& file,
                                             bool transparent);

}  // namespace quorix
