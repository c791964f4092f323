/*
 * Tests text masks. renderTextMask lays out a TextLabel (text, family or font file, size,
 * alignment, bold, fallback), places it by a TextPlacement (a point, or centred in a box) and
 * fills an OutlineMask cropped to the ink's bounding box in document coordinates. The helpers
 * build labels for two installed families, draw them while expecting success, and scan a mask's
 * border rows and columns. The tests cover placement and line layout, identical bytes across
 * repeated and concurrent calls, and loading a font by family, by file or from bytes. Each refusal
 * is checked with its ProblemKind and, where fixed, its message.
 */
#include "outline/text_mask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/memory_budget.h"
#include "support/scoped_memory_limit.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using testing::TempDir;

// Read directly by the tests that compare drawing by file, by family and from bytes; it must be
// the file behind the "DejaVu Sans" family for those comparisons to hold.
const std::string kDejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Builds a label in the first family at 48 px, left aligned unless told otherwise; every other
// field keeps TextLabel's defaults, so there is no font file and fallback stays off.
TextLabel dejaVu(std::string text, int size = 48, TextAlign align = TextAlign::Left) {
    TextLabel label;
    label.text = std::move(text);
    label.family = "DejaVu Sans";
    label.size = size;
    label.align = align;
    return label;
}

// The second family is used for 保存, which the first family lacks, as the missing-glyph test shows.
TextLabel zenHei(std::string text, int size = 48) {
    TextLabel label = dejaVu(std::move(text), size);
    label.family = "WenQuanYi Zen Hei";
    return label;
}

// Uses EXPECT rather than ASSERT, so a failed draw is recorded but the mask, possibly empty, is
// still returned and the calling test goes on.
OutlineMask drawn(const TextLabel& label, const TextPlacement& place) {
    OutlineMask mask;
    const Status s = renderTextMask(label, place, mask);
    EXPECT_TRUE(s.ok()) << s.message();
    return mask;
}

// True when the top and bottom rows and the left and right columns each hold at least one nonzero
// pixel, that is, when the mask is cropped tight to the ink with no blank margin. Callers check
// that the width is above 0 first.
bool hasInkOnEveryEdge(const OutlineMask& mask) {
    const CoveragePlane& c = mask.coverage;
    bool top = false, bottom = false, left = false, right = false;
    for (int x = 0; x < c.width(); ++x) {
        top |= c.at(x, 0) != 0;
        bottom |= c.at(x, c.height() - 1) != 0;
    }
    for (int y = 0; y < c.height(); ++y) {
        left |= c.at(0, y) != 0;
        right |= c.at(c.width() - 1, y) != 0;
    }
    return top && bottom && left && right;
}

