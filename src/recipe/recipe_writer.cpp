/*
 * Turns a list of steps into recipe text, one JSON object per line inside a {"steps": [...]}
 * wrapper. For each step, writeRecipe makes a fresh StepBuilder. Its build fills an
 * insertion-ordered JSON object, and fail records only the first value it cannot write.
 * writeRecipe stops at the first step whose builder failed; otherwise appendOneLine flattens the
 * object and the growing text is checked against kMaxRecipeBytes. Running out of memory is caught
 * and reported as a result rather than thrown.
 */
#include "recipe/recipe_writer.h"

#include <cstdint>
#include <new>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "base/overloaded.h"
#include "base/utf8_text.h"
#include "recipe/color_text.h"
#include "recipe/limits.h"

namespace quorix {

namespace {

// Keeps the keys in the order they were set, so that a step reads "op" first.
using Json = nlohmann::ordered_json;

// Each step line starts with two spaces and steps are joined by kStepSeparator, so two steps give
// {"steps": [\n  {...},\n  {...}\n]}\n.
constexpr std::string_view kOpening = "{\"steps\": [\n";
constexpr std::string_view kStepSeparator = ",\n";
constexpr std::string_view kClosing = "\n]}\n";

// Appends `value` on one line with ", " between members and ": " after each key. Scalars and
// keys are written by the JSON library, which escapes what JSON requires; only valid UTF-8
// reaches here.
void appendOneLine(std::string& out, const Json& value) {
    // Objects and arrays are walked by hand so that ", " and ": " appear, since the library's
    // compact dump writes them without spaces. Recursion keeps nested values such as the "states"
    // list or a four-number box on the step's single line.
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            // Wrapping the key in a Json string and dumping it adds the quotes and escaping that a
            // bare key lacks.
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

    // Helpers such as fileName, point and text return a value even on failure, so the object is
    // always filled in. The caller must check failed() before using the result.
    Json build(const Step& step) {
        Json json = Json::object();
        json["op"] = opName(step);
        std::visit(Overloaded{
                       [&](const NewStep& s) {
                           // A step with no background colour is written with the word "surface".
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
                           // A default-constructed SaveStep supplies the comparison values, so
                           // border, transparent and nine_slice at their member defaults are left
                           // out, as is an empty states list.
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
                       [&](const TextStep& s) { text(s, json); },
                       [&](const IconStep& s) {
                           json["file"] = fileName(s.file);
                           placement(s.place, json);
                           shapeKeys(s.parameters, json);
                       },
                       [&](const MaskStep& s) {
                           json["file"] = fileName(s.file);
                           json["at"] = point(s.x, s.y);
                           shapeKeys(s.parameters, json);
                       },
                   },
                   step);
        return json;
    }

  private:
    // Later calls return at once, so the reported detail is the earliest bad value in writing
    // order.
    void fail(WriteProblem problem, std::string detail) {
        if (failed())
            return;
        problem_ = problem;
        detail_ = std::move(detail);
    }

    // On failure it records NameNotText and returns an empty string, so the key is still set but
    // the step is refused.
    std::string fileName(const std::string& file) {
        if (file.empty() || file.find('\0') != std::string::npos || !isUtf8(file)) {
            fail(WriteProblem::NameNotText, file);
            return std::string();
        }
        return file;
    }

    // Both coordinates must lie within ±kMaxRecipeCoordinate. The array [x, y] is returned even
    // when a coordinate is out of range, after fail has recorded that value.
    Json point(int x, int y) {
        for (const int v : {x, y}) {
            if (v < -kMaxRecipeCoordinate || v > kMaxRecipeCoordinate)
                fail(WriteProblem::OutOfRange, std::to_string(v));
        }
        return Json::array({x, y});
    }

    // A string the reader takes as text: UTF-8 without NUL, 1..maxBytes bytes.
    std::string text(const std::string& value, std::size_t maxBytes) {
        if (value.empty() || value.size() > maxBytes || value.find('\0') != std::string::npos ||
            !isUtf8(value)) {
            fail(WriteProblem::NameNotText, value);
            return std::string();
        }
        return value;
    }

    void placement(const Placement& place, Json& json) {
        switch (place.kind) {
            case PlacementKind::Point:
                json["at"] = point(place.x1, place.y1);
                return;
            case PlacementKind::Box: {
                // An inverted box is reported before its corners are range-checked, so with x1 >
                // x2 the detail reads "in x1 y1 x2 y2" even if a corner is also out of range. The
                // box is flattened to four numbers: corners (10, 20) and (30, 40) give "in": [10,
                // 20, 30, 40].
                if (place.x1 > place.x2 || place.y1 > place.y2)
                    fail(WriteProblem::OutOfRange,
                         "in " + std::to_string(place.x1) + " " + std::to_string(place.y1) + " " +
                             std::to_string(place.x2) + " " + std::to_string(place.y2));
                Json box = point(place.x1, place.y1);
                for (const Json& corner : point(place.x2, place.y2))
                    box.push_back(corner);
                json["in"] = std::move(box);
                return;
            }
            case PlacementKind::Content:
                json["in"] = "content";
                return;
        }
    }

    void text(const TextStep& s, Json& json) {
        json["text"] = text(s.text, kMaxLabelBytes);
        // Exactly one of the two names the font; with both or neither the empty one (or the
        // family, when both are given) is refused as a name that is no text.
        if (s.fontFile.empty() || !s.font.empty()) {
            json["font"] = text(s.fontFile.empty() ? s.font : std::string(), kMaxFontNameBytes);
        } else {
            json["font_file"] = fileName(s.fontFile);
        }
        // The size is still written when it fails the 1..kMaxLabelSize check; the recorded failure
        // alone stops the step.
        if (s.size < 1 || s.size > kMaxLabelSize)
            fail(WriteProblem::OutOfRange, "size " + std::to_string(s.size));
        json["size"] = s.size;
        json["bold"] = s.bold;
        json["italic"] = s.italic;
        // The alignment's enum value indexes this list, so the values 0, 1 and 2 map to left,
        // center and right.
        constexpr const char* kAlign[] = {"left", "center", "right"};
        json["align"] = kAlign[static_cast<int>(s.align)];
        if (s.fontFallback)
            json["font_fallback"] = true;
        placement(s.place, json);
        shapeKeys(s.parameters, json);
    }

    void shape(const ShapeStep& s, Json& json) {
        json["from"] = point(s.x1, s.y1);
        json["to"] = point(s.x2, s.y2);
        shapeKeys(s.parameters, json);
    }

    void shapeKeys(const ShapeParameters& parameters, Json& json) {
        for (const ShapeParameterRow& row : shapeParameterTable()) {
            const int value = parameters[row.parameter];
            // The window cannot anchor a texture at the shape: the key is written when it does.
            if (row.parameter == ShapeParameter::Anchor && value == row.initial)
                continue;
            // Rows not marked exportedAtInitial are skipped at their initial value; the other rows
            // are written even then.
            if (!row.exportedAtInitial && value == row.initial)
                continue;
            const std::string key(row.key);
            // The range check comes before the switch, so a Word row indexes row.words and a Color
            // row casts to ColorWord only with values in minimum..maximum. An out-of-range value
            // leaves its key unwritten and records, for example, "depth 1200".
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

// Builds a failed result whose text stays empty.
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
            // A new builder for each step means problem and detail describe only step i, which is
            // the index reported.
            StepBuilder builder;
            const Json json = builder.build(steps[i]);
            if (builder.failed())
                return written(builder.problem(), builder.detail(), i);
            if (i > 0)
                text += kStepSeparator;
            text += "  ";
            appendOneLine(text, json);
            // Checking after each step, with the closing bracket counted, keeps the finished text
            // within kMaxRecipeBytes. The detail gives the limit in whole MiB, so a limit of
            // 4194304 bytes reads "4 MiB".
            if (text.size() + kClosing.size() > kMaxRecipeBytes)
                return written(WriteProblem::TooLarge,
                               std::to_string(kMaxRecipeBytes >> 20) + " MiB", i);
        }
        text += kClosing;
        WrittenRecipe result;
        result.text = std::move(text);
        return result;
    } catch (const std::bad_alloc&) {
        // The failing step is not tracked here, so step is set to steps.size().
        return written(WriteProblem::OutOfMemory, std::string(), steps.size());
    }
}

}  // namespace quorix
