#include "render/row_ops.h"

namespace quorix {

namespace {

using CoverRun = void (*)(std::uint8_t*, std::size_t, int);

// coverOver(a, n) = n + (a * (255 - n) + 127) / 255 over the run, written so that the compiler
// turns it into vector code: every intermediate fits 16 bits and the division is by a constant.
[[gnu::always_inline]] inline void coverBody(std::uint8_t* p, std::size_t count, int n) {
    const auto keep = static_cast<std::uint16_t>(255 - n);
    const auto base = static_cast<std::uint16_t>(n);
    for (std::size_t i = 0; i < count; ++i) {
        const auto x = static_cast<std::uint16_t>(p[i] * keep + 127);
        p[i] = static_cast<std::uint8_t>(base + x / 255);
    }
}

void coverPortable(std::uint8_t* p, std::size_t count, int n) {
    coverBody(p, count, n);
}

#if defined(QUORIX_X86_LANES)
[[gnu::target("sse4.1")]] void coverSse41(std::uint8_t* p, std::size_t count, int n) {
    coverBody(p, count, n);
}
[[gnu::target("avx2")]] void coverAvx2(std::uint8_t* p, std::size_t count, int n) {
    coverBody(p, count, n);
}
[[gnu::target("avx512f,avx512bw")]] void coverAvx512(std::uint8_t* p, std::size_t count, int n) {
    coverBody(p, count, n);
}
#endif

CoverRun coverFor(VectorLevel level) {
    switch (level) {
#if defined(QUORIX_X86_LANES)
        case VectorLevel::Sse41:
            return coverSse41;
        case VectorLevel::Avx2:
            return coverAvx2;
        case VectorLevel::Avx512:
            return coverAvx512;
#endif
        default:
            return coverPortable;
    }
}

const CoverRun kCover = coverFor(vectorLevel());

}  // namespace

void coverRun(std::uint8_t* coverage, std::size_t count, int n) {
    kCover(coverage, count, n);
}

void coverRunAt(VectorLevel level, std::uint8_t* coverage, std::size_t count, int n) {
    coverFor(level)(coverage, count, n);
}

}  // namespace quorix