// Returns the whole file as bytes, or an empty string when it cannot be opened.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes in binary mode and replaces any earlier file of the same name; the stream closes at the
// end of the statement, so the file is complete on return.
std::string writeFile(const TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The mask is the ink's box, and a label moved by whole pixels gives the same bytes moved.
TEST(TextMask, MaskIsTheInksBoxAndMovesWithThePoint) {
    // The labels cover Latin text, two centred lines with a descender, CJK text, and right-to-left
    // text aligned right. Moving the point by (123, -45) must shift left and top by exactly that
    // much and leave every coverage byte the same, so whole-pixel moves introduce no subpixel
    // resampling.
    for (const TextLabel& label : {dejaVu("Quorix"), dejaVu("Hg\nHHH", 31, TextAlign::Center),
                                   zenHei("保存"), dejaVu("اختبار", 40, TextAlign::Right)}) {
        SCOPED_TRACE(label.text);
        const OutlineMask at = drawn(label, TextPlacement::at(0, 0));
        const OutlineMask moved = drawn(label, TextPlacement::at(123, -45));
        ASSERT_GT(at.width(), 0);
        EXPECT_TRUE(hasInkOnEveryEdge(at));
        EXPECT_EQ(moved.coverage, at.coverage);
        EXPECT_EQ(moved.left, at.left + 123);
        EXPECT_EQ(moved.top, at.top - 45);
    }
}

// "H" has no descender and small, equal side bearings: its ink sits on the baseline, just
// after, around or just before the point by the alignment.
TEST(TextMask, AlignmentAtAPoint) {
    const int size = 48;
    // The point is the baseline origin of the first line.
    const int x = 200, y = 100;
    const OutlineMask left = drawn(dejaVu("H", size, TextAlign::Left), TextPlacement::at(x, y));
    const OutlineMask center = drawn(dejaVu("H", size, TextAlign::Center), TextPlacement::at(x, y));
    const OutlineMask right = drawn(dejaVu("H", size, TextAlign::Right), TextPlacement::at(x, y));
    for (const OutlineMask* m : {&left, &center, &right}) {
        // The bottom edge of the ink is y, because H sits on the baseline.
        EXPECT_EQ(m->top + m->height(), y);
        EXPECT_GT(m->height(), size / 2);
        // Alignment only moves the ink; the pixels are identical for all three.
        EXPECT_EQ(m->coverage, left.coverage);
    }
    // Left alignment: the ink starts after x, by less than a quarter em.
    EXPECT_GT(left.left, x);
    EXPECT_LT(left.left, x + size / 4);
    // Right alignment: the ink ends at or before x, within a quarter em.
    EXPECT_LE(right.left + right.width(), x);
    EXPECT_GT(right.left + right.width(), x - size / 4);
    // 2 * left + width is twice the ink's centre, so a difference of at most 2 puts the centre
    // within one pixel of x.
    EXPECT_LE(std::abs(2 * center.left + center.width() - 2 * x), 2);
    // The left and right bearings of "H" are equal, so left and right alignment mirror.
    EXPECT_EQ(left.left - x, x - (right.left + right.width()));
}

TEST(TextMask, LinesAdvanceByTheLineHeightAndAlignWithinTheWidest) {
    const int size = 40;
    const OutlineMask one = drawn(dejaVu("H", size), TextPlacement::at(0, 0));
    const OutlineMask two = drawn(dejaVu("H\nH", size), TextPlacement::at(0, 0));
    // DejaVu Sans: ascender 0.928 em, descender 0.236 em, no line gap: 46.56 px at 40, so 47.
    EXPECT_EQ(two.height() - one.height(), 47);
    // A second line is added below the first; the ink's top does not move.
    EXPECT_EQ(two.top, one.top);

    // Centred text of two lines has the same horizontal extent as its wider line alone, so every
    // line is aligned within the block of the widest.
    const OutlineMask centred =
        drawn(dejaVu("HHHH\nH", size, TextAlign::Center), TextPlacement::at(500, 0));
    const OutlineMask wide =
        drawn(dejaVu("HHHH", size, TextAlign::Center), TextPlacement::at(500, 0));
    EXPECT_EQ(centred.left, wide.left);
    EXPECT_EQ(centred.width(), wide.width());
    // The short second line lies under the middle of the first.
    const int row = centred.height() - 1 - one.height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < centred.width(); ++x) {
        // A pixel counts as ink when at least half covered; first and last are the outermost such
        // columns in that row.
        if (centred.coverage.at(x, row) >= 128) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    ASSERT_GE(first, 0);
    // The midpoint of those columns, in document coordinates, must lie within one pixel of 500.
    EXPECT_LE(std::abs(centred.left + first + centred.left + last - 2 * 500), 2);
}

// Centred in a box: across, by the ink; down, by the font's lines, so that labels of different
// letters share a baseline.
TEST(TextMask, CentredInABox) {
    // The box is 300 wide and 100 tall, with its horizontal centre at (100 + 400) / 2 = 250.
    const Rect box{100, 50, 400, 150};
    const OutlineMask h = drawn(dejaVu("H"), TextPlacement::centredIn(box));
    const OutlineMask x = drawn(dejaVu("x"), TextPlacement::centredIn(box));
    const OutlineMask hg = drawn(dejaVu("Hg"), TextPlacement::centredIn(box));
    // H and x end on the same row although x is shorter, so the vertical position comes from font
    // metrics and not from the ink.
    EXPECT_EQ(h.top + h.height(), x.top + x.height());
    // Hg has the same top as H, and g's descender reaches lower.
    EXPECT_EQ(hg.top, h.top);
    EXPECT_GT(hg.top + hg.height(), h.top + h.height());
    // The ink's horizontal centre lies within one pixel of 250, for letters of different widths.
    EXPECT_LE(std::abs(2 * h.left + h.width() - (box.Left + box.Right)), 2);
    EXPECT_LE(std::abs(2 * x.left + x.width() - (box.Left + box.Right)), 2);
    // The block of one line, ascender 45 and descender 11 at 48 px, is centred in the 100 rows:
    // its top 22 rows down, so the baseline is row 50 + 22 + 45.
    EXPECT_EQ(h.top + h.height(), 117);

    // A box as wide as coordinates go is centred on 0 without overflow.
    const OutlineMask wide =
        drawn(dejaVu("H"), TextPlacement::centredIn(Rect{-2147483647, 0, 2147483647, 100}));
    // Centred within one pixel of 0.
    EXPECT_LE(std::abs(2 * wide.left + wide.width()), 2);
}

TEST(TextMask, InkFarOutsideTheDocumentRangeIsRefused) {
    OutlineMask mask;
    // At x = 2147483647 the ink lies past the int range; it is refused as ShapeOutsidePicture
    // instead of wrapping to negative coordinates.
    const Status s = renderTextMask(dejaVu("H"), TextPlacement::at(2147483647, 0), mask);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.problem().kind, ProblemKind::ShapeOutsidePicture);
}

