#include "app/recipe_journal.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>

namespace quorix {

namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

const ColorWord kStartingBackground = makeColor(128, 128, 128);

}  // namespace

RecipeJournal::RecipeJournal() {
    start_.background = kStartingBackground;
}

void RecipeJournal::noteLost(const char* what) {
    if (incomplete_.empty())
        incomplete_ = what;
}

void RecipeJournal::beginWith(JournalStart start) {
    try {
        std::vector<JournalEntry> prelude = surfaceLog_;
        prelude_ = std::move(prelude);
        entries_.clear();
        undoneShapes_ = 0;
        start_ = std::move(start);
        incomplete_ = surfaceLost_;
    } catch (const std::bad_alloc&) {
        entries_.clear();
        undoneShapes_ = 0;
        start_ = std::move(start);
        incomplete_ = "the texture and colour steps";
    }
}

void RecipeJournal::startNew(ColorWord background) {
    JournalStart start;
    start.kind = JournalStart::Kind::New;
    start.background = background;
    beginWith(std::move(start));
}

void RecipeJournal::startOpen(const std::string& file, ColorWord previousBackground) {
    JournalStart start;
    start.kind = JournalStart::Kind::Open;
    start.background = previousBackground;
    try {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        start.file = error ? file : absolute.lexically_normal().string();
    } catch (const std::bad_alloc&) {
        start.file.clear();
    }
    beginWith(std::move(start));
    if (start_.file.empty())
        noteLost("the opened file's name");
}

void RecipeJournal::startPicture(Image image, CoveragePlane alpha, ColorWord previousBackground) {
    JournalStart start;
    start.kind = JournalStart::Kind::Picture;
    start.background = previousBackground;
    try {
        start.picture = std::make_shared<const JournalPicture>(
            JournalPicture{std::move(image), std::move(alpha)});
    } catch (const std::bad_alloc&) {
        start.picture.reset();
    }
    beginWith(std::move(start));
    if (!start_.picture)
        noteLost("the pasted picture");
}

void RecipeJournal::recordSurface(const JournalEntry& entry, bool resetsSurface) {
    try {
        entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
        noteLost("a texture or colour step");
    }
    if (resetsSurface) {
        // A plain colour needs nothing that came before it.
        surfaceLog_.clear();
        surfaceLost_.clear();
    }
    try {
        surfaceLog_.push_back(entry);
    } catch (const std::bad_alloc&) {
        surfaceLost_ = "a texture or colour step";
    }
}

void RecipeJournal::textureLoaded(const std::string& file) {
    std::string name;
    try {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        name = error ? file : absolute.lexically_normal().string();
    } catch (const std::bad_alloc&) {
        noteLost("a texture's file name");
        surfaceLost_ = "a texture's file name";
        return;
    }
    recordSurface(JournalTexture{std::move(name)}, false);
}

void RecipeJournal::texturePlaced() {
    recordSurface(JournalTexture{}, false);
}

void RecipeJournal::colorChosen(ColorWord color, bool textureWasDropped) {
    recordSurface(JournalColor{color}, textureWasDropped);
}

void RecipeJournal::colorizeSet(bool on) {
    recordSurface(JournalColorize{on}, false);
}

void RecipeJournal::forgetUndone() {
    while (undoneShapes_ > 0) {
        for (auto it = entries_.end(); it != entries_.begin();) {
            --it;
            const auto* shape = std::get_if<JournalShape>(&*it);
            if (shape && shape->undone) {
                entries_.erase(it);
                break;
            }
        }
        --undoneShapes_;
    }
}

void RecipeJournal::shapeDrawn(const DrawnShape& shape) {
    forgetUndone();
    try {
        entries_.push_back(JournalShape{shape, false});
    } catch (const std::bad_alloc&) {
        noteLost("a shape");
    }
}

void RecipeJournal::shapeUndone() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        auto* shape = std::get_if<JournalShape>(&*it);
        if (shape && !shape->undone) {
            shape->undone = true;
            ++undoneShapes_;
            return;
        }
    }
    noteLost("a shape that was undone");
}

