#include "recipe/recipe_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/shown_text.h"
#include "base/utf8_text.h"
#include "recipe/color_text.h"
#include "recipe/save_target.h"

namespace quorix {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxShown = 40;

// A rendering made safe and short for a message: JSON leaves DEL, the C1 controls and bytes
// that are not UTF-8 as they are, so they are escaped here; then it is cut to kMaxShown bytes,
// ending in "...".
std::string cutShown(const std::string& text) {
    std::string escaped = shownText(text, std::string::npos);
    if (escaped.size() <= kMaxShown)
        return escaped;
    return shownText(text, kMaxShown - 3);
}

// JSON text of a scalar: strings escaped as JSON writes them (no control character survives),
// bytes that are not UTF-8 replaced.
std::string scalarText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A short rendering of an offending value for an error message. Values reaching here are parts
// of one step, which the reader keeps small and shallow (kMaxStepValues, kMaxDepth).
std::string shown(const Json& value) {
    return cutShown(scalarText(value));
}

std::string joined(std::span<const std::string_view> words, std::string_view separator,
                   std::string_view quote) {
    std::string text;
    for (std::string_view word : words) {
        if (!text.empty())
            text += separator;
        text += quote;
        text += word;
        text += quote;
    }
    return text;
}

// JSON integers as 64-bit values; false for anything else, floats and booleans included.
// Unsigned values beyond the signed range saturate; they fail every range check anyway.
bool integerValue(const Json& value, std::int64_t& out) {
    if (!value.is_number_integer())
        return false;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        out = u > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(u);
    } else {
        out = value.get<std::int64_t>();
    }
    return true;
}

// Reads the keys of one step object. Every read returns false after recording the first error,
// so that reads chain with &&.
class StepReader {
  public:
    StepReader(const Json& object, std::size_t index, std::string_view op)
        : object_(object),
          where_("step " + std::to_string(index) + " (" + std::string(op) + "): ") {}
    // A reader of an object that is not a step; `where` starts its messages.
    StepReader(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}

    Status failure() const { return Status::failure(where_ + error_); }

    bool has(const char* key) const { return object_.contains(key); }

