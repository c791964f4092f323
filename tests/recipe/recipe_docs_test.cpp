// The recipe format's documentation and the recipe fuzz dictionary against the table of shape
// parameters: every shape key documented with its kind, range or words and initial value, every
// "allowed:" list quoted in the documentation naming the shape keys in the table's order, and
// every key and word in the dictionary. A failure names the key that is missing, extra or wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "recipe/color_text.h"
#include "render/shape_parameters.h"

namespace quorix {
namespace {

// Both paths are relative to QUORIX_SOURCE_DIR, a macro that must be defined when this file is
// compiled.
const std::string kFormatDoc = "docs/recipe-format.md";
const std::string kDictionary = "fuzz/recipe.dict";

// Reads the whole file, or returns nullopt when it cannot be opened, so that the caller's
// assertion can name the missing file.
std::optional<std::string> sourceFile(const std::string& name) {
    std::ifstream in(std::string(QUORIX_SOURCE_DIR) + "/" + name, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// getline drops each '\n'. A last line without a newline is still kept, and a '\r' stays at the
// end of its line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The cells of a Markdown table row "| a | b | c |", trimmed.
std::vector<std::string> cells(const std::string& row) {
    // Takes the text between each pair of neighbouring pipes, so "| a | b |" gives {"a", "b"}.
    // Text before the first pipe and after the last is ignored. Only spaces are trimmed; a cell of
    // spaces becomes an empty string, because erasing from npos clears it and the second erase
    // then removes nothing.
    std::vector<std::string> out;
    std::size_t start = row.find('|');
    while (start != std::string::npos) {
        const std::size_t end = row.find('|', start + 1);
        if (end == std::string::npos)
            break;
        std::string cell = row.substr(start + 1, end - start - 1);
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        out.push_back(cell);
        start = end;
    }
    return out;
}

// The names written in backquotes in `text`, in order.
std::vector<std::string> quotedNames(std::string_view text) {
    // Pairs backquotes in order, so "`a`, `b`" gives {"a", "b"}. A final unpaired backquote is
    // ignored, and text between pairs is skipped.
    std::vector<std::string> names;
    std::size_t at = text.find('`');
    while (at != std::string_view::npos) {
        const std::size_t end = text.find('`', at + 1);
        if (end == std::string_view::npos)
            break;
        names.emplace_back(text.substr(at + 1, end - at - 1));
        at = text.find('`', end + 1);
    }
    return names;
}

std::vector<std::string> tableKeys() {
    std::vector<std::string> keys;
    // Keys in the order shapeParameterTable declares them, which every later order check compares
    // against.
    for (const ShapeParameterRow& row : shapeParameterTable())
        keys.emplace_back(row.key);
    return keys;
}

// Joins items with ", " between them, for failure messages; {"a", "b"} gives "a, b".
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// What the value column of the shape key table says of `row`, as the documentation writes it:
// "0..999 (6)", "`"raised"`, `"sunken"` (`"raised"`)", "`true`, `false` (`true`)".
std::string documentedValue(const ShapeParameterRow& row) {
    // Wraps a word as it appears in the documentation: a backquote, a double quote, the word, a
    // double quote, a backquote.
    const auto quoted = [](std::string_view word) { return "`\"" + std::string(word) + "\"`"; };
    switch (row.kind) {
        case ParameterKind::Integer:
            // Range then initial value, so minimum 0, maximum 999 and initial 6 give "0..999 (6)".
            return std::to_string(row.minimum) + ".." + std::to_string(row.maximum) + " (" +
                   std::to_string(row.initial) + ")";
        case ParameterKind::Word: {
            std::string text;
            for (const ParameterWord& word : row.words)
                text += (text.empty() ? "" : ", ") + quoted(word.key);
            // For a word parameter, initial is the index of the default in words.
            return text + " (" + quoted(row.words[static_cast<std::size_t>(row.initial)].key) + ")";
        }
        case ParameterKind::Switch:
            // Any nonzero initial is documented as true.
            return std::string("`true`, `false` (`") + (row.initial != 0 ? "true" : "false") + "`)";
        case ParameterKind::Color:
            if (row.initial == kNoColor)
                return "colour (none)";
            // kNoColor is written "colour (none)"; any other initial is a ColorWord and is written
            // as its quoted colour text.
            return "colour (" + quoted(colorText(static_cast<ColorWord>(row.initial))) + ")";
    }
    // Reached only for a kind not listed above; the empty string then fails the comparison.
    return {};
}

// Compares the shape keys named in `listed` (in order, other names set aside when they are in
// `others`) with the table's; the message names the first key missing, extra or out of order.
::testing::AssertionResult namesTheTableKeys(const std::vector<std::string>& listed,
                                             const std::set<std::string>& others,
                                             const std::string& where) {
    // Three passes. A listed name that is neither a table key nor in others fails at once. Each
    // table key must then appear. Finally the sequence must equal the table's, which catches
    // reordering and duplicates. Example: listed {"from", "b", "a"} against the table {a, b} sets
    // "from" aside, finds both keys, and fails on order with "b, a".
    const std::vector<std::string> keys = tableKeys();
    std::vector<std::string> shapeKeys;
    for (const std::string& name : listed) {
        if (std::find(keys.begin(), keys.end(), name) != keys.end()) {
            shapeKeys.push_back(name);
        } else if (others.count(name) == 0) {
            return ::testing::AssertionFailure()
                   << where << ": \"" << name << "\" is no shape key of the table";
        }
    }
    for (const std::string& key : keys) {
        if (std::find(shapeKeys.begin(), shapeKeys.end(), key) == shapeKeys.end())
            return ::testing::AssertionFailure()
                   << where << ": the shape key \"" << key << "\" is missing";
    }
    if (shapeKeys != keys) {
        return ::testing::AssertionFailure()
               << where << ": the shape keys are not in the table's order or one is named twice: "
               << joined(shapeKeys) << " (the table: " << joined(keys) << ")";
    }
    return ::testing::AssertionSuccess();
}

// SetUp runs before each test, and its ASSERT stops that test when the documentation cannot be
// read. doc_ holds the raw text for substring searches, and docLines_ holds its lines for
// tableAfter.
class RecipeDocs : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::optional<std::string> doc = sourceFile(kFormatDoc);
        ASSERT_TRUE(doc) << "cannot read " << kFormatDoc;
        doc_ = *doc;
        docLines_ = lines(doc_);
    }

    // The rows of the first table after the heading `heading`, up to the next blank line.
    std::vector<std::vector<std::string>> tableAfter(const std::string& heading) {
        std::vector<std::vector<std::string>> rows;
        // The heading must equal a whole line exactly. The table is the first run of lines
        // starting with '|' at or after it, ending at the first line that does not, and its first
        // two lines are skipped.
        const auto start = std::find(docLines_.begin(), docLines_.end(), heading);
        if (start == docLines_.end()) {
            ADD_FAILURE() << kFormatDoc << " has no heading " << heading;
            return rows;
        }
        auto it = std::find_if(start, docLines_.end(),
                               [](const std::string& l) { return l.starts_with("|"); });
        for (int row = 0; it != docLines_.end() && it->starts_with("|"); ++it, ++row) {
            if (row >= 2)  // the header and the line under it
                rows.push_back(cells(*it));
        }
        return rows;
    }

    std::string doc_;
    std::vector<std::string> docLines_;
};

TEST_F(RecipeDocs, TheShapeKeyTableDescribesEveryParameterAsTheTableDeclaresIt) {
    const auto rows = tableAfter("### `shape`");
    // Keys of a shape step that are not parameters.
    const std::set<std::string> others = {"from", "to", "style"};
    std::vector<std::string> listed;
    std::map<std::string, std::string> values;
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 2u);
        // A first cell may quote several keys; each is recorded in order and mapped to the same
        // value cell.
        for (const std::string& key : quotedNames(row[0])) {
            listed.push_back(key);
            values[key] = row[1];
        }
    }
    // Checked first so that every table key is known to be present; values[] then finds a real
    // cell for each key instead of an empty default.
    ASSERT_TRUE(namesTheTableKeys(listed, others, kFormatDoc + ", the keys of `shape`"));
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        EXPECT_EQ(values[std::string(row.key)], documentedValue(row))
            << kFormatDoc << ": the shape key \"" << row.key
            << "\" is documented with another kind, range, words or initial value";
    }
}

