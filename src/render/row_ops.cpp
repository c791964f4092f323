/*
 * Runs the per-row loops for laying coverage, mixing a flat colour with an opacity, and mixing a
 * texture. Each loop has a portable version and, when QUORIX_X86_LANES is defined, versions
 * compiled for wider instruction sets. A chooser maps a VectorLevel to a function pointer, and a
 * file-scope pointer stores the choice for vectorLevel() at static initialisation. The plain entry
 * points call those stored pointers; the ...At variants ask the chooser for a given level on every
 * call. FlatMix precomputes the surface shares and per-channel tables that the mix loops read.
 */
#include "render/row_ops.h"

#include <algorithm>

#include "base/exact.h"

#if defined(QUORIX_X86_LANES)
#include <immintrin.h>
#endif

namespace quorix {

namespace {

using CoverRun = void (*)(std::uint8_t*, std::size_t, int);

// coverOver(a, n) = n + (a * (255 - n) + 127) / 255 over the run, written so that the compiler
// turns it into vector code: every intermediate fits 16 bits and the division is by a constant.
[[gnu::always_inline]] inline void coverBody(std::uint8_t* p, std::size_t count, int n) {
    // n is expected in 0..255, so keep is too.
    const auto keep = static_cast<std::uint16_t>(255 - n);
    const auto base = static_cast<std::uint16_t>(n);
    for (std::size_t i = 0; i < count; ++i) {
        // The largest intermediate, 255 * 255 + 127 = 65152, fits 16 bits. For a = 100 and n =
        // 128: keep is 127, x is 12827, x / 255 is 50, and the result is 178.
        const auto x = static_cast<std::uint16_t>(p[i] * keep + 127);
        p[i] = static_cast<std::uint8_t>(base + x / 255);
    }
}

// The same body compiled for the baseline target, used for any level without its own version.
void coverPortable(std::uint8_t* p, std::size_t count, int n) {
    coverBody(p, count, n);
}

#if defined(QUORIX_X86_LANES)
// The shared body compiled again under a target attribute, so the compiler may use that
// instruction set; it is reached only through coverFor.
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

// Any level without a case, including every level when QUORIX_X86_LANES is undefined, gets the
// portable loop.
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

// Chosen once during static initialisation; coverRun never asks again.
const CoverRun kCover = coverFor(vectorLevel());

using MixRun = void (*)(std::uint8_t*, std::size_t, const FlatMix&);

// The portable code: a table lookup per channel.
void mixPortable(std::uint8_t* p, std::size_t pixels, const FlatMix& mix) {
    // Table rows are blue, green, red, matching the byte order of each pixel.
    const std::uint8_t* blue = mix.table[0];
    const std::uint8_t* green = mix.table[1];
    const std::uint8_t* red = mix.table[2];
    std::uint8_t* const end = p + 3 * pixels;
    for (; p < end; p += 3) {
        // Each byte is looked up in its channel's table, which already holds the rule's rounded,
        // glossed and clamped result.
        const std::uint8_t b0 = blue[p[0]];
        const std::uint8_t g0 = green[p[1]];
        const std::uint8_t r0 = red[p[2]];
        p[0] = b0;
        p[1] = g0;
        p[2] = r0;
    }
}

#if defined(QUORIX_X86_LANES)
// Eight pixels (24 bytes) a step, four channel values per register of doubles: the share of the
// surface for each byte's channel, plus (1 - opacity) times the byte, converted to integers by
// the current rounding mode (to nearest, ties to even, as roundEven does), plus the gloss, at
// most 255. Values are exact in double, so the vector and scalar operations agree bit for bit.
// Four bytes mixed: `share` holds their channels' surface shares.
[[gnu::target("avx2")]] inline __m128i mixFour(const std::uint8_t* q, __m256d share, __m256d keep,
                                               __m128i gloss) {
    // memcpy reads four bytes at any alignment without breaking aliasing rules.
    std::int32_t word;
    __builtin_memcpy(&word, q, 4);
    // The four bytes are zero-extended to 32-bit integers, then converted to doubles.
    const __m256d previous = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(word)));
    const __m256d value = _mm256_add_pd(share, _mm256_mul_pd(keep, previous));
    // The gloss is added after rounding, and the sum is capped at 255, as in the table.
    return _mm_min_epi32(_mm_add_epi32(_mm256_cvtpd_epi32(value), gloss), _mm_set1_epi32(255));
}

