/*
 * Checks a whole string for well-formed UTF-8 one character at a time. Each multi-byte sequence is
 * decoded and refused on a bad lead or continuation byte, a cut-off end, an overlong form, a
 * surrogate or a value past U+10FFFF.
 */
#include "base/utf8_text.h"

#include <cstddef>
#include <cstdint>

namespace quorix {

bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int follow = 0;
        std::uint32_t value = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xc2 && c <= 0xdf) {
            follow = 1;
            value = c & 0x1fu;
        } else if (c >= 0xe0 && c <= 0xef) {
            follow = 2;
            value = c & 0x0fu;
        } else if (c >= 0xf0 && c <= 0xf4) {
            follow = 3;
            value = c & 0x07u;
        } else {
            return false;
        }
        // This is true when fewer than follow + 1 bytes remain: a lead E0 as the last byte leaves
        // 1, which is not more than 2, so the text ends mid-character.
        if (text.size() - i <= static_cast<std::size_t>(follow))
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xc0u) != 0x80u)
                return false;
            value = value << 6 | (next & 0x3fu);
        }
        // Indexed by follow, this holds the least value each length may encode, so E0 80 80, which
        // decodes to 0, is refused as overlong.
        const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (value < smallest[follow] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

}  // namespace quorix
