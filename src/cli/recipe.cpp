/*
 * Parses a recipe's JSON text into checked steps. parseJson reads strict JSON, with a parser
 * callback that keeps one key set per open object to catch duplicate keys. parseRecipe then checks
 * the top-level object and its steps array, and parseStep turns each element into one Step
 * alternative through a StepReader. The reader keeps only the first error and puts the step's
 * index and op before it, so the reads of one step chain with && and stop at the first failure.
 * The recipe is built in a local and moved into the caller's only after every step has parsed.
 */
#include "cli/recipe.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

namespace quorix::cli {

namespace {

using Json = nlohmann::json;

// Combines several lambdas into one visitor whose call operator overloads all of theirs, so
// std::visit can pick the lambda that matches the alternative held.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Deduction guide so that Overloaded{lambda, ...} takes its base classes from the lambdas given,
// with no template arguments written.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// A short rendering of an offending value for an error message.
std::string shown(const Json& value) {
    // dump() gives the compact JSON form, so a string keeps its quotes in the message and an
    // object or array shows its brackets.
    std::string text = value.dump();
    constexpr std::size_t kMaxShown = 40;
    // Texts over 40 characters keep their first 37 and gain "...", 40 in all; a 100-character dump
    // shows as 37 characters and the dots.
    if (text.size() > kMaxShown)
        text = text.substr(0, kMaxShown - 3) + "...";
    return text;
}

// Joins `words` with `separator`, wrapping each in `quote`: {"a", "b"} with ", " and "\"" gives
// "a" and "b" quoted with a comma between; an empty list gives an empty string.
std::string joined(std::initializer_list<std::string_view> words, std::string_view separator,
                   std::string_view quote) {
    std::string text;
    for (std::string_view word : words) {
        // The separator goes only between words, never before the first.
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
    // is_number_integer holds for signed and unsigned JSON integers alike, so 1.0 and true are
    // refused here.
    if (!value.is_number_integer())
        return false;
    // Values the library holds as unsigned are read as uint64 so that 2^63 and above do not wrap
    // to negatives; 18446744073709551615 becomes INT64_MAX.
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
    // The reader holds a reference to `object`, which must outlive it. The prefix names the step
    // by index and op, as in "step 3 (shape): ", and goes before whatever error the reads record.
    StepReader(const Json& object, std::size_t index, std::string_view op)
        : object_(object),
          prefix_("step " + std::to_string(index) + " (" + std::string(op) + "): ") {}

    // The recorded error with the step's prefix; it has meaning once a read has returned false.
    Status failure() const { return Status::failure(prefix_ + error_); }

    // Every key of the object must be "op" or one of `keys`.
    bool allowOnly(std::initializer_list<std::string_view> keys) {
        // Every key is checked, so the first unknown key in the object's iteration order is the
        // one reported, even when several are unknown.
        for (const auto& [key, value] : object_.items()) {
            if (key == "op")
                continue;
            bool known = false;
            for (std::string_view k : keys)
                known = known || key == k;
            if (!known) {
                // An op that takes no keys, such as undo or redo, reports "allowed: none".
                const std::string allowed =
                    keys.size() == 0 ? std::string("none") : joined(keys, ", ", "");
                return fail("unknown key \"" + key + "\" (allowed: " + allowed + ")");
            }
        }
        return true;
    }

    // Reads an integer within lo..hi into `out`. An optional key that is left out leaves `out` at
    // its default and returns true, unless an error is already recorded, so a chain still stops at
    // an earlier failure.
    bool integer(const char* key, int lo, int hi, int& out, bool required = false) {
        const Json* value = find(key, required);
        if (value == nullptr)
            return error_.empty();
        std::int64_t v = 0;
        if (!integerValue(*value, v))
            return fail(std::string(key) + " must be an integer, got " + shown(*value));
        // The range is checked on the 64-bit value before narrowing, so 4294967296 is reported as
        // out of range instead of wrapping to 0 in the int.
        if (v < lo || v > hi) {
            return fail(std::string(key) + " " + std::to_string(v) + " is out of range " +
                        std::to_string(lo) + ".." + std::to_string(hi));
        }
        // The narrowing is exact because lo..hi lie within int.
        out = static_cast<int>(v);
        return true;
    }

    // Only JSON true and false pass; 0 and 1 are refused. A key that is left out leaves `out`
    // unchanged.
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
    bool choice(const char* key, std::initializer_list<std::string_view> words, int& out) {
        // Always optional: a key that is left out keeps the caller's default index, such as area 1
        // for "inner".
        const Json* value = find(key, false);
        if (value == nullptr)
            return error_.empty();
        // A non-string, and a string that matches none of the words, both fall through to the same
        // error, which lists the words in quotes.
        if (value->is_string()) {
            const auto& text = value->get_ref<const std::string&>();
            int i = 0;
            for (std::string_view word : words) {
                if (text == word) {
                    out = i;
                    return true;
                }
                ++i;
            }
        }
        return fail(std::string(key) + " must be one of " + joined(words, ", ", "\"") + ", got " +
                    shown(*value));
    }

    bool fileName(const char* key, std::string& out) {
        // Always required: a key that is left out records "is required" through find and returns
        // false.
        const Json* value = find(key, true);
        if (value == nullptr)
            return false;
        if (!value->is_string()) {
            return fail(std::string(key) + " must be a file name, got " + shown(*value));
        }
        const auto& text = value->get_ref<const std::string&>();
        // Only an empty name and an embedded NUL are refused; other characters are not checked
        // here.
        if (text.empty())
            return fail(std::string(key) + " must not be empty");
        // A NUL would end the name early wherever it is passed on as a C string.
        if (text.find('\0') != std::string::npos) {
            return fail(std::string(key) + " must not contain a NUL character");
        }
        out = text;
        return true;
    }

    // "#rrggbb", or with `surfaceAllowed` the word "surface" (giving nullopt).
    bool color(const char* key, std::optional<ColorWord>& out, bool required, bool surfaceAllowed) {
        // An optional key that is left out keeps `out` as it was, so NewStep keeps its default
        // background.
        const Json* value = find(key, required);
        if (value == nullptr)
            return error_.empty();
        if (value->is_string()) {
            const auto& text = value->get_ref<const std::string&>();
            // The word "surface" is matched only where it is allowed; anywhere else it fails as
            // any other non-colour text does.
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

    // [x, y], both integers within +-kMaxRecipeCoordinate.
    bool point(const char* key, int& x, int& y) {
        // Both elements are read as 64-bit values before the range check, so [5000000000, 0] fails
        // as out of range instead of wrapping.
        const Json* value = find(key, true);
        if (value == nullptr)
            return false;
        std::int64_t v[2] = {0, 0};
        // A non-array, an array with other than two elements and a non-integer element all give
        // the same message.
        if (!value->is_array() || value->size() != 2 || !integerValue((*value)[0], v[0]) ||
            !integerValue((*value)[1], v[1])) {
            return fail(std::string(key) + " must be a point [x, y] of two integers, got " +
                        shown(*value));
        }
        // x is checked before y, so a point with both out of range reports x.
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

  private:
    // Returns a pointer into the object, valid while the object lives. For a required key that is
    // left out it records "is required" and still returns nullptr; callers tell the two cases
    // apart through error_.
    const Json* find(const char* key, bool required) {
        const auto it = object_.find(key);
        if (it == object_.end()) {
            if (required)
                fail(std::string(key) + " is required");
            return nullptr;
        }
        return &*it;
    }

    // Keeps only the first message, so a later failure in the same chain cannot replace it. It
    // always returns false, so a read can return its result directly.
    bool fail(std::string message) {
        if (error_.empty())
            error_ = std::move(message);
        return false;
    }

    // A reference to the step's JSON: the reader must not outlive it.
    const Json& object_;
    std::string prefix_;
    std::string error_;
};

// The step's type and op are checked before any key, because the StepReader's prefix needs the
// op's text; these early errors use the shorter "step N: " prefix.
Status parseStep(const Json& json, std::size_t index, Step& step) {
    const std::string where = "step " + std::to_string(index) + ": ";
    if (!json.is_object()) {
        return Status::failure(where + "a step must be an object, got " + shown(json));
    }
    const auto opIt = json.find("op");
    if (opIt == json.end())
        return Status::failure(where + "op is required");
    if (!opIt->is_string())
        return Status::failure(where + "op must be a string, got " + shown(*opIt));
    // A reference into `json`, which outlives both the reader and this function's use of it.
    const auto& op = opIt->get_ref<const std::string&>();
    StepReader r(json, index, op);

    // background is optional; when it is left out the NewStep default stays, and "surface" gives
    // nullopt.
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
        // value is required, so reaching this line means the read succeeded and set the optional;
        // the dereference always finds a colour.
        step = ColorStep{*value};
    } else if (op == "colorize") {
        ColorizeStep s;
        if (!r.allowOnly({"on"}) || !r.boolean("on", s.on, true))
            return r.failure();
        step = s;
    } else if (op == "shape") {
        // Every key that is left out keeps the value already in `s`. area, relief and profile are
        // read as indices into their word lists and turned into flags only after the whole chain
        // has passed.
        ShapeStep s;
        ControlPositions& c = s.controls;
        // Default indices: area 1 is "inner", relief 0 is "raised" and profile 0 is "arched".
        int area = 1;     // frame, inner, outer, both
        int relief = 0;   // raised, sunken
        int profile = 0;  // arched, bevel
        if (!r.allowOnly({"from", "to", "depth", "radius", "area", "relief", "profile", "contrast",
                          "gloss", "opacity", "antialias"}) ||
            !r.point("from", s.x1, s.y1) || !r.point("to", s.x2, s.y2) ||
            !r.integer("depth", 0, 999, c.depth) || !r.integer("radius", 0, 999, c.cornerRadius) ||
            !r.choice("area", {"frame", "inner", "outer", "both"}, area) ||
            !r.choice("relief", {"raised", "sunken"}, relief) ||
            !r.choice("profile", {"arched", "bevel"}, profile) ||
            !r.integer("contrast", 0, 90, c.contrast) || !r.integer("gloss", 0, 255, c.gloss) ||
            !r.integer("opacity", 0, 100, c.opacity) || !r.boolean("antialias", c.antiAlias)) {
            return r.failure();
        }
        // area becomes two flags: "frame" (0) sets neither, "inner" (1) sets innerArea only,
        // "outer" (2) sets outerArea only, and "both" (3) sets both.
        s.innerArea = area == 1 || area == 3;
        s.outerArea = area == 2 || area == 3;
        s.raised = relief == 0;
        s.arched = profile == 0;
        step = s;
    } else if (op == "undo") {
        // allowOnly with an empty list refuses every key except op.
        if (!r.allowOnly({}))
            return r.failure();
        step = UndoStep{};
    } else if (op == "redo") {
        if (!r.allowOnly({}))
            return r.failure();
        step = RedoStep{};
    } else if (op == "save") {
        SaveStep s;
        // file is required; border is optional and keeps the SaveStep default when left out.
        if (!r.allowOnly({"file", "border"}) || !r.fileName("file", s.file) ||
            !r.boolean("border", s.border)) {
            return r.failure();
        }
        step = std::move(s);
    } else {
        // The op is shown as JSON, with its quotes, and cut to 40 characters by shown().
        return Status::failure(
            where + "unknown op " + shown(*opIt) +
            " (known: new, open, texture, color, colorize, shape, undo, redo, save)");
    }
    return Status::success();
}

// Strict JSON: the library already refuses comments and trailing text; duplicate keys it would
// silently merge, so they are caught while parsing.
Status parseJson(std::string_view text, Json& out) {
    // One key set per object being parsed, innermost last. The callback sees keys in the order the
    // text gives them.
    std::vector<std::set<std::string>> openObjects;
    std::string duplicate;
    // The callback returns true for every event, so it only watches the parse and keeps every
    // value.
    const Json::parser_callback_t watchKeys = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                openObjects.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                if (!openObjects.empty())
                    openObjects.pop_back();
                break;
            case Json::parse_event_t::key:
                // insert fails for a key the innermost open object has already seen. Only the
                // first duplicate is kept for the message. Keys of sibling or nested objects never
                // clash, since each object has its own set.
                if (!openObjects.empty() &&
                    !openObjects.back().insert(parsed.get<std::string>()).second &&
                    duplicate.empty()) {
                    duplicate = parsed.get<std::string>();
                }
                break;
            default:
                break;
        }
        return true;
    };
    Json json;
    try {
        // allow_exceptions makes any syntax error throw; with ignore_comments false a comment is
        // itself a syntax error.
        json = Json::parse(text.begin(), text.end(), watchKeys, /*allow_exceptions=*/true,
                           /*ignore_comments=*/false);
    } catch (const Json::exception& e) {
        // Syntax errors, and numbers too large for any type (an out-of-range error), both mean
        // the text is not JSON we can read. The library's text starts with its own exception
        // id: "[json.exception...] ".
        std::string message = e.what();
        // The library's id is stripped up to and including the first "] ", so
        // "[json.exception.parse_error.101] parse error ..." becomes "parse error ...".
        const auto bracket = message.find("] ");
        if (message.starts_with("[json.exception.") && bracket != std::string::npos) {
            message.erase(0, bracket + 2);
        }
        return Status::failure("not valid JSON: " + message);
    }
    // Duplicates are reported only after a successful parse, so a text that is both malformed and
    // repeats a key reports the syntax error.
    if (!duplicate.empty()) {
        return Status::failure("not valid JSON: the key \"" + duplicate +
                               "\" appears twice in one object");
    }
    out = std::move(json);
    return Status::success();
}

}  // namespace

std::string_view opName(const Step& step) {
    // Gives for each alternative the word parseStep reads for its op.
    return std::visit(Overloaded{
                          [](const NewStep&) { return "new"; },
                          [](const OpenStep&) { return "open"; },
                          [](const TextureStep&) { return "texture"; },
                          [](const ColorStep&) { return "color"; },
                          [](const ColorizeStep&) { return "colorize"; },
                          [](const ShapeStep&) { return "shape"; },
                          [](const UndoStep&) { return "undo"; },
                          [](const RedoStep&) { return "redo"; },
                          [](const SaveStep&) { return "save"; },
                      },
                      step);
}

// Only exactly seven characters pass: '#' then six hex digits. "#fff" and "ff00ff" give nullopt.
std::optional<ColorWord> parseColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    int channel[3] = {0, 0, 0};
    for (std::size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // (i - 1) / 2 sends digits 1 and 2 to red, 3 and 4 to green, 5 and 6 to blue. For
        // "#ff8000", red is 15 * 16 + 15 = 255, green is 8 * 16 + 0 = 128 and blue is 0.
        int& value = channel[(i - 1) / 2];
        value = value * 16 + digit;
    }
    return makeColor(channel[0], channel[1], channel[2]);
}

Status parseRecipe(std::string_view text, Recipe& recipe) {
    Json json;
    if (const Status parsed = parseJson(text, json); !parsed.ok())
        return parsed;
    if (!json.is_object()) {
        return Status::failure("the recipe must be an object {\"steps\": [...]}, got " +
                               shown(json));
    }
    // Every top-level key other than steps is refused, before steps itself is looked for.
    for (const auto& [key, value] : json.items()) {
        if (key != "steps") {
            return Status::failure("unknown key \"" + key + "\" at the top level (allowed: steps)");
        }
    }
    const auto steps = json.find("steps");
    if (steps == json.end())
        return Status::failure("steps is required at the top level");
    if (!steps->is_array()) {
        return Status::failure("steps must be an array of steps, got " + shown(*steps));
    }

    // Built in a local so that a failing step leaves `recipe` as it was.
    Recipe checked;
    checked.steps.reserve(steps->size());
    for (std::size_t i = 0; i < steps->size(); ++i) {
        Step step;
        // The first failing step ends parsing. Its index counts from 0, as in the message's
        // prefix.
        if (const Status s = parseStep((*steps)[i], i, step); !s.ok())
            return s;
        checked.steps.push_back(std::move(step));
    }
    recipe = std::move(checked);
    return Status::success();
}

}  // namespace quorix::cli
