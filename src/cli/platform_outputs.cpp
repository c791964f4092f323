/*
 * Maps rendered pictures to their Android density folders and iOS image sets, and writes the
 * platform text files that describe them: one Contents.json per image set, a CSS style sheet and a
 * JSON manifest. platformScales picks the scales the platforms need, and platformPicturesFor names
 * the extra copies of one save at one scale. writePlatformFiles then reads the list of written
 * files, groups it by image set or by picture and state, and appends a record for each text file
 * it writes, so the manifest, written last, lists the others. MadeFolders creates the missing
 * output folders and, when destroyed, removes those it made that are still empty.
 */
#include "cli/platform_outputs.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>

#include "base/shown_text.h"
#include "cli/asset_set.h"
#include "cli/scale.h"
#include "codecs/file_io.h"

namespace quorix::cli {

namespace {

// An Android density folder with its scale in quarters, so 6 is 1.5x.
struct Density {
    int quarters;
    const char* folder;
};

// The five Android densities at 1x, 1.5x, 2x, 3x and 4x; a scale not in this table gets no Android
// copy.
constexpr std::array<Density, 5> kAndroidDensities = {{{4, "drawable-mdpi"},
                                                       {6, "drawable-hdpi"},
                                                       {8, "drawable-xhdpi"},
                                                       {12, "drawable-xxhdpi"},
                                                       {16, "drawable-xxxhdpi"}}};

// iOS @1x, @2x and @3x, all whole multiples of a unit, so dividing by kQuartersPerUnit in the file
// names is exact.
constexpr std::array<int, 3> kIosQuarters = {4, 8, 12};

// Java's keywords and literals, which a resource name may not be.
constexpr std::array<std::string_view, 53> kJavaWords = {
    "abstract", "assert", "boolean",    "break",     "byte",       "case",      "catch",
    "char",     "class",  "const",      "continue",  "default",    "do",        "double",
    "else",     "enum",   "extends",    "final",     "finally",    "float",     "for",
    "goto",     "if",     "implements", "import",    "instanceof", "int",       "interface",
    "long",     "native", "new",        "package",   "private",    "protected", "public",
    "return",   "short",  "static",     "strictfp",  "super",      "switch",    "synchronized",
    "this",     "throw",  "throws",     "transient", "try",        "void",      "volatile",
    "while",    "true",   "false",      "null"};

// ASCII-only tests that do not depend on the locale, unlike <cctype>; bytes of non-ASCII
// characters match none of them.
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// An empty state and "normal" both mean the base picture: no suffix in file or resource names and
// a bare class selector in CSS.
bool hasState(const std::string& state) {
    return !state.empty() && state != "normal";
}

// ordered_json keeps the keys in the order given here.
nlohmann::ordered_json insetsJson(const NineSliceInsets& n) {
    return {{"left", n.left}, {"top", n.top}, {"right", n.right}, {"bottom", n.bottom}};
}

// Indented by two spaces; invalid UTF-8 in a name is replaced rather than throwing, and the text
// ends with a newline.
std::string dumped(const nlohmann::ordered_json& json) {
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// `file` named from `folder`, with '/' between its parts.
std::string relativeName(const std::string& file, const std::string& folder) {
    namespace fs = std::filesystem;
    // Errors are not checked: on failure absolute gives an empty path, and an empty relative
    // result falls back to the absolute name. Example: file "out/img/a.png" seen from folder "out"
    // gives "img/a.png"; an empty folder means the current one.
    std::error_code error;
    const fs::path from = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), error);
    const fs::path to = fs::absolute(file, error);
    const fs::path relative = to.lexically_normal().lexically_relative(from.lexically_normal());
    return (relative.empty() ? to : relative).generic_string();
}

// Empty for a bare file name, which relativeName reads as the current folder.
std::string folderOf(const std::string& file) {
    return std::filesystem::path(file).parent_path().string();
}

// A url("...") of a relative name: quotes and backslashes escaped, the characters that would end
// the path or start an escape in a URL written as %XX.
std::string cssUrl(const std::string& name) {
    // Each encoded byte becomes '%' and two uppercase hex digits, high nibble first; spaces and
    // bytes from 0x80 up pass through unchanged.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "url(\"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Quotes and backslashes are percent-encoded too, so nothing inside the quoted url() can
        // end the string or start a CSS escape.
        if (c == '%' || c == '#' || c == '?' || c == '"' || c == '\\' || byte < 0x20 ||
            byte == 0x7f) {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        } else {
            url += c;
        }
    }
    return url + "\")";
}

}  // namespace

