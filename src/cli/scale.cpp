/*
 * Converts render scales, held as whole quarters, to and from their written form, and resizes
 * shapes, shape parameters, coverage masks and textures by such a scale. Every size and edge goes
 * through scaledByQuarters, so each caller rounds the same way. Span, parameter and shape scaling
 * build on it. Mask and texture scaling use the same edge rule to pick a source pixel for each
 * output pixel. parseScaleList turns --scales text into quarters, and scaleText writes quarters
 * back for messages and file suffixes.
 */
#include "cli/scale.h"

#include <algorithm>
#include <cstring>

#include "base/shown_text.h"
#include "render/shape_parameters.h"

namespace quorix::cli {

std::int64_t scaledByQuarters(std::int64_t value, int quarters) {
    const std::int64_t product = value * quarters;
    // Floor division by 4 and the remainder 0..3, for negative products too.
    std::int64_t whole = product / kQuartersPerUnit;
    std::int64_t rest = product % kQuartersPerUnit;
    // C++ division truncates toward zero, so a negative product leaves a negative remainder;
    // moving one down from whole gives floor division. For -10 (value -10, quarters 1) this gives
    // whole -2 and rest -2, which becomes whole -3 and rest 2.
    if (rest < 0) {
        rest += kQuartersPerUnit;
        whole -= 1;
    }
    // A rest of 2 is exactly half. It rounds up only when whole is odd: 3 at 1.5x is 18/4, whole
    // 4, so it stays 4; 5 at 1.5x is 30/4, whole 7, so it becomes 8.
    if (rest * 2 > kQuartersPerUnit || (rest * 2 == kQuartersPerUnit && whole % 2 != 0))
        return whole + 1;
    return whole;
}

std::string scaleText(int quarters) {
    std::string text = std::to_string(quarters / kQuartersPerUnit);
    // The remainder picks the fraction: 6 quarters gives "1" and then ".5", so "1.5". A remainder
    // of 0 writes the whole number alone.
    switch (quarters % kQuartersPerUnit) {
        case 1:
            return text + ".25";
        case 2:
            return text + ".5";
        case 3:
            return text + ".75";
        default:
            return text;
    }
}

std::optional<int> parseScaleText(std::string_view text) {
    // Only one leading digit is read, from 1 up to kMaxScale. A second digit falls into the
    // fraction and is refused.
    if (text.empty() || text[0] < '1' || text[0] > '0' + kMaxScale)
        return std::nullopt;
    const int whole = (text[0] - '0') * kQuartersPerUnit;
    const std::string_view fraction = text.substr(1);
    int quarters = 0;
    if (fraction == ".25") {
        quarters = 1;
    } else if (fraction == ".5") {
        quarters = 2;
    } else if (fraction == ".75") {
        quarters = 3;
    } else if (!fraction.empty()) {
        return std::nullopt;
    }
    // The top whole scale cannot take a fraction, because that would pass kMaxScaleQuarters.
    if (whole + quarters > kMaxScaleQuarters)
        return std::nullopt;
    return whole + quarters;
}

Status parseScaleList(const std::string& text, std::vector<int>& scales) {
    const std::string wrong = "--scales must be scales from 1 to " + std::to_string(kMaxScale) +
                              " in steps of 0.25 (such as 1,1.5,2) separated by commas, got \"" +
                              shownText(text) + "\"";
    std::vector<int> parsed;
    std::size_t start = 0;
    while (true) {
        // When no comma is left, find gives npos, and the clamp makes the last piece run to the
        // end. An empty piece, as in "1,,2" or "1,", fails parseScaleText.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::optional<int> scale =
            parseScaleText(std::string_view(text).substr(start, comma - start));
        if (!scale)
            return Status::failure(wrong);
        // Duplicates are compared as quarters, so the same value is caught however it is spelled.
        if (std::find(parsed.begin(), parsed.end(), *scale) != parsed.end())
            return Status::failure("--scales names the scale " + scaleText(*scale) + " twice");
        parsed.push_back(*scale);
        if (comma == text.size())
            break;
        start = comma + 1;
    }
    // The output is replaced only after every piece has parsed, so a failure leaves it as it was.
    scales = std::move(parsed);
    return Status::success();
}

std::string assetSuffixForQuarters(const std::string& state, int quarters, bool nameScale) {
    std::string suffix;
    // An empty state and "normal" add nothing.
    if (!state.empty() && state != "normal") {
        suffix += '-';
        suffix += state;
    }
    // Scale 1 carries no "@" part, even when nameScale is set.
    if (nameScale && quarters != kQuartersPerUnit)
        suffix += '@' + scaleText(quarters) + 'x';
    return suffix;
}

void scaledSpanByQuarters(int& a, int& b, int quarters) {
    // near and far are references into a and b, so the caller's variables are rewritten in place
    // whatever order they came in.
    int& near = b >= a ? a : b;
    int& far = b >= a ? b : a;
    const std::int64_t nearEdge = scaledByQuarters(near, quarters);
    // far + 1 is taken in 64 bits so that it cannot overflow when far is INT_MAX. For 3..5 at 6
    // quarters, near is round(4.5) = 4 and far is round(9) - 1 = 8.
    const std::int64_t farEdge = scaledByQuarters(std::int64_t{far} + 1, quarters);
    near = static_cast<int>(nearEdge);
    far = static_cast<int>(farEdge - 1);
}

ShapeParameters scaledParametersByQuarters(const ShapeParameters& parameters, int quarters) {
    ShapeParameters scaled = parameters;
    // Only rows flagged as scaling are replaced. Every other parameter keeps the value copied from
    // the input.
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (row.scales) {
            scaled.set(row.parameter,
                       static_cast<int>(scaledByQuarters(parameters[row.parameter], quarters)));
        }
    }
    return scaled;
}

