#pragma once

#include <cstddef>

namespace quorix::test {

// The largest single request made to the global operator new since the last reset. The test
// binary replaces operator new to record it, so a test can show that a decoder refused an input
// before it allocated anything large.
std::size_t largestAllocation();
void resetLargestAllocation();

}  // namespace quorix::test
