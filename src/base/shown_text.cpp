/*
 * Escapes text for one-line messages. shownText walks the bytes, keeping printable ASCII and the
 * complete UTF-8 characters that utf8Length accepts, and turns every other byte into an escape
 * written by appendEscape. Each kept character or escape is added whole, so the cut that maxBytes
 * forces never splits one.
 */
#include "base/shown_text.h"

namespace quorix {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // shownText calls this only while bytes remain, so the first byte is always in bounds.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        min = 0x80;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        min = 0x800;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        min = 0x10000;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte(i) & 0x3fu);
    }
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    // C1 controls (U+0080..U+009F) steer some terminals as well.
    if (code <= 0x9f)
        return 0;
    return length;
}

void appendEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0x0fu];
}

}  // namespace

std::string shownText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        std::string piece;
        if (c >= 0x20 && c < 0x7f) {
            piece.assign(1, static_cast<char>(c));
        } else if (c >= 0x80 && (length = utf8Length(text.substr(i))) != 0) {
            piece.assign(text.substr(i, length));
        } else {
            length = 1;
            appendEscape(piece, c);
        }
        // The check counts the piece before adding it, and the marker then goes past maxBytes:
        // with maxBytes 4, abcdef becomes abcd..., 7 bytes long.
        if (out.size() + piece.size() > maxBytes) {
            out += "...";
            return out;
        }
        out += piece;
        i += length;
    }
    return out;
}

}  // namespace quorix
