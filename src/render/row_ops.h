#pragma once

// Loops over runs of pixels, compiled once for each vector level and chosen at run time
// (render/vector_level.h). Integer arithmetic only, so every level gives the same bytes.

#include <cstddef>
#include <cstdint>

#include "render/vector_level.h"

namespace quorix {

// Lays paint of coverage n (0..255) over `count` coverage bytes: each becomes coverOver(a, n).
void coverRun(std::uint8_t* coverage, std::size_t count, int n);

// coverRun with the code of `level`, one of supportedVectorLevels().
void coverRunAt(VectorLevel level, std::uint8_t* coverage, std::size_t count, int n);

}  // namespace quorix