// The union of the scales the requested platforms need, sorted and without duplicates: Android
// alone gives 4, 6, 8, 12, 16; iOS alone gives 4, 8, 12; both give the Android list, since the iOS
// scales are all in it.
std::vector<int> platformScales(const PlatformOptions& options) {
    std::vector<int> scales;
    if (!options.android.empty()) {
        for (const Density& d : kAndroidDensities)
            scales.push_back(d.quarters);
    }
    if (!options.ios.empty()) {
        for (const int q : kIosQuarters) {
            if (std::find(scales.begin(), scales.end(), q) == scales.end())
                scales.push_back(q);
        }
    }
    std::sort(scales.begin(), scales.end());
    return scales;
}

// Removes the last extension, then a trailing ".9". Examples: "out/Button.9.png" gives "Button",
// ".hidden" keeps its leading dot, and ".9.png" gives ".9", since only names longer than two
// characters lose it.
std::string pictureStem(const std::string& file) {
    std::string name = std::filesystem::path(file).filename().string();
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (name.size() > 2 && name.ends_with(".9"))
        name.erase(name.size() - 2);
    return name;
}

// Lowercases ASCII letters and turns every other character into '_'. Examples: stem "My-Icon" with
// state "hover" gives "my_icon_hover"; "2x" gives "img_2x"; "class" gives "class_".
std::string androidResourceName(const std::string& stem, const std::string& state) {
    const std::string joined = hasState(state) ? stem + "_" + state : stem;
    std::string name;
    for (const char c : joined) {
        if (isLower(c) || isDigit(c) || c == '_') {
            name += c;
        } else if (isUpper(c)) {
            name += static_cast<char>(c - 'A' + 'a');
        } else {
            name += '_';
        }
    }
    // A name starting with a digit or '_', or an empty one, gets the prefix so that it starts with
    // a lowercase letter.
    if (name.empty() || !isLower(name[0]))
        name.insert(0, "img_");
    // Checked after the prefix; every word in the table starts with a lowercase letter, so a
    // prefixed name never matches.
    if (std::find(kJavaWords.begin(), kJavaWords.end(), name) != kJavaWords.end())
        name += '_';
    return name;
}

// Example: file "icon.png" with state "hover" gives "<ios>/icon-hover.imageset".
std::string imageSetFolder(const PlatformOptions& options, const std::string& file,
                           const std::string& state) {
    const std::string name = pictureStem(file) + (hasState(state) ? "-" + state : "");
    return (std::filesystem::path(options.ios) / (name + ".imageset")).string();
}

std::vector<PlatformPicture> platformPicturesFor(const PlatformOptions& options,
                                                 const std::string& file, const std::string& state,
                                                 int quarters, bool nineSlice) {
    std::vector<PlatformPicture> pictures;
    if (!options.android.empty()) {
        for (const Density& d : kAndroidDensities) {
            if (d.quarters != quarters)
                continue;
            const std::string name =
                androidResourceName(pictureStem(file), state) + (nineSlice ? ".9.png" : ".png");
            pictures.push_back({(std::filesystem::path(options.android) / d.folder / name).string(),
                                nineSlice, "android"});
        }
    }
    if (!options.ios.empty() &&
        std::find(kIosQuarters.begin(), kIosQuarters.end(), quarters) != kIosQuarters.end()) {
        const std::string name = pictureStem(file) + (hasState(state) ? "-" + state : "") + "@" +
                                 std::to_string(quarters / kQuartersPerUnit) + "x.png";
        pictures.push_back(
            {(std::filesystem::path(imageSetFolder(options, file, state)) / name).string(), false,
             "ios"});
    }
    return pictures;
}

// The caller passes the images in ascending scale, so entries are listed as 1x, 2x, 3x.
std::string imageSetContents(const std::vector<const WrittenFile*>& images) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const WrittenFile* image : images) {
        const int scale = image->quarters / kQuartersPerUnit;
        nlohmann::ordered_json entry = {
            {"idiom", "universal"},
            {"filename", std::filesystem::path(image->file).filename().string()},
            {"scale", std::to_string(scale) + "x"}};
        if (image->insets) {
            // Points, rounded up so that no pixel of a fixed side is ever stretched.
            const auto points = [scale](int pixels) { return (pixels + scale - 1) / scale; };
            const NineSliceInsets& n = *image->insets;
            entry["resizing"] = {{"mode", "9-part"},
                                 {"center", {{"mode", "stretch"}, {"width", 1}, {"height", 1}}},
                                 {"cap-insets",
                                  {{"top", points(n.top)},
                                   {"left", points(n.left)},
                                   {"bottom", points(n.bottom)},
                                   {"right", points(n.right)}}}};
        }
        list.push_back(std::move(entry));
    }
    return dumped({{"images", std::move(list)}, {"info", {{"author", "xcode"}, {"version", 1}}}});
}