[[gnu::target("avx2")]] void mixAvx2(std::uint8_t* p, std::size_t pixels, const FlatMix& mix) {
    // Byte i of a step belongs to channel i % 3; register g holds bytes 4g .. 4g + 3.
    __m256d share[6];
    // A step of 24 bytes is six groups of four, but channels repeat every three bytes, so each
    // group needs its own channel order. Group 0 holds bytes 0..3, channels 0, 1, 2, 0; group 1
    // holds bytes 4..7, channels 1, 2, 0, 1.
    for (int g = 0; g < 6; ++g) {
        share[g] =
            _mm256_setr_pd(mix.sourceShare[(4 * g) % 3], mix.sourceShare[(4 * g + 1) % 3],
                           mix.sourceShare[(4 * g + 2) % 3], mix.sourceShare[(4 * g + 3) % 3]);
    }
    const __m256d keep = _mm256_set1_pd(mix.keep);
    const __m128i gloss = _mm_set1_epi32(mix.gloss);
    std::size_t done = 0;
    // Only whole steps of eight pixels are done here; the rest is left for the table loop.
    for (; done + 8 <= pixels; done += 8, p += 24) {
        // Packing with unsigned saturation narrows two groups of four 32-bit values to eight
        // 16-bit values.
        const __m128i low = _mm_packus_epi32(mixFour(p, share[0], keep, gloss),
                                             mixFour(p + 4, share[1], keep, gloss));
        const __m128i middle = _mm_packus_epi32(mixFour(p + 8, share[2], keep, gloss),
                                                mixFour(p + 12, share[3], keep, gloss));
        const __m128i high = _mm_packus_epi32(mixFour(p + 16, share[4], keep, gloss),
                                              mixFour(p + 20, share[5], keep, gloss));
        // The second narrowing gives 16 bytes for the first store. `last` packs `high` with
        // itself, and only its low eight bytes are used.
        const __m128i first = _mm_packus_epi16(low, middle);
        const __m128i last = _mm_packus_epi16(high, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), first);
        // Stores bytes 16..23 of the step, completing its 24 bytes.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), last);
    }
    // The fewer than eight pixels left go through the tables. A run of 19 pixels does 16 here and
    // 3 there.
    mixPortable(p, pixels - done, mix);
}
#endif

using MixTextureRun = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t, const FlatMix&);

// Each byte takes the texel byte in the same place as its source.
void mixTextureBytes(std::uint8_t* p, const std::uint8_t* texel, std::size_t bytes,
                     const FlatMix& mix) {
    // Works byte by byte without regard to channel, since opacity, keep and gloss are the same for
    // all three.
    for (std::size_t i = 0; i < bytes; ++i) {
        // The source share is worked out per byte from the texel, where the flat mix precomputes
        // it per channel.
        const std::int32_t mixed = roundEven(texel[i] * mix.opacity + mix.keep * p[i]);
        p[i] = static_cast<std::uint8_t>(std::min(mixed + mix.gloss, 255));
    }
}

// Three bytes per pixel, so `pixels` pixels are 3 * pixels bytes.
void mixTexturePortable(std::uint8_t* p, const std::uint8_t* texel, std::size_t pixels,
                        const FlatMix& mix) {
    mixTextureBytes(p, texel, 3 * pixels, mix);
}

#if defined(QUORIX_X86_LANES)
// Four bytes mixed with four texel bytes as their sources.
[[gnu::target("avx2")]] inline __m128i mixTextureFour(const std::uint8_t* q,
                                                      const std::uint8_t* texel, __m256d opacity,
                                                      __m256d keep, __m128i gloss) {
    std::int32_t word;
    __builtin_memcpy(&word, texel, 4);
    // The texel bytes become doubles and are scaled by the opacity, giving the share mixFour
    // expects.
    const __m256d source = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(word)));
    return mixFour(q, _mm256_mul_pd(source, opacity), keep, gloss);
}