    // Every key of the object must be one of `keys` ("op" included only if listed).
    template <class Names>
    bool allowOnlyExactly(const Names& keys) {
        for (const auto& [key, value] : object_.items()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                std::string allowed;
                for (std::string_view k : keys)
                    allowed += (allowed.empty() ? "" : ", ") + std::string(k);
                return fail("unknown key \"" + shownText(key) + "\" (allowed: " + allowed + ")");
            }
        }
        return true;
    }

    // Every key of the object must be "op" or one of `keys`.
    bool allowOnly(std::initializer_list<std::string_view> keys) {
        return allowOnly(std::span<const std::string_view>(keys.begin(), keys.size()));
    }
    bool allowOnly(std::span<const std::string_view> keys) {
        for (const auto& [key, value] : object_.items()) {
            if (key == "op")
                continue;
            bool known = false;
            for (std::string_view k : keys)
                known = known || key == k;
            if (!known) {
                const std::string allowed =
                    keys.empty() ? std::string("none") : joined(keys, ", ", "");
                return fail("unknown key \"" + shownText(key) + "\" (allowed: " + allowed + ")");
            }
        }
        return true;
    }

    bool integer(const char* key, int lo, int hi, int& out, bool required = false) {
        const Json* value = find(key, required);
        if (value == nullptr)
            return error_.empty();
        std::int64_t v = 0;
        if (!integerValue(*value, v))
            return fail(std::string(key) + " must be an integer, got " + shown(*value));
        if (v < lo || v > hi) {
            return fail(std::string(key) + " " + std::to_string(v) + " is out of range " +
                        std::to_string(lo) + ".." + std::to_string(hi));
        }
        out = static_cast<int>(v);
        return true;
    }

    bool boolean(const char* key, bool& out, bool required = false) {
        const Json* value = find(key, required);
        if (value == nullptr)
            return error_.empty();
        if (!value->is_boolean()) {
            return fail(std::string(key) + " must be true or false, got " + shown(*value));
        }
        out = value->get<bool>();
        return true;
    }

    // One of `words`; `out` becomes its index.
    bool choice(const char* key, std::span<const ParameterWord> words, int& out) {
        const Json* value = find(key, false);
        if (value == nullptr)
            return error_.empty();
        if (value->is_string()) {
            const auto& text = value->get_ref<const std::string&>();
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (text == words[i].key) {
                    out = static_cast<int>(i);
                    return true;
                }
            }
        }
        std::string list;
        for (const ParameterWord& word : words)
            list += (list.empty() ? "\"" : ", \"") + std::string(word.key) + "\"";
        return fail(std::string(key) + " must be one of " + list + ", got " + shown(*value));
    }

    bool fileName(const char* key, std::string& out, bool required = true) {
        const Json* value = find(key, required);
        if (value == nullptr)
            return error_.empty();
        if (!value->is_string()) {
            return fail(std::string(key) + " must be a file name, got " + shown(*value));
        }
        const auto& text = value->get_ref<const std::string&>();
        if (text.empty())
            return fail(std::string(key) + " must not be empty");
        if (text.find('\0') != std::string::npos) {
            return fail(std::string(key) + " must not contain a NUL character");
        }
        out = text;
        return true;
    }

    // A non-empty string naming something defined elsewhere in the recipe.
    bool name(const char* key, std::string& out) {
        const Json* value = find(key, true);
        if (value == nullptr)
            return false;
        if (!value->is_string() || value->get_ref<const std::string&>().empty())
            return fail(std::string(key) + " must be a non-empty name, got " + shown(*value));
        out = value->get<std::string>();
        return true;
    }

    // "#rrggbb", or with `surfaceAllowed` the word "surface" (giving nullopt).
    bool color(const char* key, std::optional<ColorWord>& out, bool required, bool surfaceAllowed) {
        const Json* value = find(key, required);
        if (value == nullptr)
            return error_.empty();
        if (value->is_string()) {
            const auto& text = value->get_ref<const std::string&>();
            if (surfaceAllowed && text == "surface") {
                out.reset();
                return true;
            }
            if (const std::optional<ColorWord> c = parseColor(text)) {
                out = c;
                return true;
            }
        }
        return fail(std::string(key) + " must be a colour \"#rrggbb\"" +
                    (surfaceAllowed ? " or \"surface\"" : "") + ", got " + shown(*value));
    }

    // An array of 1 to kMaxStates names, each once (a missing key leaves `out` empty).
    bool names(const char* key, std::vector<std::string>& out) {
        const Json* value = find(key, false);
        if (value == nullptr)
            return error_.empty();
        const bool fits = value->is_array() && !value->empty() && value->size() <= kMaxStates;
        if (fits) {
            std::vector<std::string> names;
            for (const Json& item : *value) {
                if (!item.is_string() || item.get_ref<const std::string&>().empty())
                    break;
                const std::string& name = item.get_ref<const std::string&>();
                if (std::find(names.begin(), names.end(), name) != names.end())
                    return fail(std::string(key) + " names \"" + shownText(name) + "\" twice");
                names.push_back(name);
            }
            if (names.size() == value->size()) {
                out = std::move(names);
                return true;
            }
        }
        return fail(std::string(key) + " must be an array of 1 to " + std::to_string(kMaxStates) +
                    " state names, got " + shown(*value));
    }

    // [x, y], both integers within +-kMaxRecipeCoordinate.
    bool point(const char* key, int& x, int& y) {
        const Json* value = find(key, true);
        if (value == nullptr)
            return false;
        std::int64_t v[2] = {0, 0};
        if (!value->is_array() || value->size() != 2 || !integerValue((*value)[0], v[0]) ||
            !integerValue((*value)[1], v[1])) {
            return fail(std::string(key) + " must be a point [x, y] of two integers, got " +
                        shown(*value));
        }
        for (int i = 0; i < 2; ++i) {
            if (v[i] < -kMaxRecipeCoordinate || v[i] > kMaxRecipeCoordinate) {
                return fail(std::string(key) + (i == 0 ? " x " : " y ") + std::to_string(v[i]) +
                            " is out of range " + std::to_string(-kMaxRecipeCoordinate) + ".." +
                            std::to_string(kMaxRecipeCoordinate));
            }
        }
        x = static_cast<int>(v[0]);
        y = static_cast<int>(v[1]);
        return true;
    }

    // A string of 1..maxBytes bytes of UTF-8 without a NUL character.
    bool text(const char* key, std::size_t maxBytes, std::string& out, bool required = false) {
        const Json* value = find(key, required);
        if (value == nullptr)
            return error_.empty();
        if (!value->is_string())
            return fail(std::string(key) + " must be a string, got " + shown(*value));
        const auto& text = value->get_ref<const std::string&>();
        if (text.empty())
            return fail(std::string(key) + " must not be empty");
        if (text.size() > maxBytes) {
            return fail(std::string(key) + " is " + std::to_string(text.size()) +
                        " bytes long, more than " + std::to_string(maxBytes));
        }
        if (text.find('\0') != std::string::npos)
            return fail(std::string(key) + " must not contain a NUL character");
        if (!isUtf8(text))
            return fail(std::string(key) + " must be UTF-8 text, got " + shown(*value));
        out = text;
        return true;
    }

    // Where a drawing op puts its outline: "at": [x, y], or "in": [x1, y1, x2, y2] (with
    // `boxAllowed`) or "in": "content" (with `contentAllowed`), exactly one of them.
    bool placement(Placement& out, bool boxAllowed, bool contentAllowed) {
        const bool at = has("at");
        const bool in = has("in");
        if (at && in)
            return fail("give at or in, not both");
        if (!in) {
            if (!at)
                return fail(boxAllowed ? "at or in is required" : "at is required");
            out.kind = PlacementKind::Point;
            return point("at", out.x1, out.y1);
        }
        const Json& value = *find("in", true);
        if (value.is_string() && value.get_ref<const std::string&>() == "content" &&
            contentAllowed) {
            out.kind = PlacementKind::Content;
            return true;
        }
        std::int64_t v[4] = {0, 0, 0, 0};
        bool box = value.is_array() && value.size() == 4;
        for (std::size_t i = 0; box && i < 4; ++i)
            box = integerValue(value[i], v[i]);
        if (!box) {
            return fail(std::string("in must be a box [x1, y1, x2, y2] of four integers") +
                        (contentAllowed ? " or \"content\"" : "") + ", got " + shown(value));
        }
        for (const std::int64_t c : v) {
            if (c < -kMaxRecipeCoordinate || c > kMaxRecipeCoordinate) {
                return fail("in " + std::to_string(c) + " is out of range " +
                            std::to_string(-kMaxRecipeCoordinate) + ".." +
                            std::to_string(kMaxRecipeCoordinate));
            }
        }
        if (v[0] > v[2] || v[1] > v[3]) {
            return fail("in must name its top-left corner first (x1 <= x2, y1 <= y2), got " +
                        shown(value));
        }
        out = {PlacementKind::Box, static_cast<int>(v[0]), static_cast<int>(v[1]),
               static_cast<int>(v[2]), static_cast<int>(v[3])};
        return true;
    }

  private:
    const Json* find(const char* key, bool required) {
        const auto it = object_.find(key);
        if (it == object_.end()) {
            if (required)
                fail(std::string(key) + " is required");
            return nullptr;
        }
        return &*it;
    }

    bool fail(std::string message) {
        if (error_.empty())
            error_ = std::move(message);
        return false;
    }

    const Json& object_;
    std::string where_;
    std::string error_;
};

