/*
 * Converts between a colour and its "#rrggbb" text: parsing takes exactly seven characters with
 * hex digits in either case, and printing always writes lowercase digits.
 */
#include "recipe/color_text.h"

#include <cstddef>
#include <initializer_list>

namespace quorix {

std::optional<ColorWord> parseColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    int channel[3] = {0, 0, 0};
    for (std::size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Digits pair up by position, 1–2 red, 3–4 green, 5–6 blue, each pair read high digit
        // first; "#1A0000" gives red 1*16+10 = 26.
        int& value = channel[(i - 1) / 2];
        value = value * 16 + digit;
    }
    return makeColor(channel[0], channel[1], channel[2]);
}

std::string colorText(ColorWord color) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (const int channel : {redOf(color), greenOf(color), blueOf(color)}) {
        // The high four bits come first, then the low four, so a channel of 26 prints as "1a".
        text += kDigits[(channel >> 4) & 15];
        text += kDigits[channel & 15];
    }
    return text;
}

}  // namespace quorix
