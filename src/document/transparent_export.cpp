#include "document/transparent_export.h"

#include <algorithm>
#include <limits>

namespace quorix {

namespace {

// The smallest alpha with which some colour 0..255 over background b gives o under
// composeChannel's rounding: for o above b the brightest colour must reach o,
// (255 b + a (255 - b) + 127) / 255 >= o; for o below b the darkest must,
// (b (255 - a) + 127) / 255 <= o.
std::int32_t neededAlpha(std::int32_t o, std::int32_t b) {
    if (o > b)
        return std::max(0, (255 * (o - b) - 127 + (255 - b) - 1) / (255 - b));
    if (o < b)
        return std::max(0, (255 * (b - o) - 127 + b - 1) / b);
    return 0;
}

// The colour whose composeChannel over b with alpha a (1..255) is o. Requires a to be at least
// neededAlpha(o, b), so that such a colour exists: composeChannel rises in steps of at most 1
// as the colour rises, so it meets every value between its ends.
std::int32_t colourFor(std::int32_t o, std::int32_t b, std::int32_t a) {
    const std::int32_t num = 255 * o - b * (255 - a);
    std::int32_t c = std::clamp((2 * num + a) / (2 * a), 0, 255);  // num / a rounded, num >= 0
    while (c < 255 && composeChannel(c, b, a) < o)
        ++c;
    while (c > 0 && composeChannel(c, b, a) > o)
        --c;
    return c;
}

}  // namespace

TransparentPixel transparentPixel(const std::uint8_t opaque[3], std::uint8_t coverage,
                                  ColorWord back) {
    const std::int32_t b[3] = {blueOf(back), greenOf(back), redOf(back)};
    std::int32_t a = coverage;
    for (int i = 0; i < 3; ++i)
        a = std::max(a, neededAlpha(opaque[i], b[i]));
    TransparentPixel p{};
    p.bgra[3] = static_cast<std::uint8_t>(a);
    for (int i = 0; i < 3; ++i) {
        p.bgra[i] = static_cast<std::uint8_t>(a == 0 ? b[i] : colourFor(opaque[i], b[i], a));
    }
    return p;
}

void composeOver(Image& image, int left, int top, const CoveragePlane& alpha, ColorWord back) {
    const std::int32_t b[3] = {blueOf(back), greenOf(back), redOf(back)};
    for (int y = 0; y < alpha.height(); ++y) {
        std::uint8_t* p = image.row(top + y) + 3 * static_cast<std::size_t>(left);
        const std::uint8_t* a = alpha.row(y);
        for (int x = 0; x < alpha.width(); ++x, p += 3) {
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<std::uint8_t>(composeChannel(p[i], b[i], a[x]));
        }
    }
}

void exportRowTransparent(const Document& doc, const ExportLayout& layout, int y,
                          std::uint8_t* out) {
    const int border = layout.frame ? 1 : 0;
    const std::uint8_t clear[4] = {static_cast<std::uint8_t>(blueOf(doc.BackColor)),
                                   static_cast<std::uint8_t>(greenOf(doc.BackColor)),
                                   static_cast<std::uint8_t>(redOf(doc.BackColor)), 0};
    for (int x = 0; x < layout.width; ++x)
        std::copy(clear, clear + 4, out + 4 * static_cast<std::size_t>(x));
    if (y < border || y >= layout.height - border)
        return;
    const int sourceRow = layout.used.Top + y - border;
    const std::uint8_t* colour =
        doc.WorkBitmap.row(sourceRow) + 3 * static_cast<std::size_t>(layout.used.Left);
    // A plane out of step with the image (a document assembled by hand) counts as opaque.
    const bool known = doc.Coverage.sameSize(doc.WorkBitmap.width(), doc.WorkBitmap.height());
    const std::uint8_t* coverage = known ? doc.Coverage.row(sourceRow) + layout.used.Left : nullptr;
    // The row of a picture with alpha as it was read, where it crosses this row.
    const ImportedPicture& imported = doc.Imported;
    const int importedRow = sourceRow - imported.top;
    const bool crossesImported =
        coverage != nullptr && importedRow >= 0 && importedRow < imported.colours.height() &&
        imported.alpha.sameSize(imported.colours.width(), imported.colours.height());
    const std::int32_t back[3] = {clear[0], clear[1], clear[2]};
    std::uint8_t* p = out + 4 * static_cast<std::size_t>(border);
    for (int x = 0; x < layout.used.width(); ++x, colour += 3, p += 4) {
        // Where the picture still shows as it was placed (its alpha is the coverage, and its
        // colours laid over the background give the document's), its own colours are exact.
        const int importedColumn = layout.used.Left + x - imported.left;
        if (crossesImported && importedColumn >= 0 && importedColumn < imported.colours.width()) {
            const std::uint8_t a = imported.alpha.row(importedRow)[importedColumn];
            const std::uint8_t* c = imported.colours.row(importedRow) + 3 * importedColumn;
            if (a == coverage[x] && composeChannel(c[0], back[0], a) == colour[0] &&
                composeChannel(c[1], back[1], a) == colour[1] &&
                composeChannel(c[2], back[2], a) == colour[2]) {
                std::copy(c, c + 3, p);
                p[3] = a;
                continue;
            }
        }
        // Untouched and opaque pixels, the most common, need no search.
        if (coverage == nullptr || coverage[x] == 255) {
            std::copy(colour, colour + 3, p);
            p[3] = 255;
        } else if (coverage[x] != 0 || colour[0] != clear[0] || colour[1] != clear[1] ||
                   colour[2] != clear[2]) {
            const TransparentPixel t = transparentPixel(colour, coverage[x], doc.BackColor);
            std::copy(t.bgra, t.bgra + 4, p);
        }
    }
}

void bleedClearColours(std::uint8_t* bgra, int width, int height, std::size_t rowBytes) {
    if (width < 1 || height < 1)
        return;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    using Index = std::uint32_t;  // a pixel's place, y * width + x: an image has fewer than 2^32
    constexpr Index kFar = std::numeric_limits<Index>::max();
    // The distance of each pixel from the covered ones (kFar: not reached yet), and the pixels in
    // the order they are reached: the covered ones, then ring after ring outward, so that every
    // pixel comes after all the pixels one step nearer.
    std::vector<Index, BudgetAllocator<Index>> distance(w * h, kFar);
    std::vector<Index, BudgetAllocator<Index>> order;
    order.reserve(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* p = bgra + y * rowBytes;
        for (std::size_t x = 0; x < w; ++x) {
            if (p[4 * x + 3] != 0) {
                distance[y * w + x] = 0;
                order.push_back(static_cast<Index>(y * w + x));
            }
        }
    }
    // The neighbours in the order in which an equally near one gives its colour: across, then
    // up and down, then the diagonals.
    constexpr int kSteps[8][2] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                  {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (std::size_t next = 0; next < order.size(); ++next) {
        const std::size_t at = order[next];
        const std::size_t x = at % w;
        const std::size_t y = at / w;
        const Index own = distance[at];
        std::uint8_t* to = bgra + y * rowBytes + 4 * x;
        bool coloured = own == 0;
        for (const auto& step : kSteps) {
            const std::size_t nx = x + static_cast<std::size_t>(step[0]);
            const std::size_t ny = y + static_cast<std::size_t>(step[1]);
            if (nx >= w || ny >= h)  // a step off the picture wraps round to a huge index
                continue;
            const std::size_t neighbour = ny * w + nx;
            if (distance[neighbour] == kFar) {
                distance[neighbour] = own + 1;
                order.push_back(static_cast<Index>(neighbour));
            } else if (!coloured && distance[neighbour] + 1 == own) {
                const std::uint8_t* from = bgra + ny * rowBytes + 4 * nx;
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                coloured = true;
            }
        }
    }
}

PictureBytes transparentExport(const Document& document, const ExportLayout& layout) {
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(layout.width);
    PictureBytes picture(rowBytes * static_cast<std::size_t>(layout.height));
    for (int y = 0; y < layout.height; ++y)
        exportRowTransparent(document, layout, y, picture.data() + rowBytes * y);
    bleedClearColours(picture.data(), layout.width, layout.height, rowBytes);
    return picture;
}

}  // namespace quorix
