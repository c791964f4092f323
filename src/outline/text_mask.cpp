#include "outline/text_mask.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "base/memory_budget.h"
#include "base/utf8_text.h"
#include "codecs/file_io.h"

namespace quorix {

namespace {

// FreeType's error texts, from its own list of errors.
struct FreeTypeErrorText {
    int code;
    const char* text;
};
// clang-format off
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}}
constexpr FreeTypeErrorText kFreeTypeErrors[] =
#include FT_ERRORS_H
;
// clang-format on

std::string freeTypeError(FT_Error error) {
    for (const FreeTypeErrorText& e : kFreeTypeErrors) {
        if (e.text != nullptr && e.code == error)
            return e.text;
    }
    return "FreeType error " + std::to_string(error);
}

constexpr std::size_t kShapedTextsKept = 64;
constexpr std::size_t kFontsKept = 8;
constexpr std::size_t kFontBytesKept = std::size_t{96} << 20;

// floor(a / b) for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// Rounds a 26.6 fixed-point value to the nearest whole pixel, halves upwards (towards the right
// and the bottom).
std::int64_t roundToPixel(std::int64_t value) {
    return floorDiv(value + 32, 64);
}

// A character the font needs no glyph for: format controls (joiners, marks of direction) and
// variation selectors, which shaping hides.
bool needsNoGlyph(hb_codepoint_t cp) {
    if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF))
        return true;
    return hb_unicode_general_category(hb_unicode_funcs_get_default(), cp) ==
           HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}

// One font file's bytes, opened for FreeType and HarfBuzz.
struct LoadedFont {
    std::string key;  // path and face index; empty for a font given as bytes
    std::string path;
    std::int64_t fileSize = -1;  // the file when it was read, to notice a replaced file
    std::int64_t fileTime = -1;
    std::vector<std::uint8_t> ownBytes;
    MemoryReservation reservation;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;

    LoadedFont() = default;
    LoadedFont(const LoadedFont&) = delete;
    LoadedFont& operator=(const LoadedFont&) = delete;
    ~LoadedFont() {
        hb_font_destroy(hbFont);
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
        if (face != nullptr)
            FT_Done_Face(face);
    }
};

// A glyph of a shaped line: its pen position in 26.6 pixels from the line's start (x to the
// right, y upwards, as HarfBuzz gives it).
struct PlacedGlyph {
    unsigned glyph = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
};

struct ShapedLine {
    std::vector<PlacedGlyph> glyphs;
    std::int64_t advance = 0;  // 26.6
};

// A text shaped at one size in one font, with the font's vertical metrics at that size (26.6).
struct ShapedText {
    std::vector<ShapedLine> lines;
    std::int64_t ascender = 0;
    std::int64_t descender = 0;  // below the baseline, so usually negative
    std::int64_t lineGap = 0;
    bool glyphMissing = false;
    hb_codepoint_t firstMissing = 0;
};

struct ShapedEntry {
    std::string key;
    ShapedText shaped;
};

// Everything FreeType, HarfBuzz's fonts and fontconfig share: none of them may be used from two
// threads at once, so every use holds `mutex`.
struct TextEngine {
    std::mutex mutex;
    FT_Library library = nullptr;
    FcConfig* fontconfig = nullptr;
    std::list<std::unique_ptr<LoadedFont>> fonts;  // the most recently used first
    std::list<ShapedEntry> shapedTexts;            // the same

    Status start() {
        if (library == nullptr) {
            if (FT_Error e = FT_Init_FreeType(&library); e != 0) {
                library = nullptr;
                return Status::failure("FreeType could not be started: " + freeTypeError(e));
            }
        }
        return Status::success();
    }
};

// Lives as long as the process: labels may still be drawn while it ends.
TextEngine& textEngine() {
    static TextEngine* engine = new TextEngine;
    return *engine;
}

Status invalidFont(const std::string& path, std::string reason) {
    Problem problem = problemOf(ProblemKind::InvalidFont);
    problem.path = path;
    problem.detail = std::move(reason);
    return Status::failure(std::move(problem));
}