std::string cssClassName(const std::string& stem) {
    std::string name;
    for (const char c : stem)
        name += isLower(c) || isUpper(c) || isDigit(c) || c == '-' || c == '_' ? c : '_';
    if (name.empty() || !(isLower(name[0]) || isUpper(name[0]) || name[0] == '_'))
        name.insert(0, "q-");
    return name;
}

std::string stateSelector(const std::string& className, const std::string& state) {
    const std::string base = "." + className;
    if (!hasState(state))
        return base;
    if (state == "hover")
        return base + ":hover";
    if (state == "pressed")
        return base + ":active";
    if (state == "disabled")
        return base + ":disabled";
    return base + "." + cssClassName(state);
}

// Groups the "picture" records by source file and state in first-written order, and each group's
// files by scale, a later file at the same scale replacing an earlier one. Fails on the first
// group with no 1x file; `text` is only set on success.
Status styleSheetText(const std::string& cssFile, const std::vector<WrittenFile>& pictures,
                      std::string& text) {
    // Each picture and state, in the order first written, with its files by scale.
    std::vector<std::pair<std::string, std::string>> order;
    std::map<std::pair<std::string, std::string>, std::map<int, const WrittenFile*>> scales;
    for (const WrittenFile& w : pictures) {
        const auto key = std::make_pair(w.base, w.state);
        if (scales.find(key) == scales.end())
            order.push_back(key);
        // The pointers point into `pictures`, which outlives both maps.
        scales[key][w.quarters] = &w;
    }
    const std::string folder = folderOf(cssFile);
    std::string sheet =
        "/* Pictures by state: each rule's image-set() holds the picture at every scale. */\n";
    for (const auto& key : order) {
        const std::map<int, const WrittenFile*>& byScale = scales[key];
        const auto one = byScale.find(kQuartersPerUnit);
        if (one == byScale.end()) {
            return Status::failure("--css: " + shownFileName(key.first) +
                                   " is not written at scale 1, whose pixels are CSS pixels; "
                                   "add 1 to --scales");
        }
        std::string set = "image-set(";
        // The inner map is ordered by quarters, so each image-set() lists its scales in ascending
        // order.
        for (const auto& [quarters, file] : byScale) {
            if (set.back() != '(')
                set += ", ";
            set += cssUrl(relativeName(file->file, folder)) + " " + scaleText(quarters) + "x";
        }
        set += ")";
        // The 1x file's pixel size is the rule's size in CSS pixels.
        const WrittenFile& base = *one->second;
        sheet += '\n';
        sheet += stateSelector(cssClassName(pictureStem(key.first)), key.second);
        sheet += " {\n";
        // Nine-slice pictures become a border image whose slice and width are the insets, with
        // "fill" keeping the centre. Example: a 48x32 picture with insets of 8 on every side gets
        // min-width 32px and min-height 16px.
        if (base.insets) {
            const NineSliceInsets& n = *base.insets;
            const std::string sides = std::to_string(n.top) + " " + std::to_string(n.right) + " " +
                                      std::to_string(n.bottom) + " " + std::to_string(n.left);
            const std::string pixels = std::to_string(n.top) + "px " + std::to_string(n.right) +
                                       "px " + std::to_string(n.bottom) + "px " +
                                       std::to_string(n.left) + "px";
            sheet += "  border-style: solid;\n  border-width: " + pixels +
                     ";\n  border-image-source: " + set + ";\n  border-image-slice: " + sides +
                     " fill;\n  border-image-width: " + pixels +
                     ";\n  border-image-repeat: stretch;\n  min-width: " +
                     std::to_string(base.width - n.left - n.right) +
                     "px;\n  min-height: " + std::to_string(base.height - n.top - n.bottom) +
                     "px;\n";
        } else {
            sheet += "  width: " + std::to_string(base.width) +
                     "px;\n  height: " + std::to_string(base.height) +
                     "px;\n  background-image: " + set +
                     ";\n  background-size: 100% 100%;\n  background-repeat: no-repeat;\n";
        }
        sheet += "}\n";
    }
    text = std::move(sheet);
    return Status::success();
}

