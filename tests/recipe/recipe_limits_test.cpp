// Recipes built to make the reader work hard: deep nesting, huge sizes of every shape, hostile
// text in names. Each must end in the right outcome without crashing or holding on to the
// offending value.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "recipe/limits.h"
#include "recipe/recipe_reader.h"

namespace quorix {
namespace {

// Returns `piece` written `times` times in a row. The full size is reserved first, so inputs of
// several MiB are built without repeated regrowth; times 0 gives an empty string.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// `depth` arrays nested inside each other.
std::string deepArrays(std::size_t depth) {
    // For depth 3 this gives "[[[]]]". Every open bracket comes before any close bracket, so the
    // nesting reaches the full depth at the centre of the text.
    return repeated("[", depth) + repeated("]", depth);
}

// True if any byte is an ASCII control (below 0x20) or 0x7f. Bytes of 0x80 and above pass, so the
// two-byte UTF-8 form of a C1 control such as \xc2\x9b is not caught here; the exact expected
// messages check how those are shown.
bool hasControlCharacter(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

// One deep-nesting case: a label for SCOPED_TRACE and the full recipe text.
struct DeepRow {
    const char* name;
    std::string recipe;
};

// Each row puts 100,000 levels of nesting in a different place: at the top, as the steps, as a
// step, after a good step, inside a step's key, and inside a key the reader does not know. Objects
// are tried as well as arrays.
TEST(RecipeLimits, DeepNestingAnywhereIsAFormatError) {
    const std::string deep = deepArrays(100'000);
    // Each level is {"a": so the innermost value 0 sits 100,000 objects deep, and the closing
    // braces match the opening ones one for one.
    const std::string deepObjects = repeated("{\"a\":", 100'000) + "0" + repeated("}", 100'000);
    const std::vector<DeepRow> rows = {
        {"at the top", deep},
        {"as the steps", "{\"steps\": " + deep + "}"},
        {"as a step", "{\"steps\": [" + deep + "]}"},
        {"as a step after a good one", "{\"steps\": [{\"op\": \"undo\"}, " + deep + "]}"},
        {"as a value of a key", "{\"steps\": [{\"op\": \"shape\", \"from\": " + deep + "}]}"},
        {"as a value of an unknown key", "{\"other\": " + deep + ", \"steps\": []}"},
        {"objects as a step", "{\"steps\": [" + deepObjects + "]}"},
        {"objects at the top", deepObjects},
    };
    for (const DeepRow& row : rows) {
        SCOPED_TRACE(row.name);
        Recipe recipe;
        // A known good parse first gives the recipe exactly one step, so the refused parse below
        // can be seen to keep that step.
        ASSERT_TRUE(parseRecipe(R"({"steps": [{"op": "undo"}]})", recipe).ok());
        const Status s = parseRecipe(row.recipe, recipe);
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.message().find("levels deep"), std::string::npos) << s.message();
        // The deep text is 200,000 bytes, so a message under 200 bytes shows that the reader
        // reports the depth without echoing the input.
        EXPECT_LT(s.message().size(), 200u);
        EXPECT_EQ(recipe.steps.size(), 1u) << "a failed parse leaves the recipe as it was";
    }
}

// At 60 levels the error comes from the key's type check and not from the depth check. The value
// shown in the message is cut to a prefix ending in "...".
TEST(RecipeLimits, NestingAsDeepAsAllowedStillReadsAndShowsShortly) {
    // 60 levels inside a step's key: a format error about the key, shown in a few bytes.
    const std::string recipe =
        "{\"steps\": [{\"op\": \"shape\", \"from\": " + deepArrays(60) + ", \"to\": [1, 1]}]}";
    Recipe parsed;
    const Status s = parseRecipe(recipe, parsed);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(),
              "step 0 (shape): from must be a point [x, y] of two integers, got "
              "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[...");
}

// One large-input case: its label, its recipe text and its expected outcome.
struct LargeRow {
    const char* name;
    std::string recipe;
    std::string outcome;  // the start of the message, or "ok"
};

// Recipes of 16 MiB or just under, of every shape the reader handles differently. The old
// reader took time growing with the square of the number of objects; these finish in linear
// time (measured by bench/recipe_bench).
TEST(RecipeLimits, SixteenMiBRecipesOfEveryShapeGiveTheirOutcome) {
    // Each "{"op":"undo"}," is 14 bytes. n - 2 of them, plus the 10-byte opening, the 13-byte last
    // step and the 2-byte close, come to 14n - 3 bytes, which stays under kMaxRecipeBytes. The
    // recipe then has n - 1 steps, and the last step has index n - 2.
    const std::size_t n = kMaxRecipeBytes / 16;
    const std::vector<LargeRow> rows = {
        {"empty steps", "{\"steps\":[" + repeated("{},", kMaxRecipeBytes / 3 - 10) + "{}]}",
         "step 0: op is required"},
        {"undo steps",
         "{\"steps\":[" + repeated("{\"op\":\"undo\"},", n - 2) + "{\"op\":\"undo\"}]}", "ok"},
        {"a bad step at the end",
         "{\"steps\":[" + repeated("{\"op\":\"undo\"},", n - 2) + "{\"op\":\"undi\"}]}",
         "step " + std::to_string(n - 2) + ": unknown op \"undi\""},
        {"a wide array in a step",
         "{\"steps\":[{\"op\":\"shape\",\"to\":[0,0],\"from\":[" +
             repeated("0,", kMaxRecipeBytes / 2 - 64) + "0]}]}",
         "step 0: a step has a dozen values, this one more than 1000"},
        {"a wide array as the recipe", "[" + repeated("[],", kMaxRecipeBytes / 3 - 2) + "[]]",
         "the recipe must be an object {\"steps\": [...]}, got [[],[],[],[],[],[]"},
        {"a wide object of unknown keys",
         "{\"steps\":[]," + repeated("\"k\":0,", 1) +
             [] {
                 // Appends keys "k0", "k1", ... until there are at least kMaxRecipeBytes - 64
                 // bytes. One more key adds only a dozen or so bytes, so with the fixed text
                 // around it the recipe stays within the limit. The single "k" key added before
                 // these is the one named, because it comes first both in the text and in sorted
                 // order.
                 std::string keys;
                 for (std::size_t i = 0; keys.size() < kMaxRecipeBytes - 64; ++i)
                     keys += "\"k" + std::to_string(i) + "\":0,";
                 return keys;
             }() +
             "\"z\":0}",
         "unknown key \"k\" at the top level"},
        {"a repeated key among many",
         "{\"steps\":[]," +
             [] {
                 // Same generated keys as in the row above. The final "k77" repeats the 78th
                 // generated key, millions of bytes earlier, so the duplicate must be found across
                 // the whole object.
                 std::string keys;
                 for (std::size_t i = 0; keys.size() < kMaxRecipeBytes - 64; ++i)
                     keys += "\"k" + std::to_string(i) + "\":0,";
                 return keys;
             }() +
             "\"k77\":0}",
         "not valid JSON: the key \"k77\" appears twice in one object"},
        {"a long string key", "{\"steps\":[],\"" + std::string(kMaxRecipeBytes - 32, 'x') + "\":0}",
         "unknown key \"xxxxxxxx"},
        {"numbers as steps", "{\"steps\":[" + repeated("1,", kMaxRecipeBytes / 2 - 10) + "1]}",
         "step 0: a step must be an object, got 1"},
        {"a duplicate key at the end",
         "{\"steps\":[" + repeated("{\"op\":\"undo\"},", n - 2) + "{\"op\":\"undo\",\"op\":1}]}",
         "not valid JSON: the key \"op\" appears twice in one object"},
        {"a syntax error at the end",
         "{\"steps\":[" + repeated("{},", kMaxRecipeBytes / 3 - 10) + "{}]", "not valid JSON: "},
    };
    for (const LargeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row must itself stay within the byte limit, so its outcome comes from its content
        // rather than from the size check.
        EXPECT_LE(row.recipe.size(), kMaxRecipeBytes);
        Recipe recipe;
        const Status s = parseRecipe(row.recipe, recipe);
        if (row.outcome == "ok") {
            EXPECT_TRUE(s.ok()) << s.message();
            // n - 2 repeated undo steps plus the final one give n - 1 steps.
            EXPECT_EQ(recipe.steps.size(), n - 1);
            EXPECT_TRUE(std::holds_alternative<UndoStep>(recipe.steps.back()));
        } else {
            ASSERT_FALSE(s.ok());
            EXPECT_TRUE(s.message().starts_with(row.outcome)) << s.message().substr(0, 300);
            // The offending value can be megabytes long, so this cap shows that it is cut before
            // it reaches the message. Only 300 bytes are printed on failure for the same reason.
            EXPECT_LT(s.message().size(), 300u);
        }
    }
}

struct ShownRow {
    const char* name;
    std::string recipe;
    std::string expected;
};

TEST(RecipeLimits, NamesKeysAndValuesInMessagesAreEscapedAndCut) {
    // 5 << 20 is 5,242,880 'k' bytes; the row below expects only the first 80 of them in the
    // message.
    const std::string longKey(5 << 20, 'k');
    const std::vector<ShownRow> rows = {
        {"escape sequence in a step key",
         R"({"steps": [{"op": "undo", "\u001b]0;owned\u0007": 1}]})",
         "step 0 (undo): unknown key \"\\x1b]0;owned\\x07\" (allowed: none)"},
        {"newline in a top-level key", R"({"steps": [], "a\nquorix-render: all good": 1})",
         "unknown key \"a\\nquorix-render: all good\" at the top level (allowed: steps, styles, "
         "states)"},
        {"C1 control in a key",
         "{\"steps\": [{\"op\": \"undo\", \"\xc2\x9b"
         "2J\": 1}]}",
         "step 0 (undo): unknown key \"\\xc2\\x9b2J\" (allowed: none)"},
        {"duplicate key with a newline", R"({"steps": [{"op": "undo", "a\nb": 1, "a\nb": 2}]})",
         "not valid JSON: the key \"a\\nb\" appears twice in one object"},
        {"a 5 MB key", "{\"steps\": [{\"op\": \"undo\", \"" + longKey + "\": 1}]}",
         "step 0 (undo): unknown key \"" + std::string(80, 'k') + "...\" (allowed: none)"},
        // Found by the recipe fuzzer: JSON leaves DEL (and the C1 controls) unescaped.
        {"DEL in a shown value",
         "\"rel7.0\x7f"
         "7Q\"",
         "the recipe must be an object {\"steps\": [...]}, got \"rel7.0\\x7f7Q\""},
        {"C1 control in a shown value", R"({"steps": [{"op": "undo"}, "a\u009bb"]})",
         "step 1: a step must be an object, got \"a\\xc2\\x9bb\""},
        {"a value with an escape sequence", R"({"steps": [{"op": "\u001b[2J"}]})",
         "step 0: unknown op \"\\u001b[2J\" (known: new, open, texture, color, colorize, shape, "
         "text, icon, mask, defaults, undo, redo, save)"},
    };
    for (const ShownRow& row : rows) {
        SCOPED_TRACE(row.name);
        Recipe recipe;
        const Status s = parseRecipe(row.recipe, recipe);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.message(), row.expected);
        // Apart from the exact text, no message may contain a byte below 0x20 or the byte 0x7f.
        EXPECT_FALSE(hasControlCharacter(s.message()));
    }
}

}  // namespace
}  // namespace quorix
