#include "recipe/recipe_writer.h"

#include <cstdint>
#include <new>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "base/overloaded.h"
#include "recipe/color_text.h"
#include "recipe/limits.h"

namespace quorix {

namespace {

// Keeps the keys in the order they were set, so that a step reads "op" first.
using Json = nlohmann::ordered_json;

constexpr std::string_view kOpening = "{\"steps\": [\n";
constexpr std::string_view kStepSeparator = ",\n";
constexpr std::string_view kClosing = "\n]}\n";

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

// Appends `value` on one line with ", " between members and ": " after each key. Scalars and
// keys are written by the JSON library, which escapes what JSON requires; only valid UTF-8
// reaches here.
void appendOneLine(std::string& out, const Json& value) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            out += Json(key).dump();
            out += ": ";
            appendOneLine(out, member);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendOneLine(out, value[i]);
        }
        out += ']';
    } else {
        out += value.dump();
    }
}

// Builds the JSON value of one step; records the first thing it cannot write.
class StepBuilder {
  public:
    bool failed() const { return problem_ != WriteProblem::None; }
    WriteProblem problem() const { return problem_; }
    const std::string& detail() const { return detail_; }

    Json build(const Step& step) {
        Json json = Json::object();
        json["op"] = opName(step);
        std::visit(Overloaded{
                       [&](const NewStep& s) {
                           json["background"] =
                               s.background ? colorText(*s.background) : std::string("surface");
                       },
                       [&](const OpenStep& s) { json["file"] = fileName(s.file); },
                       [&](const TextureStep& s) { json["file"] = fileName(s.file); },
                       [&](const ColorStep& s) { json["value"] = colorText(s.value); },
                       [&](const ColorizeStep& s) { json["on"] = s.on; },
                       [&](const ShapeStep& s) { shape(s, json); },
                       [&](const SaveStep& s) {
                           json["file"] = fileName(s.file);
                           const SaveStep defaults;
                           if (s.border != defaults.border)
                               json["border"] = s.border;
                           if (s.transparent != defaults.transparent)
                               json["transparent"] = s.transparent;
                           if (s.nineSlice != defaults.nineSlice)
                               json["nine_slice"] = s.nineSlice;
                           if (!s.states.empty())
                               json["states"] = s.states;
                       },
                       [](const UndoStep&) {},
                       [](const RedoStep&) {},
                       [](const DefaultsStep&) {},
                   },
                   step);
        return json;
    }

  private:
    void fail(WriteProblem problem, std::string detail) {
        if (failed())
            return;
        problem_ = problem;
        detail_ = std::move(detail);
    }

    std::string fileName(const std::string& file) {
        if (file.empty() || file.find('\0') != std::string::npos || !isUtf8(file)) {
            fail(WriteProblem::NameNotText, file);
            return std::string();
        }
        return file;
    }

    Json point(int x, int y) {
        for (const int v : {x, y}) {
            if (v < -kMaxRecipeCoordinate || v > kMaxRecipeCoordinate)
                fail(WriteProblem::OutOfRange, std::to_string(v));
        }
        return Json::array({x, y});
    }

    void shape(const ShapeStep& s, Json& json) {
        json["from"] = point(s.x1, s.y1);
        json["to"] = point(s.x2, s.y2);
        for (const ShapeParameterRow& row : shapeParameterTable()) {
            const int value = s.parameters[row.parameter];
            // The window cannot anchor a texture at the shape: the key is written when it does.
            if (row.parameter == ShapeParameter::Anchor && value == row.initial)
                continue;
            if (!row.exportedAtInitial && value == row.initial)
                continue;
            const std::string key(row.key);
            if (value < row.minimum || value > row.maximum) {
                fail(WriteProblem::OutOfRange, key + " " + std::to_string(value));
                continue;
            }
            switch (row.kind) {
                case ParameterKind::Integer:
                    json[key] = value;
                    break;
                case ParameterKind::Word:
                    json[key] = row.words[static_cast<std::size_t>(value)].key;
                    break;
                case ParameterKind::Switch:
                    json[key] = value != 0;
                    break;
                case ParameterKind::Color:
                    json[key] = colorText(static_cast<ColorWord>(value));
                    break;
            }
        }
    }

    WriteProblem problem_ = WriteProblem::None;
    std::string detail_;
};

WrittenRecipe written(WriteProblem problem, std::string detail, std::size_t step) {
    WrittenRecipe result;
    result.problem = problem;
    result.detail = std::move(detail);
    result.step = step;
    return result;
}

}  // namespace

WrittenRecipe writeRecipe(std::span<const Step> steps) {
    try {
        std::string text(kOpening);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            StepBuilder builder;
            const Json json = builder.build(steps[i]);
            if (builder.failed())
                return written(builder.problem(), builder.detail(), i);
            if (i > 0)
                text += kStepSeparator;
            text += "  ";
            appendOneLine(text, json);
            if (text.size() + kClosing.size() > kMaxRecipeBytes)
                return written(WriteProblem::TooLarge,
                               std::to_string(kMaxRecipeBytes >> 20) + " MiB", i);
        }
        text += kClosing;
        WrittenRecipe result;
        result.text = std::move(text);
        return result;
    } catch (const std::bad_alloc&) {
        return written(WriteProblem::OutOfMemory, std::string(), steps.size());
    }
}

}  // namespace quorix