// Names are relative to the manifest's folder; state, scale, size and insets are left out when
// empty or zero. Example: written a.png, b.png, a.png lists a.png first, with the fields of its
// third record, then b.png.
std::string manifestText(const std::string& manifestFile, const std::vector<WrittenFile>& written) {
    const std::string folder = folderOf(manifestFile);
    // A file written twice (a later save replacing an earlier one) is listed once, as last
    // written, where it was first written.
    std::map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < written.size(); ++i)
        last[written[i].file] = i;
    std::map<std::string, bool> listed;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const WrittenFile& first : written) {
        if (!listed.emplace(first.file, true).second)
            continue;
        const WrittenFile& w = written[last[first.file]];
        nlohmann::ordered_json entry = {{"file", relativeName(w.file, folder)}, {"kind", w.kind}};
        if (!w.state.empty())
            entry["state"] = w.state;
        if (w.quarters != 0)
            entry["scale"] = scaleText(w.quarters);
        if (w.width != 0) {
            entry["width"] = w.width;
            entry["height"] = w.height;
        }
        if (w.insets)
            entry["insets"] = insetsJson(*w.insets);
        list.push_back(std::move(entry));
    }
    return dumped({{"files", std::move(list)}});
}

}  // namespace quorix::cli

namespace quorix::cli {

// In reverse so that each folder's subfolders, made after it, are removed before it.
MadeFolders::~MadeFolders() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        std::error_code error;
        std::filesystem::remove(*it, error);  // fails, as it should, on a folder not empty
    }
}

// Creates every missing leading part of each folder and records it. Example: with "out" present,
// "out/res/drawable-hdpi" makes "out/res" and then "out/res/drawable-hdpi". Parts made before a
// failure stay recorded, so the destructor can still remove them.
Status MadeFolders::make(const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    try {
        for (const std::string& folder : folders) {
            fs::path partial;
            for (const fs::path& part : fs::path(folder).lexically_normal()) {
                partial /= part;
                std::error_code error;
                // An error from exists is ignored; create_directory below then reports any real
                // problem.
                if (fs::exists(partial, error))
                    continue;
                if (!fs::create_directory(partial, error) || error) {
                    return Status::failure("cannot make the folder " +
                                           shownFileName(partial.string()) + ": " +
                                           error.message());
                }
                made_.push_back(partial.string());
            }
        }
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory to make the output folders");
    }
    return Status::success();
}

namespace {

// The file name is added to a failure message unless the message already contains it, so that it
// is not shown twice.
Status writeText(const std::string& file, const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const Status s = writeFileAtomically(file, {bytes, text.size()});
    if (s.ok() || s.message().find(shownFileName(file)) != std::string::npos)
        return s;
    return Status::failure(shownFileName(file) + ": " + s.message());
}

}  // namespace

// Contents.json files come first, then the style sheet, then the manifest; each step appends its
// records to `written`, so the manifest also lists the Contents.json files and the style sheet.
Status writePlatformFiles(const PlatformOptions& options, std::vector<WrittenFile>& written) {
    try {
        if (!options.ios.empty()) {
            // Each image set's copies, in the order first written.
            std::vector<std::string> order;
            std::map<std::string, std::map<int, const WrittenFile*>> sets;
            for (const WrittenFile& w : written) {
                if (w.kind != "ios")
                    continue;
                const std::string folder = folderOf(w.file);
                if (sets.find(folder) == sets.end())
                    order.push_back(folder);
                // A later copy at the same scale in the same image set replaces an earlier one.
                sets[folder][w.quarters] = &w;
            }
            std::vector<WrittenFile> contents;
            for (const std::string& folder : order) {
                std::vector<const WrittenFile*> images;
                for (const auto& [quarters, image] : sets[folder])
                    images.push_back(image);
                const std::string file = (std::filesystem::path(folder) / "Contents.json").string();
                if (const Status s = writeText(file, imageSetContents(images)); !s.ok())
                    return s;
                contents.push_back(writtenFile(file, "ios-contents"));
            }
            // Appended only after the loop, because `sets` holds pointers into `written` that
            // growing it could invalidate.
            written.insert(written.end(), contents.begin(), contents.end());
        }
        if (!options.css.empty()) {
            std::vector<WrittenFile> pictures;
            // Only "picture" records feed the style sheet; platform copies and text files are not
            // listed in it.
            for (const WrittenFile& w : written) {
                if (w.kind == "picture")
                    pictures.push_back(w);
            }
            std::string text;
            if (const Status s = styleSheetText(options.css, pictures, text); !s.ok())
                return s;
            if (const Status s = writeText(options.css, text); !s.ok())
                return s;
            written.push_back(writtenFile(options.css, "css"));
        }
        // The manifest does not list itself, since no record is added for it.
        if (!options.manifest.empty())
            return writeText(options.manifest, manifestText(options.manifest, written));
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory for the platform files");
    }
    return Status::success();
}

}  // namespace quorix::cli