// The keys a `defaults` step, a style and a state may set, as a shape step writes them.
const std::vector<std::string_view>& shapeKeyNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> keys;
        for (const ShapeParameterRow& row : shapeParameterTable())
            keys.push_back(row.key);
        return keys;
    }();
    return names;
}

// Reads the shape keys present in the reader's object; those left out stay unset. `skipped` is
// left unread: a state's own `color` replaces the colour steps and is not a shape's colour.
bool readShapeKeys(StepReader& r, ShapeKeys& keys,
                   std::optional<ShapeParameter> skipped = std::nullopt) {
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        const char* key = row.key.data();
        if (row.parameter == skipped || !r.has(key))
            continue;
        int value = 0;
        bool read = false;
        switch (row.kind) {
            case ParameterKind::Integer:
                read = r.integer(key, row.minimum, row.maximum, value);
                break;
            case ParameterKind::Word:
                read = r.choice(key, row.words, value);
                break;
            case ParameterKind::Switch: {
                bool on = false;
                read = r.boolean(key, on);
                value = on ? 1 : 0;
                break;
            }
            case ParameterKind::Color: {
                std::optional<ColorWord> color;
                read = r.color(key, color, true, false);
                value = color ? static_cast<int>(*color) : 0;
                break;
            }
        }
        if (!read)
            return false;
        keys.set(row.parameter, value);
    }
    return true;
}

// What the reader keeps between steps: the defaults in force and, per shape, what its settings
// are made of (styles are named by the top level, which may come after the steps).
struct ReadState {
    ShapeKeys defaults;
    std::vector<ShapeLayers> shapes;
    std::vector<std::pair<std::size_t, std::string>> styleNames;  // step index, style name
    std::vector<std::size_t> shapeSteps;                          // step index of each shape
};

// A shape's "style": the name of one of the top level's styles, checked once they are known.
bool readStyleName(StepReader& r, std::optional<std::string>& out) {
    if (!r.has("style"))
        return true;
    std::string name;
    if (!r.name("style", name))
        return false;
    out = std::move(name);
    return true;
}

// The keys of an op that draws a lit shape: its own, then "style" and the shape keys.
std::vector<std::string_view> drawingKeys(std::initializer_list<std::string_view> own) {
    std::vector<std::string_view> keys(own);
    keys.push_back("style");
    keys.insert(keys.end(), shapeKeyNames().begin(), shapeKeyNames().end());
    return keys;
}

// Reads the style and shape keys of step `index`, which draws a lit shape, and records what its
// settings are made of.
bool readLayers(StepReader& r, std::size_t index, ReadState& read) {
    ShapeLayers layers;
    layers.defaults = read.defaults;
    std::optional<std::string> style;
    if (!readStyleName(r, style) || !readShapeKeys(r, layers.own))
        return false;
    if (style)
        read.styleNames.emplace_back(read.shapes.size(), std::move(*style));
    read.shapes.push_back(std::move(layers));
    read.shapeSteps.push_back(index);
    return true;
}

constexpr ParameterWord kAlignWords[] = {{"left", ""}, {"center", ""}, {"right", ""}};

