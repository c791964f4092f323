// The colours of the transparent export's clear pixels: each takes the colour of its nearest
// covered pixel, so that filtering without alpha weights mixes in no colour from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "document/export.h"
#include "document/transparent_export.h"
#include "render/rasteriser.h"

namespace quorix {
namespace {

// A small picture of blue, green, red, alpha written as text, one letter a pixel: '.' clear
// (its colour white, as the export leaves it), a letter a covered pixel of that letter's colour.
struct Letters {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

std::array<std::uint8_t, 3> letterColour(char c) {
    const auto v = static_cast<std::uint8_t>(c);
    return {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2)};
}

Letters picture(const std::vector<std::string>& rows) {
    Letters p;
    p.height = static_cast<int>(rows.size());
    p.width = static_cast<int>(rows.front().size());
    for (const std::string& row : rows) {
        for (const char c : row) {
            if (c == '.') {
                p.bgra.insert(p.bgra.end(), {255, 255, 255, 0});
            } else {
                const auto colour = letterColour(c);
                p.bgra.insert(p.bgra.end(), {colour[0], colour[1], colour[2], 200});
            }
        }
    }
    return p;
}

// Which letter's colour each pixel has, '.' for a colour no letter has.
std::vector<std::string> lettersOf(const Letters& p, const std::string& alphabet) {
    std::vector<std::string> rows(static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = &p.bgra[4 * static_cast<std::size_t>(y * p.width + x)];
            char found = '.';
            for (const char c : alphabet) {
                const auto colour = letterColour(c);
                if (std::equal(colour.begin(), colour.end(), px))
                    found = c;
            }
            rows[static_cast<std::size_t>(y)] += found;
        }
    }
    return rows;
}

struct BleedCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;  // the letter whose colour each pixel then has
};

class BleedClearColours : public ::testing::TestWithParam<BleedCase> {};

TEST_P(BleedClearColours, GivesEachClearPixelItsNearestCoveredColour) {
    const BleedCase& c = GetParam();
    Letters p = picture(c.before);
    const Letters original = p;
    bleedClearColours(p.bgra.data(), p.width, p.height, 4 * static_cast<std::size_t>(p.width));
    EXPECT_EQ(lettersOf(p, "abcd"), c.after);
    for (std::size_t i = 3; i < p.bgra.size(); i += 4)
        ASSERT_EQ(p.bgra[i], original.bgra[i]) << "the alpha of pixel " << i / 4 << " changed";
}

const BleedCase kBleedCases[] = {
    {"one_covered_pixel_colours_everything",
     {".....", "..a..", "....."},
     {"aaaaa", "aaaaa", "aaaaa"}},
    {"the_nearer_one_across", {"a....b"}, {"aaabbb"}},
    // Equally near (3 and 3 across): the left neighbour, one step nearer, gives its colour.
    {"a_tie_goes_to_the_left_neighbour", {"a.....b"}, {"aaaabbb"}},
    {"nearest_by_the_larger_of_across_and_down",
     {"a....", ".....", ".....", "....b"},
     {"aaaab", "aaabb", "aabbb", "abbbb"}},
    // Straight neighbours before diagonal ones: the clear pixels beside a flat edge take the
    // colours of the edge's own row or column.
    {"a_straight_neighbour_before_a_diagonal",
     {"....", ".ab.", ".cd.", "...."},
     {"aabb", "aabb", "ccdd", "ccdd"}},
    {"upward_sweep_reaches_pixels_above", {"...", "...", ".c."}, {"ccc", "ccc", "ccc"}},
    {"diagonal_neighbours_count", {"d....", ".....", "....."}, {"ddddd", "ddddd", "ddddd"}},
};

INSTANTIATE_TEST_SUITE_P(All, BleedClearColours, ::testing::ValuesIn(kBleedCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(BleedClearColours, APictureWithNothingCoveredStaysAsItIs) {
    Letters p = picture({"....", "...."});
    p.bgra[0] = 17;  // a clear pixel of another colour keeps it too
    const Letters original = p;
    bleedClearColours(p.bgra.data(), p.width, p.height, 4 * static_cast<std::size_t>(p.width));
    EXPECT_EQ(p.bgra, original.bgra);
}

TEST(BleedClearColours, KeepsToItsRowsWithinALargerStride) {
    // Two pixels of padding at the end of each row, which must stay as they are.
    const std::size_t rowBytes = 4 * 3 + 8;
    std::vector<std::uint8_t> bytes(rowBytes * 2, 77);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = bytes.data() + rowBytes * y + 4 * x;
            const bool covered = x == 2 && y == 1;
            p[0] = covered ? 10 : 255;
            p[1] = covered ? 20 : 255;
            p[2] = covered ? 30 : 255;
            p[3] = covered ? 255 : 0;
        }
    }
    bleedClearColours(bytes.data(), 3, 2, rowBytes);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t* p = bytes.data() + rowBytes * y + 4 * x;
            EXPECT_EQ(p[0], 10);
            EXPECT_EQ(p[1], 20);
            EXPECT_EQ(p[2], 30);
            EXPECT_EQ(p[3], (x == 2 && y == 1) ? 255 : 0);
        }
        for (std::size_t i = 12; i < rowBytes; ++i)
            EXPECT_EQ(bytes[rowBytes * y + i], 77);
    }
}