// Opens face `index` of `font`'s bytes (held by the caller for as long as `font` lives).
Status openFace(TextEngine& engine, LoadedFont& font, std::span<const std::uint8_t> bytes,
                long index) {
    if (FT_Error e = FT_New_Memory_Face(engine.library, bytes.data(),
                                        static_cast<FT_Long>(bytes.size()), index, &font.face);
        e != 0) {
        font.face = nullptr;
        return invalidFont(font.path, freeTypeError(e));
    }
    if (!FT_IS_SCALABLE(font.face) || font.face->num_glyphs <= 0)
        return invalidFont(font.path, "it has no scalable glyph outlines");
    font.blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                               nullptr, nullptr);
    font.hbFace = hb_face_create(font.blob, static_cast<unsigned>(index & 0xFFFF));
    font.hbFont = hb_font_create(font.hbFace);
    if (const long instance = index >> 16; instance > 0)
        hb_font_set_var_named_instance(font.hbFont, static_cast<unsigned>(instance - 1));
    return Status::success();
}

// The font file at `path`, face `index`: the one kept when the file has not changed since,
// otherwise read (at most kMaxFontFileBytes, counted against the budget) and kept.
Status loadFont(TextEngine& engine, const std::string& path, long index, LoadedFont*& loaded) {
    std::string key = path + '\n' + std::to_string(index);
    struct stat info {};
    std::int64_t size = -1;
    std::int64_t time = -1;
    if (::stat(path.c_str(), &info) == 0) {
        size = info.st_size;
        time = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    for (auto it = engine.fonts.begin(); it != engine.fonts.end(); ++it) {
        if ((*it)->key != key)
            continue;
        if ((*it)->fileSize == size && (*it)->fileTime == time && size >= 0) {
            engine.fonts.splice(engine.fonts.begin(), engine.fonts, it);
            loaded = engine.fonts.front().get();
            return Status::success();
        }
        engine.fonts.erase(it);
        break;
    }
    auto font = std::make_unique<LoadedFont>();
    font->key = key;
    font->path = path;
    font->fileSize = size;
    font->fileTime = time;
    if (Status s = readFile(path, font->ownBytes, kMaxFontFileBytes, font->reservation); !s.ok())
        return s;
    if (Status s = openFace(engine, *font, font->ownBytes, index); !s.ok())
        return s;
    engine.fonts.push_front(std::move(font));
    // The kept files hold their memory in the budget: the oldest go when there are too many or
    // they are too large together, all but the one in use.
    const auto keptBytes = [&] {
        std::size_t total = 0;
        for (const auto& kept : engine.fonts)
            total += kept->ownBytes.size();
        return total;
    };
    while (engine.fonts.size() > 1 &&
           (engine.fonts.size() > kFontsKept || keptBytes() > kFontBytesKept))
        engine.fonts.pop_back();
    loaded = engine.fonts.front().get();
    return Status::success();
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The font file and face fontconfig matches to the label's family, weight and slant.
Status matchFamily(TextEngine& engine, const TextLabel& label, std::string& path, long& index) {
    if (engine.fontconfig == nullptr) {
        engine.fontconfig = FcInitLoadConfigAndFonts();
        if (engine.fontconfig == nullptr)
            return Status::failure("The font configuration (fontconfig) could not be loaded.");
    }
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                    &FcPatternDestroy);
    if (pattern == nullptr)
        throw std::bad_alloc();
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(label.family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, label.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, label.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(engine.fontconfig, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
        FcFontMatch(engine.fontconfig, pattern.get(), &result), &FcPatternDestroy);

    const auto notInstalled = [&] {
        Problem problem = problemOf(ProblemKind::FontNotInstalled);
        problem.detail = label.family;
        return Status::failure(std::move(problem));
    };
    if (match == nullptr)
        return notInstalled();
    bool named = false;
    const std::string wanted = lowerAscii(label.family);
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (lowerAscii(reinterpret_cast<const char*>(family)) == wanted &&
            label.family.find('\0') == std::string::npos)
            named = true;
    }
    if (!named && !label.allowFallback)
        return notInstalled();
    FcChar8* file = nullptr;
    int face = 0;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return notInstalled();
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &face) != FcResultMatch)
        face = 0;
    path = reinterpret_cast<const char*>(file);
    index = face;
    return Status::success();
}

