#pragma once

#include <string_view>

namespace quorix {

// True when `text` is well-formed UTF-8 without overlong forms, surrogates or values past
// U+10FFFF.
bool isUtf8(std::string_view text);

}  // namespace quorix
