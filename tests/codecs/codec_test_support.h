/*
 * Helpers shared by the codec tests: byte files written and read back, a seeded byte pattern, a
 * readable form of a colour, and a check that a decoder refuses a file. expectRefusedBy hands the
 * decoder one sentinelImage and compares the result with a fresh one. A decoder that writes into
 * its out-parameter before failing is caught this way. writeBytes throws instead of asserting, so
 * a fixture that cannot be written stops the calling test with an exception.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/status.h"
#include "support/image_compare.h"
#include "support/pattern_image.h"
#include "support/temp_dir.h"

namespace quorix::test {

using quorix::testing::patternImage;
using quorix::testing::sameImage;
using quorix::testing::TempDir;

// Truncates any earlier content, so the file holds exactly `bytes`. A failed open or write leaves
// the stream failed, and that is reported by throwing.
inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write fixture " + path);
}

// `size` bytes of a simple pattern that `seed` shifts.
inline std::vector<std::uint8_t> someBytes(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + seed);
    return bytes;
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector rather than an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string colorText(ColorWord c) {
    std::ostringstream text;
    text << "(r " << redOf(c) << ", g " << greenOf(c) << ", b " << blueOf(c) << ")";
    return text.str();
}

// What a failed decode must leave in its out-parameter: the caller's image, untouched.
inline Image sentinelImage() {
    // Every call builds an equal 2 x 1 image of one colour. One copy can be handed to a decoder
    // and another used to compare.
    return Image(2, 1, makeColor(12, 34, 56));
}

// Fails, names `reason` in its message, and leaves the caller's image untouched.
template <class Decode>
void expectRefusedBy(Decode decode, const std::vector<std::uint8_t>& file,
                     const std::string& reason) {
    Image image = sentinelImage();
    const Status status = decode(file, image);
    // On an unexpected success, ASSERT_FALSE returns from this helper only, and the calling test
    // carries on.
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.message().find(reason), std::string::npos)
        << "message: " << status.message() << "\nexpected to mention: " << reason;
    EXPECT_TRUE(sameImage(sentinelImage(), image));
}

}  // namespace quorix::test