// Shapes each line of `text` with `font` at `size` pixels per em.
ShapedText shape(LoadedFont& font, int size, const std::string& text) {
    hb_font_set_scale(font.hbFont, size * 64, size * 64);
    ShapedText shaped;
    hb_font_extents_t extents{};
    hb_font_get_h_extents(font.hbFont, &extents);
    shaped.ascender = extents.ascender;
    shaped.descender = extents.descender;
    shaped.lineGap = extents.line_gap;

    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(),
                                                                      &hb_buffer_destroy);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        hb_buffer_clear_contents(buffer.get());
        hb_buffer_add_utf8(buffer.get(), text.data() + start, static_cast<int>(end - start), 0,
                           static_cast<int>(end - start));
        if (!hb_buffer_allocation_successful(buffer.get()))
            throw std::bad_alloc();
        hb_buffer_guess_segment_properties(buffer.get());

        unsigned count = 0;
        const hb_glyph_info_t* chars = hb_buffer_get_glyph_infos(buffer.get(), &count);
        for (unsigned i = 0; i < count && !shaped.glyphMissing; ++i) {
            hb_codepoint_t glyph = 0;
            if (!needsNoGlyph(chars[i].codepoint) &&
                !hb_font_get_nominal_glyph(font.hbFont, chars[i].codepoint, &glyph)) {
                shaped.glyphMissing = true;
                shaped.firstMissing = chars[i].codepoint;
            }
        }
        hb_shape(font.hbFont, buffer.get(), nullptr, 0);
        if (!hb_buffer_allocation_successful(buffer.get()))
            throw std::bad_alloc();

        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
        ShapedLine line;
        line.glyphs.reserve(count);
        std::int64_t pen = 0;
        for (unsigned i = 0; i < count; ++i) {
            line.glyphs.push_back(
                {infos[i].codepoint, pen + positions[i].x_offset, positions[i].y_offset});
            pen += positions[i].x_advance;
        }
        line.advance = pen;
        shaped.lines.push_back(std::move(line));
        if (end == text.size())
            break;
        start = end + 1;
    }
    return shaped;
}

// The document position, in whole pixels, of every line's start and baseline.
struct LinePlace {
    std::int64_t x = 0;
    std::int64_t baseline = 0;
};