TEST_F(RecipeDocs, TheOpsTableNamesEveryShapeKey) {
    const auto rows = tableAfter("### Ops");
    std::optional<std::vector<std::string>> shape;
    std::optional<std::string> defaults;
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 2u);
        // The shape row is the one whose first cell contains `shape` in backquotes; its second
        // cell's quoted names must be the table keys in order, besides from, to and style.
        if (row[0].find("`shape`") != std::string::npos)
            shape = quotedNames(row[1]);
        if (row[0].find("`defaults`") != std::string::npos)
            defaults = row[1];
    }
    ASSERT_TRUE(shape) << kFormatDoc << ": the ops table has no row for shape";
    EXPECT_TRUE(namesTheTableKeys(*shape, {"from", "to", "style"},
                                  kFormatDoc + ", the ops table's row for shape"));
    ASSERT_TRUE(defaults) << kFormatDoc << ": the ops table has no row for defaults";
    const std::vector<std::string> keys = tableKeys();
    // The defaults row must name the range from the first to the last table key, as "`first` to
    // `last`".
    const std::string range = "`" + keys.front() + "` to `" + keys.back() + "`";
    EXPECT_NE(defaults->find(range), std::string::npos)
        << kFormatDoc << ": the ops table's row for defaults should name the keys " << range << ": "
        << *defaults;
}