ShapeStep scaledShapeByQuarters(const ShapeStep& shape, int quarters) {
    ShapeStep s = shape;
    scaledSpanByQuarters(s.x1, s.x2, quarters);
    scaledSpanByQuarters(s.y1, s.y2, quarters);
    s.parameters = scaledParametersByQuarters(shape.parameters, quarters);
    return s;
}

Status scaledCoverageByQuarters(const CoveragePlane& coverage, int quarters,
                                CoveragePlane& scaled) {
    if (quarters < kMinScaleQuarters || quarters > kMaxScaleQuarters) {
        return Status::failure("a mask is scaled 1 to " + std::to_string(kMaxScale) +
                               " times, not " + scaleText(quarters));
    }
    const std::int64_t width = scaledByQuarters(coverage.width(), quarters);
    const std::int64_t height = scaledByQuarters(coverage.height(), quarters);
    // Held to the pictures' bound: a mask never outgrows the picture it is lit into.
    if (!imageSizeAllowed(width, height)) {
        return Status::failure("the mask is " + std::to_string(coverage.width()) + " x " +
                               std::to_string(coverage.height()) + " pixels; scaled " +
                               scaleText(quarters) + " times it would be " + std::to_string(width) +
                               " x " + std::to_string(height) + ", more than the " +
                               std::to_string(kMaxImageBytes >> 20) + " MiB a picture may have.");
    }
    CoveragePlane result(static_cast<int>(width), static_cast<int>(height), 0);
    int sourceRow = 0;
    for (int y = 0; y < result.height(); ++y) {
        // Advances to the first source row whose scaled far edge lies past y. At 6 quarters the
        // edges are 2, 3 and 4, so output rows 0 and 1 read source row 0, row 2 reads row 1, and
        // row 3 reads row 2.
        while (scaledByQuarters(std::int64_t{sourceRow} + 1, quarters) <= y)
            ++sourceRow;
        const std::uint8_t* source = coverage.row(sourceRow);
        std::uint8_t* out = result.row(y);
        int column = 0;
        // columnEnd is the scaled far edge of source column 0 and is restarted for each row.
        // Columns are walked the same way as rows.
        std::int64_t columnEnd = scaledByQuarters(1, quarters);
        for (int x = 0; x < result.width(); ++x) {
            while (columnEnd <= x)
                columnEnd = scaledByQuarters(std::int64_t{++column} + 1, quarters);
            // A mask holds one byte per pixel.
            out[x] = source[column];
        }
    }
    scaled = std::move(result);
    return Status::success();
}

Status scaledTextureByQuarters(const Image& texture, int quarters, Image& scaled) {
    if (quarters < kMinScaleQuarters || quarters > kMaxScaleQuarters) {
        return Status::failure("a texture is scaled 1 to " + std::to_string(kMaxScale) +
                               " times, not " + scaleText(quarters));
    }
    // Worked out in 64 bits: a texture within the image bound can be wider than int allows once
    // scaled.
    const std::int64_t width = scaledByQuarters(texture.width(), quarters);
    const std::int64_t height = scaledByQuarters(texture.height(), quarters);
    if (!imageSizeAllowed(width, height)) {
        return Status::failure("the texture is " + std::to_string(texture.width()) + " x " +
                               std::to_string(texture.height()) + " pixels; scaled " +
                               scaleText(quarters) + " times it would be " + std::to_string(width) +
                               " x " + std::to_string(height) + ", more than the " +
                               std::to_string(kMaxImageBytes >> 20) + " MiB an image may have.");
    }
    // The fill value is overwritten everywhere, because the loops below write every pixel of every
    // row.
    Image result(static_cast<int>(width), static_cast<int>(height), 0);
    // Pixels are walked in order, each texel's span found as the walk passes its far edge, so no
    // table as wide as the picture is needed.
    int sourceRow = 0;
    for (int y = 0; y < result.height(); ++y) {
        while (scaledByQuarters(std::int64_t{sourceRow} + 1, quarters) <= y)
            ++sourceRow;
        const std::uint8_t* source = texture.row(sourceRow);
        std::uint8_t* out = result.row(y);
        int column = 0;
        std::int64_t columnEnd = scaledByQuarters(1, quarters);
        for (int x = 0; x < result.width(); ++x, out += 3) {
            while (columnEnd <= x)
                columnEnd = scaledByQuarters(std::int64_t{++column} + 1, quarters);
            // Texels are 3 bytes, so a column's bytes start at 3 * column.
            std::memcpy(out, source + 3 * column, 3);
        }
    }
    scaled = std::move(result);
    return Status::success();
}

}  // namespace quorix::cli