std::vector<LinePlace> placeLines(const ShapedText& shaped, TextAlign align,
                                  const TextPlacement& place) {
    const std::int64_t ascender = roundToPixel(shaped.ascender);
    const std::int64_t descender = roundToPixel(-shaped.descender);
    const std::int64_t lineHeight =
        roundToPixel(shaped.ascender - shaped.descender + shaped.lineGap);
    const auto lineCount = static_cast<std::int64_t>(shaped.lines.size());
    std::vector<LinePlace> places;
    places.reserve(shaped.lines.size());
    // The box's sides in 64 bits: a box may span more than an int holds.
    const std::int64_t boxWidth = std::int64_t{place.box.Right} - place.box.Left;
    const std::int64_t boxHeight = std::int64_t{place.box.Bottom} - place.box.Top;
    std::int64_t firstBaseline = place.y;
    if (place.kind == TextPlacement::Kind::CentredInBox) {
        const std::int64_t block = ascender + descender + (lineCount - 1) * lineHeight;
        firstBaseline = place.box.Top + floorDiv(boxHeight - block + 1, 2) + ascender;
    }
    for (std::int64_t i = 0; i < lineCount; ++i) {
        const std::int64_t advance = shaped.lines[static_cast<std::size_t>(i)].advance;
        LinePlace line;
        line.baseline = firstBaseline + i * lineHeight;
        if (place.kind == TextPlacement::Kind::CentredInBox) {
            line.x = place.box.Left + floorDiv(boxWidth * 64 - advance + 64, 128);
        } else if (align == TextAlign::Center) {
            line.x = floorDiv(std::int64_t{place.x} * 128 - advance + 64, 128);
        } else if (align == TextAlign::Right) {
            line.x = roundToPixel(std::int64_t{place.x} * 64 - advance);
        } else {
            line.x = place.x;
        }
        places.push_back(line);
    }
    return places;
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// The glyph's origin in document pixels: its pen position rounded to the nearest pixel.
std::pair<std::int64_t, std::int64_t> glyphOrigin(const LinePlace& line, const PlacedGlyph& g) {
    return {roundToPixel(line.x * 64 + g.x), roundToPixel(line.baseline * 64 - g.y)};
}

Status glyphFailure(const LoadedFont& font, unsigned glyph, FT_Error error) {
    return invalidFont(font.path, "glyph " + std::to_string(glyph) + ": " + freeTypeError(error));
}

Status draw(LoadedFont& font, int size, const ShapedText& shaped, const TextLabel& label,
            const TextPlacement& place, OutlineMask& mask) {
    const std::vector<LinePlace> lines = placeLines(shaped, label.align, place);
    if (FT_Error e = FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(size)); e != 0)
        return invalidFont(font.path, freeTypeError(e));

    // First the box every glyph's outline lies in (a pixel wider on each side than its control
    // box, for the rasteriser's rounding), then the glyphs drawn into it, then the ink's box cut
    // out of it.
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (const PlacedGlyph& g : shaped.lines[l].glyphs) {
            if (FT_Error e = FT_Load_Glyph(font.face, g.glyph, kLoadFlags); e != 0)
                return glyphFailure(font, g.glyph, e);
            const FT_GlyphSlot slot = font.face->glyph;
            if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
                return invalidFont(font.path,
                                   "glyph " + std::to_string(g.glyph) + " has no outline");
            if (slot->outline.n_points == 0)
                continue;
            FT_BBox box{};
            FT_Outline_Get_CBox(&slot->outline, &box);
            const auto [x, y] = glyphOrigin(lines[l], g);
            left = std::min(left, x + floorDiv(box.xMin, 64) - 1);
            right = std::max(right, x - floorDiv(-box.xMax, 64) + 1);
            top = std::min(top, y - (-floorDiv(-box.yMax, 64)) - 1);
            bottom = std::max(bottom, y - floorDiv(box.yMin, 64) + 1);
        }
    }
    const auto empty = [&] {
        OutlineMask none;
        none.left =
            static_cast<int>(std::clamp<std::int64_t>(lines.front().x, INT32_MIN, INT32_MAX));
        none.top = static_cast<int>(
            std::clamp<std::int64_t>(lines.front().baseline, INT32_MIN, INT32_MAX));
        mask = std::move(none);
        return Status::success();
    };
    if (left >= right || top >= bottom)
        return empty();
    const auto tooLarge = [](std::int64_t width, std::int64_t height) {
        Problem problem = problemOf(ProblemKind::MaskTooLarge);
        problem.width = width;
        problem.height = height;
        problem.limit = kMaxTextMaskSide;
        return Status::failure(std::move(problem));
    };
    // The margin of two pixels is not ink: the limit is on what the mask may become.
    if (right - left - 2 > kMaxTextMaskSide || bottom - top - 2 > kMaxTextMaskSide)
        return tooLarge(right - left - 2, bottom - top - 2);
    // Document coordinates stay far inside an int, so that whoever lays the mask can add to them.
    if (left < INT32_MIN / 2 || top < INT32_MIN / 2 || right > INT32_MAX / 2 ||
        bottom > INT32_MAX / 2)
        return Status::failure(problemOf(ProblemKind::ShapeOutsidePicture));
    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);
    CoveragePlane plane(width, height, 0);

    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (const PlacedGlyph& g : shaped.lines[l].glyphs) {
            if (FT_Error e = FT_Load_Glyph(font.face, g.glyph, kLoadFlags); e != 0)
                return glyphFailure(font, g.glyph, e);
            const FT_GlyphSlot slot = font.face->glyph;
            if (slot->outline.n_points == 0)
                continue;
            if (FT_Error e = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL); e != 0)
                return glyphFailure(font, g.glyph, e);
            const FT_Bitmap& bitmap = slot->bitmap;
            if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256)
                return invalidFont(font.path, "glyph " + std::to_string(g.glyph) +
                                                  " is not drawn as 8-bit coverage");
            const auto [x, y] = glyphOrigin(lines[l], g);
            const std::int64_t x0 = x + slot->bitmap_left - left;
            const std::int64_t y0 = y - slot->bitmap_top - top;
            const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
            for (unsigned r = 0; r < bitmap.rows; ++r) {
                const std::int64_t py = y0 + r;
                if (py < 0 || py >= height)
                    continue;
                const unsigned sourceRow = bitmap.pitch < 0 ? bitmap.rows - 1 - r : r;
                const std::uint8_t* source = bitmap.buffer + static_cast<std::size_t>(sourceRow) *
                                                                 static_cast<std::size_t>(pitch);
                std::uint8_t* target = plane.row(static_cast<int>(py));
                for (unsigned c = 0; c < bitmap.width; ++c) {
                    const std::int64_t px = x0 + c;
                    if (px >= 0 && px < width)
                        target[px] = std::max(target[px], source[c]);
                }
            }
        }
    }

    int inkLeft = width, inkRight = 0, inkTop = height, inkBottom = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = plane.row(y);
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x + 1);
                inkTop = std::min(inkTop, y);
                inkBottom = y + 1;
            }
        }
    }
    if (inkLeft >= inkRight)
        return empty();
    OutlineMask result;
    result.left = static_cast<int>(left + inkLeft);
    result.top = static_cast<int>(top + inkTop);
    result.coverage = CoveragePlane(inkRight - inkLeft, inkBottom - inkTop, 0);
    result.coverage.copyFrom(plane, inkLeft, inkTop, 0, 0, inkRight - inkLeft, inkBottom - inkTop);
    mask = std::move(result);
    return Status::success();
}

