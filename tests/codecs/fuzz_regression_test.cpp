// Inputs found by fuzzing, kept as they were found.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/jpeg.h"

namespace quorix {
namespace {

std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(QUORIX_TEST_DATA) + "/fuzz/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 547 bytes that describe a picture of hundreds of megabytes and then run out: the decoder
// refuses it with the library's reason, and a lowered bound refuses it before decoding.
TEST(FuzzRegression, HugeTruncatedJpeg) {
    const std::vector<std::uint8_t> bytes = fixture("jpeg-huge-truncated.jpg");
    ASSERT_EQ(bytes.size(), 547u);
    Image image(1, 1, makeColor(1, 2, 3));
    const Status full = decodeJpeg(bytes, image);
    EXPECT_FALSE(full.ok());
    EXPECT_NE(full.message().find("premature end"), std::string::npos) << full.message();
    EXPECT_EQ(image.width(), 1);
    const Status capped = decodeJpeg(bytes, image, std::int64_t{4} << 20);
    EXPECT_FALSE(capped.ok());
    EXPECT_NE(capped.message().find("too large"), std::string::npos) << capped.message();
}

}  // namespace
}  // namespace quorix