// The keys of a text op besides its style and shape keys.
bool readText(StepReader& r, TextStep& s) {
    int align = 0;
    if (!r.text("text", kMaxLabelBytes, s.text, true) ||
        !r.text("font", kMaxFontNameBytes, s.font) || !r.fileName("font_file", s.fontFile, false) ||
        !r.integer("size", 1, kMaxLabelSize, s.size) || !r.boolean("bold", s.bold) ||
        !r.boolean("italic", s.italic) || !r.choice("align", kAlignWords, align) ||
        !r.boolean("font_fallback", s.fontFallback) || !r.placement(s.place, true, true)) {
        return false;
    }
    s.align = static_cast<LabelAlign>(align);
    return true;
}

Status parseStep(const Json& json, std::size_t index, Step& step, ReadState& read) {
    // Built only for a failure: most steps pass.
    const auto where = [index] { return "step " + std::to_string(index) + ": "; };
    if (!json.is_object()) {
        return Status::failure(where() + "a step must be an object, got " + shown(json));
    }
    const auto opIt = json.find("op");
    if (opIt == json.end())
        return Status::failure(where() + "op is required");
    if (!opIt->is_string())
        return Status::failure(where() + "op must be a string, got " + shown(*opIt));
    const auto& op = opIt->get_ref<const std::string&>();
    StepReader r(json, index, op);

    if (op == "new") {
        NewStep s;
        if (!r.allowOnly({"background"}) || !r.color("background", s.background, false, true)) {
            return r.failure();
        }
        step = s;
    } else if (op == "open" || op == "texture") {
        std::string file;
        if (!r.allowOnly({"file"}) || !r.fileName("file", file))
            return r.failure();
        if (op == "open") {
            step = OpenStep{std::move(file)};
        } else {
            step = TextureStep{std::move(file)};
        }
    } else if (op == "color") {
        std::optional<ColorWord> value;
        if (!r.allowOnly({"value"}) || !r.color("value", value, true, false))
            return r.failure();
        step = ColorStep{*value};
    } else if (op == "colorize") {
        ColorizeStep s;
        if (!r.allowOnly({"on"}) || !r.boolean("on", s.on, true))
            return r.failure();
        step = s;
    } else if (op == "shape") {
        ShapeStep s;
        if (!r.allowOnly(drawingKeys({"from", "to"})) || !r.point("from", s.x1, s.y1) ||
            !r.point("to", s.x2, s.y2) || !readLayers(r, index, read)) {
            return r.failure();
        }
        step = s;
    } else if (op == "text") {
        TextStep s;
        if (!r.allowOnly(drawingKeys({"text", "font", "font_file", "size", "bold", "italic",
                                      "align", "font_fallback", "at", "in"})) ||
            !readText(r, s) || !readLayers(r, index, read)) {
            return r.failure();
        }
        if (s.font.empty() == s.fontFile.empty()) {
            return Status::failure("step " + std::to_string(index) + " (text): " +
                                   (s.font.empty() ? "font or font_file is required"
                                                   : "give font or font_file, not both"));
        }
        step = std::move(s);
    } else if (op == "icon") {
        IconStep s;
        if (!r.allowOnly(drawingKeys({"file", "at", "in"})) || !r.fileName("file", s.file) ||
            !r.placement(s.place, true, true) || !readLayers(r, index, read)) {
            return r.failure();
        }
        step = std::move(s);
    } else if (op == "mask") {
        MaskStep s;
        Placement at;
        if (!r.allowOnly(drawingKeys({"file", "at"})) || !r.fileName("file", s.file) ||
            !r.placement(at, false, false) || !readLayers(r, index, read)) {
            return r.failure();
        }
        s.x = at.x1;
        s.y = at.y1;
        step = std::move(s);
    } else if (op == "defaults") {
        ShapeKeys keys;
        if (!r.allowOnly(shapeKeyNames()) || !readShapeKeys(r, keys))
            return r.failure();
        read.defaults = keys;
        step = DefaultsStep{};
    } else if (op == "undo") {
        if (!r.allowOnly({}))
            return r.failure();
        step = UndoStep{};
    } else if (op == "redo") {
        if (!r.allowOnly({}))
            return r.failure();
        step = RedoStep{};
    } else if (op == "save") {
        SaveStep s;
        if (!r.allowOnly({"file", "border", "transparent", "nine_slice", "states"}) ||
            !r.fileName("file", s.file) || !r.boolean("border", s.border) ||
            !r.boolean("transparent", s.transparent) || !r.boolean("nine_slice", s.nineSlice) ||
            !r.names("states", s.states)) {
            return r.failure();
        }
        if (const auto problem = saveTargetProblem("file", s.file, s.transparent))
            return Status::failure("step " + std::to_string(index) + " (save): " + *problem);
        step = std::move(s);
    } else {
        return Status::failure(where() + "unknown op " + shown(*opIt) +
                               " (known: new, open, texture, color, colorize, shape, text, icon, "
                               "mask, defaults, undo, "
                               "redo, save)");
    }
    return Status::success();
}

// A style's or state's name as shown in a message.
std::string quotedName(const std::string& name) {
    std::string quoted(1, '"');
    quoted += cutShown(name);
    quoted += '"';
    return quoted;
}