Status checkLabel(const TextLabel& label) {
    if (label.text.size() > kMaxTextBytes) {
        Problem problem = problemOf(ProblemKind::TextTooLong);
        problem.bytes = static_cast<std::int64_t>(label.text.size());
        problem.limit = static_cast<std::int64_t>(kMaxTextBytes);
        return Status::failure(std::move(problem));
    }
    if (label.size < 1 || label.size > kMaxTextSize) {
        Problem problem = problemOf(ProblemKind::TextSizeOutOfRange);
        problem.bytes = label.size;
        problem.limit = kMaxTextSize;
        return Status::failure(std::move(problem));
    }
    if (!isUtf8(label.text))
        return Status::failure(problemOf(ProblemKind::InvalidText));
    return Status::success();
}

Status glyphMissing(const LoadedFont& font, hb_codepoint_t codepoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codepoint));
    Problem problem = problemOf(ProblemKind::GlyphMissing);
    problem.path = font.path;
    problem.detail = name;
    return Status::failure(std::move(problem));
}

// Runs `body`, turning a want of memory into a failure.
template <typename Body>
Status guarded(Body body) {
    try {
        return body();
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    }
}

}  // namespace

Status renderTextMask(const TextLabel& label, const TextPlacement& place, OutlineMask& mask) {
    if (Status s = checkLabel(label); !s.ok())
        return s;
    return guarded([&]() -> Status {
        TextEngine& engine = textEngine();
        std::lock_guard lock(engine.mutex);
        if (Status s = engine.start(); !s.ok())
            return s;
        std::string path = label.fontFile;
        long index = 0;
        if (path.empty()) {
            if (Status s = matchFamily(engine, label, path, index); !s.ok())
                return s;
        }
        LoadedFont* font = nullptr;
        if (Status s = loadFont(engine, path, index, font); !s.ok())
            return s;

        // The file's identity is part of the key, so that a replaced font file is shaped anew.
        const std::string key = font->key + '\n' + std::to_string(font->fileSize) + '\n' +
                                std::to_string(font->fileTime) + '\n' + std::to_string(label.size) +
                                '\n' + label.text;
        auto it = std::find_if(engine.shapedTexts.begin(), engine.shapedTexts.end(),
                               [&](const ShapedEntry& e) { return e.key == key; });
        if (it != engine.shapedTexts.end()) {
            engine.shapedTexts.splice(engine.shapedTexts.begin(), engine.shapedTexts, it);
        } else {
            engine.shapedTexts.push_front({key, shape(*font, label.size, label.text)});
            if (engine.shapedTexts.size() > kShapedTextsKept)
                engine.shapedTexts.pop_back();
        }
        const ShapedText& shaped = engine.shapedTexts.front().shaped;
        if (shaped.glyphMissing && !label.allowFallback)
            return glyphMissing(*font, shaped.firstMissing);
        return draw(*font, label.size, shaped, label, place, mask);
    });
}

Status renderTextMaskFromFontData(std::span<const std::uint8_t> fontData, const TextLabel& label,
                                  const TextPlacement& place, OutlineMask& mask) {
    if (Status s = checkLabel(label); !s.ok())
        return s;
    if (fontData.size() > kMaxFontFileBytes) {
        Problem problem = problemOf(ProblemKind::FileTooLarge);
        problem.limit = static_cast<std::int64_t>(kMaxFontFileBytes);
        return Status::failure(std::move(problem));
    }
    return guarded([&]() -> Status {
        TextEngine& engine = textEngine();
        std::lock_guard lock(engine.mutex);
        if (Status s = engine.start(); !s.ok())
            return s;
        LoadedFont font;
        if (Status s = openFace(engine, font, fontData, 0); !s.ok())
            return s;
        const ShapedText shaped = shape(font, label.size, label.text);
        if (shaped.glyphMissing && !label.allowFallback)
            return glyphMissing(font, shaped.firstMissing);
        return draw(font, label.size, shaped, label, place, mask);
    });
}

}  // namespace quorix

#if defined(__SANITIZE_ADDRESS__)
// Memory that libraries outside the program keep to the end of the process, which the leak
// checker of a sanitized build would otherwise report: fontconfig's configuration and fonts
// (loaded once), and the parts of an SVG's declared entities the XML parser keeps (a few, as
// svg_mask.cpp allows). Every program that draws labels links this file, so each has it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:xmlParseEntityValue\n";
}
// Nothing is printed of them: a program's standard error stays its own.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
