#pragma once

#include <cstdint>
#include <functional>

namespace quorix {

// A picture produced row by row: writes row y (0 is the top row) to `out` as width * 3 bytes of
// blue, green, red. Lets a writer stream a picture that is never held whole in memory.
using RowSource = std::function<void(int y, std::uint8_t* out)>;

}  // namespace quorix