// The index of the style called `name`, if there is one.
std::optional<std::size_t> findStyle(const std::vector<NamedStyle>& styles,
                                     const std::string& name) {
    for (std::size_t i = 0; i < styles.size(); ++i) {
        if (styles[i].name == name)
            return i;
    }
    return std::nullopt;
}

std::string styleList(const std::vector<NamedStyle>& styles) {
    if (styles.empty())
        return "the recipe defines no styles";
    std::string list = "defined: ";
    for (std::size_t i = 0; i < styles.size() && i < 8; ++i)
        list += (i == 0 ? "" : ", ") + cutShown(styles[i].name);
    return list + (styles.size() > 8 ? ", ..." : "");
}

std::string stateList(const std::vector<RecipeState>& states) {
    if (states.empty())
        return "the recipe has no states";
    std::string list = "defined: ";
    for (std::size_t i = 0; i < states.size(); ++i)
        list += (i == 0 ? "" : ", ") + states[i].name;
    return list;
}

// The top level's "styles": an object of named objects of shape keys (nullptr: not given; a
// null value is given, and not an object).
Status parseStyles(const Json* given, std::vector<NamedStyle>& styles) {
    if (given == nullptr)
        return Status::success();
    const Json& json = *given;
    if (!json.is_object()) {
        return Status::failure("styles must be an object of named shape settings, got " +
                               shown(json));
    }
    for (const auto& [name, value] : json.items()) {
        const std::string where = "styles: " + quotedName(name) + ": ";
        if (name.empty())
            return Status::failure("styles: a style's name must not be empty");
        if (!value.is_object()) {
            return Status::failure(where + "a style must be an object of shape keys, got " +
                                   shown(value));
        }
        StepReader r(value, where);
        NamedStyle style{name, {}};
        if (!r.allowOnlyExactly(shapeKeyNames()) || !readShapeKeys(r, style.keys))
            return r.failure();
        styles.push_back(std::move(style));
    }
    return Status::success();
}

// A state's name becomes part of file names: letters, digits, '-' and '_', not starting with
// '-', at most 32 characters.
bool validStateName(const std::string& name) {
    if (name.empty() || name.size() > 32 || name[0] == '-')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// The top level's "states": an array of 1..kMaxStates objects, each a name and its changes
// (nullptr: not given).
Status parseStates(const Json* given, const std::vector<NamedStyle>& styles, bool haveColorStep,
                   std::vector<RecipeState>& states) {
    if (given == nullptr)
        return Status::success();
    const Json& json = *given;
    if (!json.is_array() || json.empty() || json.size() > kMaxStates) {
        return Status::failure("states must be an array of 1 to " + std::to_string(kMaxStates) +
                               " states, got " + shown(json));
    }
    for (std::size_t i = 0; i < json.size(); ++i) {
        const Json& value = json[i];
        std::string where = "states[" + std::to_string(i) + "]: ";
        if (!value.is_object())
            return Status::failure(where + "a state must be an object, got " + shown(value));
        RecipeState state;
        {
            StepReader r(value, where);
            if (!r.name("name", state.name))
                return r.failure();
        }
        if (!validStateName(state.name)) {
            return Status::failure(where + "name " + quotedName(state.name) +
                                   " must be 1 to 32 letters, digits, '-' or '_', not starting "
                                   "with '-'");
        }
        for (const RecipeState& earlier : states) {
            if (earlier.name == state.name)
                return Status::failure(where + "name " + quotedName(state.name) + " is used twice");
        }
        where = "states[" + std::to_string(i) + "] (" + state.name + "): ";
        StepReader r(value, where);
        // The table's `color` stands for the state's own: the colour of the colour steps.
        std::vector<std::string_view> allowed = {"name", "styles"};
        allowed.insert(allowed.end(), shapeKeyNames().begin(), shapeKeyNames().end());
        if (!r.allowOnlyExactly(allowed) || !r.color("color", state.color, false, false) ||
            !readShapeKeys(r, state.all, ShapeParameter::OwnColor)) {
            return r.failure();
        }
        if (state.color && !haveColorStep) {
            return Status::failure(where +
                                   "color replaces the value of every color step, and "
                                   "the steps have none");
        }
        if (const auto it = value.find("styles"); it != value.end()) {
            if (!it->is_object()) {
                return Status::failure(
                    where + "styles must be an object of shape keys by style, got " + shown(*it));
            }
            for (const auto& [name, keys] : it->items()) {
                const std::string inner = where + "styles: " + quotedName(name) + ": ";
                const std::optional<std::size_t> style = findStyle(styles, name);
                if (!style) {
                    return Status::failure(inner + "no such style (" + styleList(styles) + ")");
                }
                if (!keys.is_object()) {
                    return Status::failure(inner + "must be an object of shape keys, got " +
                                           shown(keys));
                }
                StepReader sr(keys, inner);
                ShapeKeys changes;
                if (!sr.allowOnlyExactly(shapeKeyNames()) || !readShapeKeys(sr, changes))
                    return sr.failure();
                state.styles.emplace_back(*style, changes);
            }
        }
        states.push_back(std::move(state));
    }
    return Status::success();
}

// Checks the styles and states once the steps are read, names each shape's style and works out
// every shape's settings as written. `stylesJson` and `statesJson` are nullptr when not given.
Status completeRecipe(const Json* stylesJson, const Json* statesJson, ReadState& read,
                      Recipe& recipe) {
    if (Status s = parseStyles(stylesJson, recipe.styles); !s.ok())
        return s;
    // Shapes may be many and styles a few hundred: the names are looked up in a map.
    std::unordered_map<std::string, std::size_t> styleIndex;
    for (std::size_t i = 0; i < recipe.styles.size(); ++i)
        styleIndex.emplace(recipe.styles[i].name, i);
    for (const auto& [shape, name] : read.styleNames) {
        const auto found = styleIndex.find(name);
        const std::optional<std::size_t> style =
            found == styleIndex.end() ? std::nullopt : std::optional<std::size_t>(found->second);
        if (!style) {
            const std::size_t index = read.shapeSteps[shape];
            return Status::failure("step " + std::to_string(index) + " (" +
                                   std::string(opName(recipe.steps[index])) + "): style " +
                                   quotedName(name) + " is not one of the styles (" +
                                   styleList(recipe.styles) + ")");
        }
        read.shapes[shape].style = style;
    }
    const bool haveColorStep =
        std::any_of(recipe.steps.begin(), recipe.steps.end(),
                    [](const Step& s) { return std::holds_alternative<ColorStep>(s); });
    if (Status s = parseStates(statesJson, recipe.styles, haveColorStep, recipe.states); !s.ok())
        return s;
    // A save's states are names of the state set, which may follow the steps.
    for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
        const auto* save = std::get_if<SaveStep>(&recipe.steps[i]);
        if (save == nullptr)
            continue;
        for (const std::string& name : save->states) {
            const bool known = std::any_of(recipe.states.begin(), recipe.states.end(),
                                           [&](const RecipeState& s) { return s.name == name; });
            if (known)
                continue;
            return Status::failure("step " + std::to_string(i) + " (save): state " +
                                   quotedName(name) + " is not one of the states (" +
                                   stateList(recipe.states) + ")");
        }
    }
    recipe.shapes = std::move(read.shapes);
    for (std::size_t i = 0; i < read.shapeSteps.size(); ++i) {
        Step& step = recipe.steps[read.shapeSteps[i]];
        step = stepInState(recipe, read.shapeSteps[i], i, nullptr);
    }
    return Status::success();
}

