#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/color.h"

namespace quorix {

// A colour as a recipe writes it: "#rrggbb", red first.

// Parses "#rrggbb" (hex digits in any letter case).
std::optional<ColorWord> parseColor(std::string_view text);

// "#rrggbb" in lower-case hex digits.
std::string colorText(ColorWord color);

}  // namespace quorix