// Seeded pictures against a search of every covered pixel: each clear pixel's colour is that of
// a covered pixel at the least distance (the larger of across and down), covered pixels and
// every alpha as they were.
TEST(BleedClearColours, MatchesTheNearestCoveredPixelOnSeededPictures) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        const int width = pick(1, 24);
        const int height = pick(1, 24);
        const int density = pick(1, 40);
        std::vector<std::uint8_t> p(4 * static_cast<std::size_t>(width * height));
        for (std::size_t i = 0; i < p.size(); i += 4) {
            const bool covered = pick(0, 99) < density;
            p[i] = static_cast<std::uint8_t>(pick(0, 255));
            p[i + 1] = static_cast<std::uint8_t>(pick(0, 255));
            p[i + 2] = static_cast<std::uint8_t>(pick(0, 255));
            p[i + 3] = covered ? static_cast<std::uint8_t>(pick(1, 255)) : 0;
        }
        const std::vector<std::uint8_t> before = p;
        bleedClearColours(p.data(), width, height, 4 * static_cast<std::size_t>(width));
        bool anyCovered = false;
        for (std::size_t i = 3; i < p.size(); i += 4)
            anyCovered = anyCovered || before[i] != 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t at = 4 * static_cast<std::size_t>(y * width + x);
                ASSERT_EQ(p[at + 3], before[at + 3]) << "seed " << seed;
                if (before[at + 3] != 0 || !anyCovered) {
                    ASSERT_TRUE(std::equal(p.begin() + at, p.begin() + at + 4, before.begin() + at))
                        << "seed " << seed << " at " << x << "," << y;
                    continue;
                }
                int nearest = width + height;
                for (int v = 0; v < height; ++v) {
                    for (int u = 0; u < width; ++u) {
                        if (before[4 * static_cast<std::size_t>(v * width + u) + 3] != 0)
                            nearest = std::min(nearest, std::max(std::abs(u - x), std::abs(v - y)));
                    }
                }
                bool fromANearest = false;
                for (int v = 0; v < height; ++v) {
                    for (int u = 0; u < width; ++u) {
                        const std::size_t from = 4 * static_cast<std::size_t>(v * width + u);
                        fromANearest =
                            fromANearest ||
                            (before[from + 3] != 0 &&
                             std::max(std::abs(u - x), std::abs(v - y)) == nearest &&
                             std::equal(p.begin() + at, p.begin() + at + 3, before.begin() + from));
                    }
                }
                ASSERT_TRUE(fromANearest) << "seed " << seed << " at " << x << "," << y;
            }
        }
    }
}

// A dark button over white, saved transparent: halved by a filter that averages each 2 x 2 block
// of straight (not premultiplied) colours, as engines scale a texture, every pixel's colour lies
// between the least and the greatest of the button's covered colours, channel by channel: the
// white beneath never shows. Laid over any background the picture is as before: the alphas and
// the covered pixels' colours are those of the rows as they are exported one by one.
TEST(TransparentExport, FilteringMixesInNoColourFromOutsideTheButton) {
    Document doc;
    NewPicture(doc, makeColor(255, 255, 255));
    UndoHistory history;
    RenderSettings settings;
    settings.SurfaceColor = makeColor(40, 60, 90);
    captureRenderSettings(
        settings, ShapeParameters::with({{ShapeParameter::Depth, 4}, {ShapeParameter::Radius, 9}}));
    ASSERT_TRUE(RenderShape(doc, history, settings, nullptr, 3, 5, 60, 31).ok());
    const ExportLayout layout = exportLayout(doc, true);
    const PictureBytes bled = transparentExport(doc, layout);
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(layout.width);
    ASSERT_EQ(bled.size(), rowBytes * static_cast<std::size_t>(layout.height));

    std::array<int, 3> least = {255, 255, 255};
    std::array<int, 3> greatest = {0, 0, 0};
    std::vector<std::uint8_t> row(rowBytes);
    int clear = 0;
    for (int y = 0; y < layout.height; ++y) {
        exportRowTransparent(doc, layout, y, row.data());
        for (int x = 0; x < layout.width; ++x) {
            const std::uint8_t* before = &row[4 * static_cast<std::size_t>(x)];
            const std::uint8_t* after = &bled[rowBytes * y + 4 * static_cast<std::size_t>(x)];
            ASSERT_EQ(after[3], before[3]) << x << "," << y;
            if (before[3] == 0) {
                ++clear;
                continue;
            }
            ASSERT_TRUE(std::equal(before, before + 3, after)) << x << "," << y;
            for (int i = 0; i < 3; ++i) {
                least[i] = std::min<int>(least[i], before[i]);
                greatest[i] = std::max<int>(greatest[i], before[i]);
            }
        }
    }
    ASSERT_GT(clear, 0) << "the rounded corners and the border leave clear pixels";
    ASSERT_LT(greatest[0], 255) << "white must not be one of the button's colours";
    for (int y = 0; y + 1 < layout.height; y += 2) {
        for (int x = 0; x + 1 < layout.width; x += 2) {
            for (int i = 0; i < 3; ++i) {
                int sum = 0;
                for (const int dy : {0, 1}) {
                    for (const int dx : {0, 1})
                        sum += bled[rowBytes * (y + dy) + 4 * static_cast<std::size_t>(x + dx) + i];
                }
                const int mixed = (sum + 2) / 4;
                EXPECT_GE(mixed, least[i]) << "block " << x << "," << y << " channel " << i;
                EXPECT_LE(mixed, greatest[i]) << "block " << x << "," << y << " channel " << i;
            }
        }
    }
}

}  // namespace
}  // namespace quorix
