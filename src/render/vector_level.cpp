/*
 * Detects which vector levels this processor and build support, picks once the level the pixel
 * loops use, and names each level.
 */
#include "render/vector_level.h"

#include <cstdlib>
#include <cstring>

namespace quorix {

std::vector<VectorLevel> supportedVectorLevels() {
    std::vector<VectorLevel> levels{VectorLevel::Portable};
#if defined(QUORIX_X86_LANES)
    __builtin_cpu_init();
    // Levels are checked from lowest to highest, so back() is the best one.
    if (__builtin_cpu_supports("sse4.1"))
        levels.push_back(VectorLevel::Sse41);
    if (__builtin_cpu_supports("avx2"))
        levels.push_back(VectorLevel::Avx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        levels.push_back(VectorLevel::Avx512);
#endif
    return levels;
}

VectorLevel vectorLevel() {
    // Computed on the first call only, so a later change of QUORIX_SIMD has no effect. Only the
    // exact value "0" forces Portable.
    static const VectorLevel chosen = [] {
        const char* setting = std::getenv("QUORIX_SIMD");
        if (setting != nullptr && std::strcmp(setting, "0") == 0)
            return VectorLevel::Portable;
        return supportedVectorLevels().back();
    }();
    return chosen;
}

const char* vectorLevelName(VectorLevel level) {
    switch (level) {
        case VectorLevel::Portable:
            return "portable";
        case VectorLevel::Sse41:
            return "SSE4.1";
        case VectorLevel::Avx2:
            return "AVX2";
        case VectorLevel::Avx512:
            return "AVX-512";
    }
    return "?";
}

}  // namespace quorix
