#pragma once

#include <vector>

namespace quorix {

// Which vector instructions the pixel loops use. Every level gives the same bytes; Portable is
// the code built for the baseline processor. Avx512 needs AVX-512F and AVX-512BW.
enum class VectorLevel { Portable, Sse41, Avx2, Avx512 };

// The levels this processor and this build run, Portable first, best last.
std::vector<VectorLevel> supportedVectorLevels();

// The level in use, chosen once: the best supported, or Portable when the environment variable
// QUORIX_SIMD is 0.
VectorLevel vectorLevel();

const char* vectorLevelName(VectorLevel level);

}  // namespace quorix