void RecipeJournal::shapeRedone() {
    for (JournalEntry& entry : entries_) {
        auto* shape = std::get_if<JournalShape>(&entry);
        if (shape && shape->undone) {
            shape->undone = false;
            --undoneShapes_;
            return;
        }
    }
    noteLost("a shape that was redone");
}

void RecipeJournal::keepRedoable(int count) {
    if (undoneShapes_ <= count)
        return;
    // The history forgets redoable steps from the far end: the last undone shapes first.
    int forget = undoneShapes_ - count;
    for (auto it = entries_.end(); it != entries_.begin() && forget > 0;) {
        --it;
        const auto* shape = std::get_if<JournalShape>(&*it);
        if (shape && shape->undone) {
            it = entries_.erase(it);
            --undoneShapes_;
            --forget;
        }
    }
}

// ---- Writing ---------------------------------------------------------------------------------

namespace {

// True when `text` is well-formed UTF-8 without overlong forms, surrogates or values past
// U+10FFFF.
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
        if (text.size() - i <= static_cast<std::size_t>(follow))
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xc0u) != 0x80u)
                return false;
            value = value << 6 | (next & 0x3fu);
        }
        const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (value < smallest[follow] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

// A JSON string: quotes, backslashes and control characters escaped; the text must be UTF-8.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string colorText(ColorWord color) {
    char text[16];
    std::snprintf(text, sizeof text, "\"#%02x%02x%02x\"", redOf(color), greenOf(color),
                  blueOf(color));
    return text;
}

const char* boolText(bool on) {
    return on ? "true" : "false";
}

// The name a recipe in `folder` gives `file`: relative when the folder leads to the same file
// (both taken through their symbolic links), else `file` as it is.
std::string nameFrom(const std::string& folder, const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error)
        return file;
    const fs::path target = fs::weakly_canonical(file, error);
    if (error)
        return file;
    const fs::path relative = target.lexically_relative(base);
    if (relative.empty() || (base / relative).lexically_normal() != target.lexically_normal())
        return file;
    return relative.generic_string();
}

class RecipeWriter {
  public:
    RecipeWriter(const std::string& folder, const std::string& pictureFile)
        : folder_(folder), pictureFile_(pictureFile) {}

    bool failed() const { return problem_ != RecipeProblem::None; }
    RecipeText result() {
        RecipeText text;
        text.problem = problem_;
        text.detail = detail_;
        if (!failed())
            text.json = "{\"steps\": [\n" + steps_ + "\n]}\n";
        if (text.json.size() > kRecipeSizeLimit) {
            text.json.clear();
            text.problem = RecipeProblem::TooLarge;
            text.detail = std::to_string(kRecipeSizeLimit >> 20) + " MiB";
        }
        return text;
    }

    void fail(RecipeProblem problem, std::string detail) {
        if (failed())
            return;
        problem_ = problem;
        detail_ = std::move(detail);
    }

    void step(const std::string& body) {
        if (!steps_.empty())
            steps_ += ",\n";
        steps_ += "  {" + body + "}";
    }

    std::string fileName(const std::string& file) {
        const std::string name = nameFrom(folder_, file);
        if (!isUtf8(name))
            fail(RecipeProblem::NameNotText, name);
        return jsonString(name);
    }

    void start(const JournalStart& start) {
        // A picture laid on the document can keep the background it finds; the runner starts on
        // grey.
        if (start.kind != JournalStart::Kind::New && start.background != kStartingBackground)
            step("\"op\": \"new\", \"background\": " + colorText(start.background));
        switch (start.kind) {
            case JournalStart::Kind::New:
                step("\"op\": \"new\", \"background\": " + colorText(start.background));
                return;
            case JournalStart::Kind::Open:
                step("\"op\": \"open\", \"file\": " + fileName(start.file));
                return;
            case JournalStart::Kind::Picture:
                if (!isUtf8(pictureFile_))
                    fail(RecipeProblem::NameNotText, pictureFile_);
                step("\"op\": \"open\", \"file\": " + jsonString(pictureFile_));
                return;
        }
    }