TEST_F(RecipeDocs, TheDefaultsSectionListsEveryShapeKey) {
    const std::string opening =
        "Sets, for the `shape` steps that follow it, the keys they leave out: any of";
    // The opening sentence must appear word for word. Every name quoted between it and the next
    // "with the" must be a shape key, and no other names are allowed, so others is empty.
    const std::size_t start = doc_.find(opening);
    ASSERT_NE(start, std::string::npos) << kFormatDoc << ": the defaults section has changed";
    const std::size_t end = doc_.find("with the", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(namesTheTableKeys(
        quotedNames(doc_.substr(start + opening.size(), end - start - opening.size())), {},
        kFormatDoc + ", the keys a defaults step takes"));

    static const char* const kNumbers[] = {
        "zero",     "one",     "two",     "three",     "four",     "five",    "six",
        "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const kTens[] = {"", "", "twenty", "thirty", "forty"};
    // kTens ends at forty, so counts of 50 or more cannot be spelled.
    ASSERT_LT(kShapeParameterCount, 50u);
    const std::size_t n = kShapeParameterCount;
    // Below 20 the count is one word; above that it is the tens word plus a hyphen and the units,
    // so 23 gives "twenty-three" and 30 gives "thirty".
    const std::string number =
        n < 20
            ? std::string(kNumbers[n])
            : std::string(kTens[n / 10]) + (n % 10 != 0 ? std::string("-") + kNumbers[n % 10] : "");
    const std::string count = std::string("a key other than those ") + number;
    EXPECT_NE(doc_.find(count), std::string::npos)
        << kFormatDoc << ": the defaults section should say \"" << count << "\"";
}

// Every "(allowed: ...)" that names a shape key names them all, in the table's order, as the
// reader's messages do; lists of other keys (the top level's, a save step's) are not about them.
TEST_F(RecipeDocs, EveryQuotedAllowedListNamesTheShapeKeysInOrder) {
    std::string flat = doc_;
    // Newlines become spaces, so a list wrapped across lines is read as one.
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    const std::vector<std::string> keys = tableKeys();
    const std::set<std::string> others = {"name", "color", "styles", "from", "to", "style"};
    const std::string marker = "(allowed: ";
    int shapeLists = 0;
    for (std::size_t at = flat.find(marker); at != std::string::npos;
         at = flat.find(marker, at + 1)) {
        const std::size_t end = flat.find(')', at);
        ASSERT_NE(end, std::string::npos);
        std::vector<std::string> listed;
        std::istringstream items(flat.substr(at + marker.size(), end - at - marker.size()));
        // Each list runs up to the next ')' and is split on commas, with spaces trimmed; items are
        // compared as written.
        for (std::string item; std::getline(items, item, ',');) {
            item.erase(0, item.find_first_not_of(' '));
            item.erase(item.find_last_not_of(' ') + 1);
            listed.push_back(item);
        }
        // A list counts as one of shape keys when any item is a table key; the names in others may
        // appear in it as well.
        const bool aboutShapeKeys = std::any_of(listed.begin(), listed.end(), [&](const auto& k) {
            return std::find(keys.begin(), keys.end(), k) != keys.end();
        });
        if (!aboutShapeKeys)
            continue;
        ++shapeLists;
        EXPECT_TRUE(namesTheTableKeys(listed, others,
                                      kFormatDoc + ", \"" + flat.substr(at, end - at + 1) + "\""));
    }
    // The defaults step, a style and a state each quote one.
    EXPECT_GE(shapeLists, 3) << kFormatDoc << " quotes fewer allowed lists of shape keys";
}

TEST(RecipeDictionary, HoldsEveryShapeKeyAndWord) {
    const std::optional<std::string> text = sourceFile(kDictionary);
    ASSERT_TRUE(text) << "cannot read " << kDictionary;
    const std::vector<std::string> entries = lines(*text);
    const auto holds = [&](std::string_view word) {
        // A matching line is exactly the key in double quotes, escaped with backslashes and
        // wrapped in a second pair of quotes, so "style" must appear as "\"style\"". Only whole
        // lines match, so surrounding spaces or a name before the quoted value make no match.
        const std::string entry = "\"\\\"" + std::string(word) + "\\\"\"";
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    };
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        EXPECT_TRUE(holds(row.key)) << kDictionary << " lacks the shape key \"" << row.key << "\"";
        // Each word of a word parameter must be in the dictionary as well, in the same form.
        for (const ParameterWord& word : row.words) {
            EXPECT_TRUE(holds(word.key)) << kDictionary << " lacks the word \"" << word.key
                                         << "\" of the shape key \"" << row.key << "\"";
        }
    }
}

}  // namespace
}  // namespace quorix
