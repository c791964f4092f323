#pragma once

#include <sstream>
#include <string>

#include "base/color.h"

namespace quorix::testing {

// A colour for a failure message: "(red, green, blue)".
inline std::string describeColor(ColorWord c) {
    std::ostringstream s;
    s << "(" << redOf(c) << ", " << greenOf(c) << ", " << blueOf(c) << ")";
    return s.str();
}

}  // namespace quorix::testing