TEST(TextMask, ChineseWithAChineseFont) {
    // Two CJK characters at 48 px are about one em each, so the pair is between 80 and 100 wide.
    // More than an eighth of the mask's pixels being at least half covered shows that filled
    // strokes were drawn.
    const OutlineMask mask = drawn(zenHei("保存", 48), TextPlacement::at(0, 0));
    EXPECT_GT(mask.width(), 80);
    EXPECT_LT(mask.width(), 100);
    EXPECT_GT(mask.height(), 36);
    int inside = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x)
            inside += mask.coverage.at(x, y) >= 128;
    }
    EXPECT_GT(inside, mask.width() * mask.height() / 8);
}

TEST(TextMask, SameBytesTwiceAndFromTwoThreadsAtOnce) {
    // First, each label drawn again in sequence must give the same bytes as the first drawing.
    const TextLabel labels[] = {dejaVu("Quorix 3-D"), zenHei("保存"), dejaVu("Hi", 200)};
    std::vector<OutlineMask> once;
    for (const TextLabel& label : labels)
        once.push_back(drawn(label, TextPlacement::at(10, 60)));
    for (std::size_t i = 0; i < once.size(); ++i) {
        const OutlineMask again = drawn(labels[i], TextPlacement::at(10, 60));
        EXPECT_EQ(again.coverage, once[i].coverage);
    }

    // Each thread appends only to its own vector, indexed by thread number, so the only state the
    // two threads share is whatever renderTextMask uses inside.
    std::vector<bool> same[2];
    // Draws every label 20 times and records, per draw, whether it succeeded and matched the
    // single-threaded coverage, left and top exactly.
    auto run = [&](int thread) {
        for (int round = 0; round < 20; ++round) {
            for (std::size_t i = 0; i < once.size(); ++i) {
                OutlineMask mask;
                const bool ok = renderTextMask(labels[i], TextPlacement::at(10, 60), mask).ok();
                same[thread].push_back(ok && mask.coverage == once[i].coverage &&
                                       mask.left == once[i].left && mask.top == once[i].top);
            }
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    // Comparing against an all-true vector of the same length makes a failure print which draws
    // differed.
    for (const auto& results : same)
        EXPECT_EQ(results, std::vector<bool>(results.size(), true));
}

TEST(TextMask, FontFileGivesTheSameBytesAsItsFamily) {
    // Clearing the family and setting fontFile selects the face by path; the result must match
    // drawing by family byte for byte.
    TextLabel byFile = dejaVu("Quorix");
    byFile.family.clear();
    byFile.fontFile = kDejaVuFile;
    const OutlineMask fromFile = drawn(byFile, TextPlacement::at(0, 0));
    EXPECT_EQ(fromFile.coverage, drawn(dejaVu("Quorix"), TextPlacement::at(0, 0)).coverage);

    const std::string bytes = fileBytes(kDejaVuFile);
    OutlineMask fromData;
    // The file's bytes passed as a span must again give the same coverage.
    ASSERT_TRUE(renderTextMaskFromFontData(
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    byFile, TextPlacement::at(0, 0), fromData)
                    .ok());
    EXPECT_EQ(fromData.coverage, fromFile.coverage);
}

TEST(TextMask, BoldIsAnotherFont) {
    TextLabel bold = dejaVu("H");
    // The bold H must come out wider than the regular H.
    bold.bold = true;
    EXPECT_GT(drawn(bold, TextPlacement::at(0, 0)).width(),
              drawn(dejaVu("H"), TextPlacement::at(0, 0)).width());
}

TEST(TextMask, FamilyNotInstalledFailsUnlessFallbackIsAllowed) {
    TextLabel label = dejaVu("Hi");
    label.family = "Quorix No Such Family";
    OutlineMask mask;
    // Preset so the test can check that a failed call leaves the mask untouched.
    mask.left = 5;
    const Status s = renderTextMask(label, TextPlacement::at(0, 0), mask);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.problem().kind, ProblemKind::FontNotInstalled);
    // The message is checked in full and names the family as the label gave it.
    EXPECT_EQ(s.message(), "The font family \"Quorix No Such Family\" is not installed.");
    EXPECT_EQ(mask.left, 5);

    // With fallback allowed, some installed family draws the text instead.
    label.allowFallback = true;
    EXPECT_GT(drawn(label, TextPlacement::at(0, 0)).width(), 0);

    // Letter case does not matter.
    label = dejaVu("Hi");
    // Family names are matched without regard to letter case.
    label.family = "dejavu sans";
    EXPECT_TRUE(renderTextMask(label, TextPlacement::at(0, 0), mask).ok());
}

TEST(TextMask, MissingGlyphFailsNamingTheCharacterUnlessFallbackIsAllowed) {
    // The first family has A but not the second character, so the failure message must name that
    // character's code point in hexadecimal.
    TextLabel label = dejaVu("A保");
    OutlineMask mask;
    const Status s = renderTextMask(label, TextPlacement::at(0, 0), mask);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.problem().kind, ProblemKind::GlyphMissing);
    EXPECT_NE(s.message().find("no glyph for U+4FDD"), std::string::npos) << s.message();

    label.allowFallback = true;
    const OutlineMask withBox = drawn(label, TextPlacement::at(0, 0));
    // With fallback, the ink is wider than A alone, so something is drawn for the missing
    // character.
    EXPECT_GT(withBox.width(), drawn(dejaVu("A"), TextPlacement::at(0, 0)).width());
}

