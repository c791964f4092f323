#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "render/nine_slice.h"

namespace quorix::cli {

// Where the pictures of a run go besides their own files: --android DIR, --ios DIR, --css FILE
// and --manifest FILE (each empty when not given).
struct PlatformOptions {
    std::string android;
    std::string ios;
    std::string css;
    std::string manifest;

    bool any() const {
        return !android.empty() || !ios.empty() || !css.empty() || !manifest.empty();
    }
};

// The scales, in quarters, that the platform folders need: Android's mdpi, hdpi, xhdpi, xxhdpi
// and xxxhdpi (1, 1.5, 2, 3, 4) and iOS's @1x, @2x, @3x.
std::vector<int> platformScales(const PlatformOptions& options);

// A valid Android resource name for a picture saved as `stem` in `state` (empty or "normal":
// none): lower-case letters, digits and '_', starting with a letter; the state joined with '_'.
// Upper-case letters are made lower-case, every other character '_'; a name not starting with
// a letter is given "img_" before it, and a Java keyword "_" after it.
std::string androidResourceName(const std::string& stem, const std::string& state);

// The name of a picture's file without its folder and extension (".9.png" counting as one):
// "art/b.9.png" gives "b".
std::string pictureStem(const std::string& file);

// A copy of one picture for a platform folder.
struct PlatformPicture {
    std::string file;
    bool ninePatch = false;     // written as a nine-patch (Android, for a sliced picture)
    const char* platform = "";  // "android", "ios"
};

// The copies a picture saved as `file` (resolved, without a run's suffix) gets in a run of
// `state` (empty: no state set) at `quarters`, with `nineSlice` when its insets are asked for.
std::vector<PlatformPicture> platformPicturesFor(const PlatformOptions& options,
                                                 const std::string& file, const std::string& state,
                                                 int quarters, bool nineSlice);

// The asset catalogue's folder of a picture's iOS copies: DIR/NAME.imageset.
std::string imageSetFolder(const PlatformOptions& options, const std::string& file,
                           const std::string& state);

// One file a run wrote, for the manifest, the style sheet and the asset catalogues.
struct WrittenFile {
    std::string file;
    // "picture", "nine-patch", "nine-slice", "sheet", "atlas", "sprites", "android", "ios",
    // "ios-contents", "css"
    std::string kind;
    std::string base;   // the save's resolved name without suffix; empty for the others
    std::string state;  // empty: no state set
    int quarters = 0;   // 0: not of one scale
    int width = 0;      // pixels, for pictures; 0 otherwise
    int height = 0;
    std::optional<NineSliceInsets> insets;  // in the picture's own pixels, when sliced
};

// A note of a file without size or insets.
inline WrittenFile writtenFile(std::string file, std::string kind, std::string base = {},
                               std::string state = {}, int quarters = 0) {
    WrittenFile w;
    w.file = std::move(file);
    w.kind = std::move(kind);
    w.base = std::move(base);
    w.state = std::move(state);
    w.quarters = quarters;
    return w;
}

// The Contents.json of the image set `folder` holding `images` (its @1x, @2x, @3x copies):
// each image's file name and scale, and with insets a 9-part resizing whose cap insets are in
// points, the picture's insets divided by its scale and rounded up.
std::string imageSetContents(const std::vector<const WrittenFile*>& images);

// The style sheet for `pictures` (every picture and state written under its own name, at every
// scale), placed at `cssFile`: one rule per picture and state, the picture's image-set() over
// its scales, with border-image and the insets of scale 1 where it is sliced, else its size as
// a background. Fails when a picture has no scale 1, whose pixels are the sheet's CSS pixels.
Status styleSheetText(const std::string& cssFile, const std::vector<WrittenFile>& pictures,
                      std::string& text);

// The manifest at `manifestFile`: every file of `written` once (as last written, where first
// written), named from the manifest's folder.
std::string manifestText(const std::string& manifestFile, const std::vector<WrittenFile>& written);

// The selector of a state's rule for a picture's class: the class alone for no state or
// "normal", ":hover", ":active" and ":disabled" for "hover", "pressed" and "disabled", a second
// class named after the state for any other.
std::string stateSelector(const std::string& className, const std::string& state);

// A CSS class name for a picture saved as `stem`: letters, digits, '-' and '_', other characters
// '_', and "q-" before a name that does not start with a letter or '_'.
std::string cssClassName(const std::string& stem);

}  // namespace quorix::cli

namespace quorix::cli {

// Folders made for platform copies, removed again (when empty, the deepest first) unless the
// run keeps them: a run that fails leaves no folder behind.
class MadeFolders {
  public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders();

    // Makes every folder of `folders` that is missing, with the folders above it.
    Status make(const std::vector<std::string>& folders);
    void keep() { made_.clear(); }

  private:
    std::vector<std::string> made_;
};

// Writes what the run's pictures `written` need once all are written: each image set's
// Contents.json, the style sheet and, last, the manifest (each noted in `written` as it is
// written, before the manifest lists them).
Status writePlatformFiles(const PlatformOptions& options, std::vector<WrittenFile>& written);

}  // namespace quorix::cli