// Containers nested deeper than this are refused while reading, so that no part of the reader,
// nor anything that later looks at a value, goes deeper. A recipe needs four levels.
constexpr std::size_t kMaxDepth = 64;

// A step holds a dozen values; the reader keeps at most this many of one step.
constexpr std::size_t kMaxStepValues = 1000;

// Reads a recipe as a stream of parser events in one pass, in time proportional to its size
// (n log n only for the keys of an object with more than a handful): each step is collected as a
// small JSON value and checked as soon as it closes, values that are only shown in a message
// are kept as the first bytes of their text, and values of unknown keys are passed over. Strict
// JSON: the parser refuses comments and trailing text; duplicate keys are caught here, object by
// object.
class RecipeReader {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(number_integer_t value) { return scalar(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return scalar(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return scalar(Json(value)); }
    bool string(string_t& value) { return scalar(Json(std::move(value))); }
    bool binary(binary_t&) { return scalar(Json(nullptr)); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& key) {
        Frame& frame = frames_.back();
        if (!addKey(frame, key) && duplicate_.empty())
            duplicate_ = shownText(key);
        if (frame.role == Role::TopObject && key != "steps" && key != "styles" && key != "states" &&
            (unknownTopKey_.empty() || key < unknownTopKey_)) {
            unknownTopKey_ = key;
        }
        if (frame.role == Role::Preview) {
            if (!frame.first)
                preview(",");
            if (previewText_.size() <= kMaxShown)
                preview(scalarText(Json(key)) + ":");
        }
        frame.first = false;
        frame.afterKey = true;
        pendingKey_ = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // The library's text starts with its own exception id: "[json.exception...] ".
        std::string message = e.what();
        const auto bracket = message.find("] ");
        if (message.starts_with("[json.exception.") && bracket != std::string::npos)
            message.erase(0, bracket + 2);
        syntaxError_ = "not valid JSON: " + shownText(message, 160);
        return false;
    }

    // The outcome once the parser is done.
    Status finish(Recipe& recipe) {
        if (!syntaxError_.empty())
            return Status::failure(syntaxError_);
        if (!duplicate_.empty()) {
            return Status::failure("not valid JSON: the key \"" + duplicate_ +
                                   "\" appears twice in one object");
        }
        if (!topIsObject_) {
            return Status::failure("the recipe must be an object {\"steps\": [...]}, got " +
                                   topPreview_);
        }
        if (!unknownTopKey_.empty()) {
            return Status::failure("unknown key \"" + shownText(unknownTopKey_) +
                                   "\" at the top level (allowed: steps, styles, states)");
        }
        if (!haveSteps_)
            return Status::failure("steps is required at the top level");
        if (!stepsPreview_.empty())
            return Status::failure("steps must be an array of steps, got " + stepsPreview_);
        if (!stepError_.ok())
            return stepError_;
        if (!extraError_.empty())
            return Status::failure(extraError_);
        Recipe read;
        read.steps = std::move(steps_);
        if (Status s = completeRecipe(haveStyles_ ? &stylesJson_ : nullptr,
                                      haveStates_ ? &statesJson_ : nullptr, read_, read);
            !s.ok())
            return s;
        recipe = std::move(read);
        return Status::success();
    }

  private:
    enum class Role {
        TopObject,   // the recipe's object
        StepsArray,  // the value of "steps"
        Step,        // a step or a value inside one, collected as JSON
        Preview,     // a value shown in a message: only its first bytes are kept
        Skip,        // a value nothing looks at
    };
    enum class Shown { Top, Steps, Step };

    struct Frame {
        Frame(Role r, bool o, std::size_t keys) : role(r), object(o), firstKey(keys) {}

        Role role;
        bool object;
        bool first = true;      // no member yet
        bool afterKey = false;  // a key was read, its value not yet
        std::size_t firstKey;   // where this object's keys start in keyStack_
        std::unique_ptr<std::vector<std::string>> manyKeys;
    };
    static constexpr std::size_t kFewKeys = 16;

    // False when the innermost object already has `key`. Its first few keys sit on a stack
    // shared by all open objects (an object's keys are only added while it is innermost) and
    // are compared directly. Beyond that its keys are collected and checked for a repeat when
    // the object closes, by sorting them, so that any number is checked in n log n time.
    bool addKey(Frame& frame, const std::string& key) {
        if (!frame.manyKeys) {
            for (std::size_t i = frame.firstKey; i < keyStack_.size(); ++i) {
                if (keyStack_[i] == key)
                    return false;
            }
            if (keyStack_.size() - frame.firstKey < kFewKeys) {
                keyStack_.push_back(key);
                return true;
            }
            frame.manyKeys = std::make_unique<std::vector<std::string>>(
                keyStack_.begin() + static_cast<std::ptrdiff_t>(frame.firstKey), keyStack_.end());
            keyStack_.resize(frame.firstKey);
        }
        frame.manyKeys->push_back(key);
        return true;
    }

    // The repeat among an object's many keys, when it closes.
    void checkManyKeys(Frame& frame) {
        if (!frame.manyKeys || !duplicate_.empty())
            return;
        std::vector<std::string>& keys = *frame.manyKeys;
        std::sort(keys.begin(), keys.end());
        const auto repeat = std::adjacent_find(keys.begin(), keys.end());
        if (repeat != keys.end())
            duplicate_ = shownText(*repeat);
    }

    // Decides what a value starting now is, and starts what it starts.
    Role begin(bool container, bool object) {
        if (frames_.empty()) {
            topIsObject_ = container && object;
            return topIsObject_ ? Role::TopObject : startPreview(Shown::Top);
        }
        Frame& parent = frames_.back();
        Role role = Role::Skip;
        switch (parent.role) {
            case Role::TopObject:
                if (pendingKey_ == "steps") {
                    haveSteps_ = true;
                    role = container && !object ? Role::StepsArray : startPreview(Shown::Steps);
                } else if (pendingKey_ == "styles" || pendingKey_ == "states") {
                    // Collected whole, as a step is, and checked once the steps are known.
                    collecting_ = pendingKey_ == "styles" ? Collecting::Styles : Collecting::States;
                    (collecting_ == Collecting::Styles ? haveStyles_ : haveStates_) = true;
                    stepValues_ = 0;
                    stepOversized_ = false;
                    role = countStepValue() ? Role::Step : Role::Skip;
                }
                break;
            case Role::StepsArray:
                stepIndex_ = stepCount_++;
                if (!stepError_.ok()) {
                    role = Role::Skip;  // only the first failing step is reported
                } else if (container && object) {
                    collecting_ = Collecting::Step;
                    stepValues_ = 0;
                    stepOversized_ = false;
                    role = countStepValue() ? Role::Step : Role::Skip;
                } else {
                    role = startPreview(Shown::Step);
                }
                break;
            case Role::Step:
                role = countStepValue() ? Role::Step : Role::Skip;
                break;
            case Role::Preview:
                if (!parent.first && !parent.afterKey)
                    preview(",");
                role = Role::Preview;
                break;
            case Role::Skip:
                break;
        }
        parent.first = false;
        parent.afterKey = false;
        return role;
    }

    Role startPreview(Shown where) {
        previewDepth_ = frames_.size();
        previewFor_ = where;
        previewText_.clear();
        return Role::Preview;
    }

    void preview(const std::string& text) {
        if (previewText_.size() <= kMaxShown)
            previewText_ += text.substr(0, kMaxShown + 1 - previewText_.size());
    }

    void finishPreview() {
        const std::string text = cutShown(previewText_);
        switch (previewFor_) {
            case Shown::Top:
                topPreview_ = text;
                break;
            case Shown::Steps:
                stepsPreview_ = text;
                break;
            case Shown::Step:
                stepError_ = Status::failure("step " + std::to_string(stepIndex_) +
                                             ": a step must be an object, got " + text);
                break;
        }
    }

    // Counts a value of the current step (or of the styles or states); false once it holds too
    // many.
    bool countStepValue() {
        const std::size_t limit =
            collecting_ == Collecting::Step ? kMaxStepValues : kMaxStepValues * kMaxStates;
        if (++stepValues_ > limit)
            stepOversized_ = true;
        return !stepOversized_;
    }

    // Places a new value of a step in its parent and returns it.
    Json* placeInStep(Json value) {
        if (domStack_.empty()) {
            stepJson_ = std::move(value);
            return &stepJson_;
        }
        Json& parent = *domStack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[pendingKey_];
        slot = std::move(value);
        return &slot;
    }

    void endStep() {
        if (collecting_ != Collecting::Step) {
            const char* key = collecting_ == Collecting::Styles ? "styles" : "states";
            if (stepOversized_) {
                extraError_ = std::string(key) + " holds more than " +
                              std::to_string(kMaxStepValues * kMaxStates) + " values";
            }
            (collecting_ == Collecting::Styles ? stylesJson_ : statesJson_) = std::move(stepJson_);
            stepJson_ = Json();
            collecting_ = Collecting::Step;
            return;
        }
        if (stepOversized_) {
            stepError_ = Status::failure("step " + std::to_string(stepIndex_) +
                                         ": a step has a dozen values, this one more than " +
                                         std::to_string(kMaxStepValues));
        } else {
            Step step;
            if (Status s = parseStep(stepJson_, stepIndex_, step, read_); s.ok()) {
                steps_.push_back(std::move(step));
            } else {
                stepError_ = std::move(s);
            }
        }
        stepJson_ = Json();
    }

    bool scalar(Json value) {
        const Role role = begin(false, false);
        if (role == Role::Preview) {
            if (previewText_.size() <= kMaxShown)
                preview(scalarText(value));
            if (frames_.size() == previewDepth_)
                finishPreview();
        } else if (role == Role::Step) {
            placeInStep(std::move(value));
            if (domStack_.empty())
                endStep();  // a scalar given for "styles" or "states"
        }
        return true;
    }

    bool open(bool object) {
        if (frames_.size() >= kMaxDepth) {
            syntaxError_ = "the recipe nests arrays and objects more than " +
                           std::to_string(kMaxDepth) + " levels deep";
            return false;
        }
        const Role role = begin(true, object);
        if (role == Role::Preview) {
            preview(object ? "{" : "[");
        } else if (role == Role::Step) {
            domStack_.push_back(placeInStep(object ? Json::object() : Json::array()));
        }
        frames_.emplace_back(role, object, keyStack_.size());
        return true;
    }

    bool close() {
        const Role role = frames_.back().role;
        const bool object = frames_.back().object;
        keyStack_.resize(std::min(keyStack_.size(), frames_.back().firstKey));
        checkManyKeys(frames_.back());
        frames_.pop_back();
        if (role == Role::Preview) {
            preview(object ? "}" : "]");
            if (frames_.size() == previewDepth_)
                finishPreview();
        } else if (role == Role::Step) {
            domStack_.pop_back();
            if (domStack_.empty())
                endStep();
        }
        return true;
    }

    std::vector<Frame> frames_;
    std::vector<std::string> keyStack_;
    std::string pendingKey_;

    std::string syntaxError_;
    std::string duplicate_;
    bool topIsObject_ = false;
    std::string topPreview_;
    std::string unknownTopKey_;
    bool haveSteps_ = false;
    std::string stepsPreview_;
    Status stepError_ = Status::success();

    std::size_t previewDepth_ = 0;
    Shown previewFor_ = Shown::Top;
    std::string previewText_;

    std::vector<Step> steps_;
    std::size_t stepCount_ = 0;
    std::size_t stepIndex_ = 0;
    std::size_t stepValues_ = 0;
    bool stepOversized_ = false;
    Json stepJson_;
    std::vector<Json*> domStack_;

    enum class Collecting { Step, Styles, States };
    Collecting collecting_ = Collecting::Step;
    std::string extraError_;
    // Given or not: a null value is given, and refused as any other value that is no object or
    // array.
    bool haveStyles_ = false;
    bool haveStates_ = false;
    Json stylesJson_;
    Json statesJson_;
    ReadState read_;
};
}  // namespace

Status parseRecipe(std::string_view text, Recipe& recipe) {
    try {
        RecipeReader reader;
        Json::sax_parse(text.begin(), text.end(), &reader);
        Recipe checked;
        if (Status s = reader.finish(checked); !s.ok())
            return s;
        recipe = std::move(checked);
        return Status::success();
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory to read the recipe");
    } catch (const Json::exception& e) {
        return Status::failure("not valid JSON: " + shownText(e.what(), 160));
    }
}

}  // namespace quorix