TEST(TextMask, DamagedAndForeignFontFilesFailClearly) {
    const std::string font = fileBytes(kDejaVuFile);
    // The font must exceed 4096 bytes, so that cutting it to 2000 bytes is a real cut and bytes
    // 12..399 exist to overwrite.
    ASSERT_GT(font.size(), 4096u);
    std::string scrambled = font;
    // Keeps the first 12 bytes and overwrites bytes 12 through 399 with 0xA5 XOR the index,
    // truncated to a char, where TrueType's table directory records lie.
    for (std::size_t i = 12; i < 400; ++i)
        scrambled[i] = static_cast<char>(0xA5 ^ i);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", font.substr(0, 2000)},
        {"table directory scrambled", scrambled},
        {"a text file", "This is not a font.\n"},
        {"empty", ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextLabel label = dejaVu("Hi");
        // All cases reuse font.ttf, and each write replaces the previous bytes.
        label.fontFile = writeFile(dir, "font.ttf", c.bytes);
        OutlineMask mask;
        const Status s = renderTextMask(label, TextPlacement::at(0, 0), mask);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.problem().kind, ProblemKind::InvalidFont);
        // A prefix test: the path, then the fixed phrase, then the reason.
        EXPECT_EQ(s.message().rfind(label.fontFile + " is not a font FreeType can read: ", 0), 0u)
            << s.message();
    }
}