// Sixteen bytes a step.
[[gnu::target("avx2")]] void mixTextureAvx2(std::uint8_t* p, const std::uint8_t* texel,
                                            std::size_t pixels, const FlatMix& mix) {
    const __m256d opacity = _mm256_set1_pd(mix.opacity);
    const __m256d keep = _mm256_set1_pd(mix.keep);
    const __m128i gloss = _mm_set1_epi32(mix.gloss);
    const std::size_t bytes = 3 * pixels;
    std::size_t i = 0;
    // A step covers 16 bytes, four groups of four, and steps need not align with pixels. Ten
    // pixels are 30 bytes: one step of 16, then 14 bytes by the scalar loop.
    for (; i + 16 <= bytes; i += 16) {
        const __m128i low =
            _mm_packus_epi32(mixTextureFour(p + i, texel + i, opacity, keep, gloss),
                             mixTextureFour(p + i + 4, texel + i + 4, opacity, keep, gloss));
        const __m128i high =
            _mm_packus_epi32(mixTextureFour(p + i + 8, texel + i + 8, opacity, keep, gloss),
                             mixTextureFour(p + i + 12, texel + i + 12, opacity, keep, gloss));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(low, high));
    }
    mixTextureBytes(p + i, texel + i, bytes - i, mix);
}
#endif

// Only an AVX2 texture loop exists, so Sse41 and every other level fall back to the portable loop.
MixTextureRun mixTextureFor(VectorLevel level) {
    switch (level) {
#if defined(QUORIX_X86_LANES)
        case VectorLevel::Avx2:
        case VectorLevel::Avx512:
            return mixTextureAvx2;
#endif
        default:
            return mixTexturePortable;
    }
}

const MixTextureRun kMixTexture = mixTextureFor(vectorLevel());

// As for textures, only Avx2 and Avx512 get the vector mix; Sse41 uses the tables.
MixRun mixFor(VectorLevel level) {
    switch (level) {
#if defined(QUORIX_X86_LANES)
        case VectorLevel::Avx2:
        case VectorLevel::Avx512:
            return mixAvx2;
#endif
        default:
            return mixPortable;
    }
}

const MixRun kMix = mixFor(vectorLevel());

}  // namespace

FlatMix::FlatMix(std::int32_t blue, std::int32_t green, std::int32_t red, float layerOpacity,
                 std::int32_t glossSteps) {
    // Opacity is widened to double before any product, so every computed value comes from the same
    // double arithmetic.
    const double o = layerOpacity;
    const std::int32_t source[3] = {blue, green, red};
    opacity = o;
    keep = 1.0 - o;
    gloss = glossSteps;
    for (int c = 0; c < 3; ++c) {
        // For blue 200, opacity 0.5 and gloss 0, sourceShare is 100, so table entry 100 is
        // round(100 + 0.5 * 100) = 150.
        sourceShare[c] = source[c] * o;
        for (int v = 0; v < 256; ++v) {
            table[c][v] = static_cast<std::uint8_t>(
                std::min(roundEven(sourceShare[c] + keep * v) + gloss, 255));
        }
    }
}

void mixRun(std::uint8_t* bgr, std::size_t pixels, const FlatMix& mix) {
    kMix(bgr, pixels, mix);
}

// Calls mixFor on every call instead of using the stored pointer, so any supported level can be
// run directly.
void mixRunAt(VectorLevel level, std::uint8_t* bgr, std::size_t pixels, const FlatMix& mix) {
    mixFor(level)(bgr, pixels, mix);
}

void mixTextureRun(std::uint8_t* bgr, const std::uint8_t* texels, std::size_t pixels,
                   const FlatMix& mix) {
    kMixTexture(bgr, texels, pixels, mix);
}

void mixTextureRunAt(VectorLevel level, std::uint8_t* bgr, const std::uint8_t* texels,
                     std::size_t pixels, const FlatMix& mix) {
    mixTextureFor(level)(bgr, texels, pixels, mix);
}

void coverRun(std::uint8_t* coverage, std::size_t count, int n) {
    kCover(coverage, count, n);
}

// Like coverRun, but it chooses the loop for `level` on every call.
void coverRunAt(VectorLevel level, std::uint8_t* coverage, std::size_t count, int n) {
    coverFor(level)(coverage, count, n);
}

}  // namespace quorix
