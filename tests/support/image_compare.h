/*
 * A gtest predicate for use in EXPECT_TRUE or ASSERT_TRUE, so a failed image comparison reports
 * its cause, with colours formatted by describeColor.
 */
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/image.h"
#include "support/describe_color.h"

namespace quorix::testing {

// Passes when both images have the same size and bytes; otherwise names the first differing
// pixel with both colours.
inline ::testing::AssertionResult sameImage(const Image& expected, const Image& actual) {
    // Sizes are checked first so the loop can index both images with one set of bounds; a 4 x 3
    // image against a 3 x 4 one fails here although both hold 12 pixels.
    if (expected.width() != actual.width() || expected.height() != actual.height()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width() << " x " << actual.height() << ", expected "
               << expected.width() << " x " << expected.height();
    }
    // Row by row, so "first" means the lowest y, then the lowest x.
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                return ::testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): expected "
                       << describeColor(expected.pixel(x, y)) << ", got "
                       << describeColor(actual.pixel(x, y));
            }
        }
    }
    // Also reached when both images are empty, since the loops never run.
    return ::testing::AssertionSuccess();
}

}  // namespace quorix::testing
