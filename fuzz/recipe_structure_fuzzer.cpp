// A structure-aware angle on the recipe parser: the input is a short program that writes a JSON
// text, so that a few bytes reach what plain byte mutation rarely does: nesting thousands of
// levels deep, arrays and objects of hundreds of thousands of members, long keys and strings,
// repeated and hostile keys. Every outcome must be a recipe within its ranges or a failure whose
// message is one short line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recipe/limits.h"
#include "recipe/recipe_reader.h"

namespace {

// The longest text the command line reads.
constexpr std::size_t kMaxText = quorix::kMaxRecipeBytes;

constexpr std::string_view kWords[] = {
    "steps",   "op",       "new",          "open",       "texture", "color",     "colorize",
    "shape",   "undo",     "save",         "background", "surface", "file",      "value",
    "on",      "from",     "to",           "depth",      "radius",  "area",      "frame",
    "inner",   "outer",    "both",         "relief",     "raised",  "sunken",    "profile",
    "arched",  "bevel",    "contrast",     "gloss",      "opacity", "antialias", "border",
    "#80a0c0", "a\nb",     "\x1b]0;x\x07", "\xc2\x9b",   "styles",  "style",     "states",
    "name",    "defaults", "anchor",       "picture",    "normal",
    "text",    "icon",     "mask",         "font",       "font_file", "size",   "align",
    "at",      "in",       "content",      "font_fallback",
};

constexpr std::string_view kScalars[] = {
    "0",     "1",    "-1",    "999",   "1000001", "1.5", "true",
    "false", "null", "1e309", "[0,0]", "[1,2,3]", "{}",
};

// Writes `word` as a JSON string, escaping what JSON requires.
void appendString(std::string& out, std::string_view word) {
    out += '"';
    for (const char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each instruction is two bytes: an operation and an argument.
    std::string text;
    for (std::size_t i = 0; i + 1 < size && text.size() < kMaxText; i += 2) {
        const std::uint8_t op = data[i] % 8;
        const std::uint8_t arg = data[i + 1];
        // Repeats run from 1 to about 256 thousand.
        const std::size_t times = std::size_t{1} << (arg % 19);
        std::string piece;
        switch (op) {
            case 0:
                piece = "[";
                break;
            case 1:
                piece = "]";
                break;
            case 2:
                piece = "{";
                break;
            case 3:
                piece = "}";
                break;
            case 4:
                appendString(piece, kWords[arg % std::size(kWords)]);
                piece += ':';
                break;
            case 5:
                piece = std::string(kScalars[arg % std::size(kScalars)]) + ",";
                break;
            case 6:
                appendString(piece, std::string(times, static_cast<char>('a' + arg % 26)));
                text += piece;
                continue;
            default:
                piece = text.size() % 2 == 0 ? "," : "{\"op\":\"undo\"},";
                break;
        }
        for (std::size_t n = 0; n < times / 64 + 1 && text.size() < kMaxText; ++n)
            text += piece;
    }
    if (text.size() > kMaxText)
        text.resize(kMaxText);

    quorix::Recipe recipe;
    const quorix::Status status = quorix::parseRecipe(text, recipe);
    if (status.ok())
        return 0;
    const std::string& message = status.message();
    if (message.empty() || message.size() > 1024 || !recipe.steps.empty())
        std::abort();
    for (const char c : message) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            std::abort();
    }
    return 0;
}