TEST(TextMask, ReplacedFontFileIsReadAgain) {
    TempDir dir;
    TextLabel label = dejaVu("Hi");
    label.fontFile = writeFile(dir, "font.ttf", fileBytes(kDejaVuFile));
    OutlineMask mask;
    ASSERT_TRUE(renderTextMask(label, TextPlacement::at(0, 0), mask).ok());
    // After a successful draw the file is overwritten with bytes that are not a font. The next
    // draw must fail as InvalidFont, so a face loaded earlier from that path is not used once the
    // file changes.
    writeFile(dir, "font.ttf", "no longer a font");
    EXPECT_EQ(renderTextMask(label, TextPlacement::at(0, 0), mask).problem().kind,
              ProblemKind::InvalidFont);
}

TEST(TextMask, LimitsOnTextAndSize) {
    const struct {
        const char* name;
        std::string text;
        int size;
        ProblemKind kind;
    } cases[] = {
        {"16 MiB of text", std::string(std::size_t{16} << 20, 'a'), 24, ProblemKind::TextTooLong},
        {"one byte over", std::string(kMaxTextBytes + 1, 'a'), 24, ProblemKind::TextTooLong},
        {"size 0", "a", 0, ProblemKind::TextSizeOutOfRange},
        {"size over the largest", "a", kMaxTextSize + 1, ProblemKind::TextSizeOutOfRange},
        {"not UTF-8", "a\xC3(", 24, ProblemKind::InvalidText},
        {"a surrogate", "\xED\xA0\x80", 24, ProblemKind::InvalidText},
        {"wider than a mask may be", std::string(20, 'W'), kMaxTextSize, ProblemKind::MaskTooLarge},
    };
    // The cases are: 16 MiB and kMaxTextBytes + 1 bytes are too long; size 0 and kMaxTextSize + 1
    // are out of range; "a\xC3(" has a lead byte followed by a byte that is not a continuation
    // byte; the other text encodes a surrogate, which UTF-8 forbids; 20 W at the largest size
    // exceed the mask limit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineMask mask;
        const Status s = renderTextMask(dejaVu(c.text, c.size), TextPlacement::at(0, 0), mask);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.problem().kind, c.kind);
    }

    // The longest text, in lines short enough to fit.
    std::string longest;
    // Repeats the 8-byte line "abcdefg\n" and cuts the result to exactly kMaxTextBytes. The limit
    // itself is therefore allowed, and the short lines at 12 px keep the mask small.
    while (longest.size() < kMaxTextBytes)
        longest += "abcdefg\n";
    longest.resize(kMaxTextBytes);
    OutlineMask mask;
    EXPECT_TRUE(renderTextMask(dejaVu(longest, 12), TextPlacement::at(0, 0), mask).ok());
}

TEST(TextMask, MaskMemoryComesFromTheBudget) {
    // Caps memory at the current use plus 1 MiB. One W at kMaxTextSize must then fail as
    // OverMemoryLimit, so the mask's allocation is counted against the budget.
    testing::ScopedMemoryLimit limit(memoryInUse() + (std::int64_t{1} << 20));
    OutlineMask mask;
    const Status s = renderTextMask(dejaVu("W", kMaxTextSize), TextPlacement::at(0, 0), mask);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.problem().kind, ProblemKind::OverMemoryLimit);
}

TEST(TextMask, TextWithoutInkGivesAnEmptyMaskAtThePen) {
    // Empty text, spaces only and a lone newline draw no ink: the call succeeds with a width of 0,
    // and the origin is the placement point itself.
    for (const char* text : {"", "   ", "\n"}) {
        OutlineMask mask;
        ASSERT_TRUE(renderTextMask(dejaVu(text), TextPlacement::at(30, 40), mask).ok());
        EXPECT_EQ(mask.width(), 0);
        EXPECT_EQ(mask.left, 30);
        EXPECT_EQ(mask.top, 40);
    }
}

}  // namespace
}  // namespace quorix