    void entry(const JournalEntry& entry) {
        std::visit(Overloaded{
                       [&](const JournalTexture& t) {
                           if (t.file.empty())
                               fail(RecipeProblem::TextureWithoutFile, std::string());
                           step("\"op\": \"texture\", \"file\": " + fileName(t.file));
                       },
                       [&](const JournalColor& c) {
                           step("\"op\": \"color\", \"value\": " + colorText(c.value));
                       },
                       [&](const JournalColorize& c) {
                           step(std::string("\"op\": \"colorize\", \"on\": ") + boolText(c.on));
                       },
                       [&](const JournalShape& s) { shape(s); },
                   },
                   entry);
    }

    void shape(const JournalShape& journalShape) {
        if (journalShape.undone)
            return;
        const DrawnShape& s = journalShape.shape;
        for (const int v : {s.x1, s.y1, s.x2, s.y2}) {
            if (v < -kRecipeCoordinateLimit || v > kRecipeCoordinateLimit)
                fail(RecipeProblem::ShapeOutOfRange, std::to_string(v));
        }
        std::string body = "\"op\": \"shape\", \"from\": [" + std::to_string(s.x1) + ", " +
                           std::to_string(s.y1) + "], \"to\": [" + std::to_string(s.x2) + ", " +
                           std::to_string(s.y2) + "]";
        for (const ShapeParameterRow& row : shapeParameterTable()) {
            const int value = s.parameters[row.parameter];
            // The window cannot anchor a texture at the shape: the key is written when it does.
            if (row.parameter == ShapeParameter::Anchor && value == row.initial)
                continue;
            body.append(", \"").append(row.key).append("\": ");
            switch (row.kind) {
                case ParameterKind::Integer:
                    body += std::to_string(value);
                    break;
                case ParameterKind::Word:
                    body.append("\"")
                        .append(row.words[static_cast<std::size_t>(value)].key)
                        .append("\"");
                    break;
                case ParameterKind::Switch:
                    body += boolText(value != 0);
                    break;
                case ParameterKind::Color:
                    body += colorText(static_cast<ColorWord>(value));
                    break;
            }
        }
        step(body);
    }

  private:
    const std::string& folder_;
    const std::string& pictureFile_;
    std::string steps_;
    RecipeProblem problem_ = RecipeProblem::None;
    std::string detail_;
};

// True when reading back the picture as a PNG gives what was placed: the reader gives no alpha
// for a picture without a pixel that is not opaque, and such a picture takes its background from
// its corners rather than keeping the previous one.
bool pictureReadsBack(const JournalStart& start) {
    const JournalPicture& p = *start.picture;
    const int w = p.image.width();
    const int h = p.image.height();
    if (!p.alpha.sameSize(w, h))
        return true;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* a = p.alpha.row(y);
        for (int x = 0; x < w; ++x) {
            if (a[x] != 255)
                return true;
        }
    }
    const ColorWord corner = p.image.pixel(0, 0);
    const bool cornersAgree = p.image.pixel(w - 1, 0) == corner &&
                              p.image.pixel(0, h - 1) == corner &&
                              p.image.pixel(w - 1, h - 1) == corner;
    return !cornersAgree || corner == start.background;
}

}  // namespace

RecipeText recipeFromJournal(const RecipeJournal& journal, const std::string& recipeFolder,
                             const std::string& pictureFile) {
    RecipeText text;
    if (!journal.incomplete().empty()) {
        text.problem = RecipeProblem::Incomplete;
        text.detail = journal.incomplete();
        return text;
    }
    const JournalStart& start = journal.start();
    if (start.kind == JournalStart::Kind::Picture && !pictureReadsBack(start)) {
        text.problem = RecipeProblem::Incomplete;
        text.detail = "an opaque pasted picture marked as having alpha";
        return text;
    }
    try {
        RecipeWriter writer(recipeFolder, pictureFile);
        writer.start(start);
        for (const JournalEntry& e : journal.surfaceBeforeStart())
            writer.entry(e);
        for (const JournalEntry& e : journal.entries())
            writer.entry(e);
        return writer.result();
    } catch (const std::bad_alloc&) {
        text.problem = RecipeProblem::Incomplete;
        text.detail = "the recipe's text (not enough memory)";
        return text;
    }
}

}  // namespace quorix
