#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/editor.h"
#include "base/image.h"
#include "base/status.h"
#include "cli/asset_set.h"
#include "cli/platform_outputs.h"
#include "cli/scale.h"
#include "outline/outline_mask.h"
#include "recipe/steps.h"
#include "render/nine_slice.h"
#include "render/shape_geometry.h"

namespace quorix::cli {

// The user interface of a run without a window. The save prompt is answered No (a recipe
// replaces its document without saving, as New does in the window after "No"); every dialog is
// cancelled. Notices and failures are collected, in the renderer's own words, for the runner to
// report; nothing is drawn.
class HeadlessInterface final : public UserInterface {
  public:
    // The texts of the notices and failures since the last call, oldest first.
    std::vector<std::string> takeMessages();

    SaveAnswer askSaveChanges() override { return SaveAnswer::No; }
    std::optional<std::string> chooseOpenFile(const std::string&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void tell(Notice notice) override;
    // The notice, then its cause as a sentence of its own: "Bitmap image is not valid. Cannot
    // open a.bmp: No such file or directory."
    void tellPictureRefused(Notice notice, const Problem& cause) override;
    void reportFailure(Failure failure, const Problem& problem) override;
    std::optional<Image> clipboardImage() override { return std::nullopt; }
    Status setClipboardImage(const Image&) override;
    void showDocumentName(const std::string&) override {}
    void refreshView(const Rect&) override {}
    void fitWindowAround(int, int) override {}

  private:
    std::vector<std::string> messages_;
};

// Something drawn on the picture, as the nine-slice insets and a placement in the content see
// it, in document pixels of the run's scale: a rectangle shape as it was asked for, or the box
// of every pixel a lit outline (a text, icon or mask) may change (OutlineDrawnBox).
struct DrawnItem {
    DrawnShape shape;                // a rectangle shape; unused when outlineBox holds a box
    std::optional<Rect> outlineBox;  // set for an outline
};

// A save's picture kept for a sprite sheet, with the file the sheet goes to.
struct SheetCapture {
    std::string file;      // resolved, with the run's suffix
    std::string baseFile;  // resolved, without it: the frame's name in the sheet's atlas
    // With nine-slice asked for: the last shape's fixed insets in pixels of `frame`.
    std::optional<NineSliceInsets> insets;
    bool transparent = false;
    std::uint8_t fill[4] = {0, 0, 0, 0};  // the background: blue, green, red, alpha
    SheetFrame frame;
};

struct RunOptions {
    // Relative file names of the recipe are taken from this folder; empty: the current folder.
    std::filesystem::path baseFolder;
    // 1..kMaxScale; see scaledShape. Textures are scaled with the picture (scaledTexture).
    int scale = 1;
    // When not 0, the scale in quarters (kMinScaleQuarters..kMaxScaleQuarters), in place of
    // `scale`: 6 draws at 1.5 times the size (scaledShapeByQuarters).
    int scaleQuarters = 0;

    int quarters() const { return scaleQuarters != 0 ? scaleQuarters : scale * kQuartersPerUnit; }
};

// Which run of a scale set or state set this is.
struct AssetRun {
    // The state of the recipe's state set to run (an index into Recipe::states); none: the
    // steps as written.
    std::optional<std::size_t> state;
    // Inserted before the extension of every file a save step writes (see withSuffix).
    std::string fileSuffix;
    // Set: save steps keep their pictures here for a sprite sheet instead of writing them.
    std::vector<SheetCapture>* sheetFrames = nullptr;
    // The state's name (empty: no state set), for the names of platform copies.
    std::string stateName{};
    // False: the run only writes platform copies, at a scale the platforms need and the
    // command line did not ask for; no save writes its own file.
    bool writeOwnFiles = true;
    // Set: every picture is also written where these platform folders want it.
    const PlatformOptions* platform = nullptr;
    // Set: every file written by a save is noted here.
    std::vector<WrittenFile>* written = nullptr;
};

// The first step that failed, counted from 0, and why; no value when every step succeeded.
struct StepFailure {
    std::size_t index = 0;
    std::string reason;
};

// A shape drawn `scale` times larger: coordinates, depth and radius multiplied by `scale`, and
// the far corner (the larger coordinate of the two points, per axis) moved on by scale - 1, so
// that the outline covers exactly `scale` times as many pixels across and down; the whole
// scales of scaledShapeByQuarters.
// Only for a shape and scale that shapeScalable accepts, which keeps every scaled value far
// inside int.
ShapeStep scaledShape(const ShapeStep& shape, int scale);

// Whether `scale` is 1..kMaxScale and the shape's points, depth and radius lie within
// +-kMaxRecipeCoordinate, as every shape of a recipe does.
bool shapeScalable(const ShapeStep& shape, int scale);

// `texture` drawn `scale` times larger, each texel a block of scale x scale texels (nearest
// neighbour), so that a scaled picture shows its texture as the unscaled one does. Fails, before
// anything is allocated, when `scale` is not 1..kMaxScale or the scaled texture would be larger
// than an image may be (imageSizeAllowed); `scaled` is then untouched.
Status scaledTexture(const Image& texture, int scale, Image& scaled);

// Runs recipes against one editor, which starts as the application's does: a new 256 x 256
// document on grey #808080, surface colour #80a0c0, no texture, no undo history.
class RecipeRunner {
  public:
    explicit RecipeRunner(RunOptions options = {});
    RecipeRunner(RunOptions options, AssetRun run);
    RecipeRunner(const RecipeRunner&) = delete;
    RecipeRunner& operator=(const RecipeRunner&) = delete;

    Editor& editor() { return editor_; }
    const Editor& editor() const { return editor_; }

    // Runs the steps in order and stops at the first that fails. Files written by earlier steps
    // stay.
    std::optional<StepFailure> run(const Recipe& recipe);

    // One step; a failure gives the reason, naming the step's file where it has one.
    Status runStep(const Step& step);

    // Writes the document as a save step would, `file` taken as given (not resolved against
    // the recipe's folder), in the format its extension names; `transparent` writes the
    // transparent export. Fails, writing nothing, when the document has no content, the name
    // says no format or a transparent BMP is asked for.
    Status save(const std::string& file, bool border, bool transparent = false);

    // Keeps the picture a save would write as a frame of a sprite sheet, with the same checks;
    // with `nineSlice` its insets too, checked as saveNineSlice checks them. `baseFile`: the
    // name without the run's suffix (empty: `file`).
    Status capture(const std::string& file, bool border, bool transparent,
                   std::vector<SheetCapture>& frames, bool nineSlice = false,
                   const std::string& baseFile = "");

    // Writes the picture a save of `file` (resolved, without the run's suffix) writes in this
    // run: under its own name with the run's suffix (saveNineSlice with `nineSlice`, else save)
    // unless the run writes platform copies only, then every platform copy; each file noted.
    Status writePicture(const std::string& file, bool border, bool transparent, bool nineSlice);

    // What this run inserts before the extension of the files it writes.
    const std::string& fileSuffix() const { return run_.fileSuffix; }

    // A file name of the recipe, relative ones taken from the base folder.
    std::string resolve(const std::string& file) const;

    // Saves as `save` does and writes the nine-slice insets of the shapes drawn on the picture
    // (nineSliceForShapes) in pixels of the saved picture, at the scale the shapes were drawn:
    // beside the picture as nineSliceFileFor(file), or, for a name ending in .9.png, as the
    // picture itself framed as a nine-patch. Checks first and writes nothing when the picture has
    // no shape, the shapes no middle that stretches, or the picture's middle is not flat.
    Status saveNineSlice(const std::string& file, bool border, bool transparent = false);

  private:
    Status runNew(const NewStep& step);
    Status runOpen(const OpenStep& step);
    Status runTexture(const TextureStep& step);
    Status runColor(const ColorStep& step);
    Status runColorize(const ColorizeStep& step);
    Status runShape(const ShapeStep& step);
    Status runText(const TextStep& step);
    Status runIcon(const IconStep& step);
    Status runMask(const MaskStep& step);
    // Lights `mask` with `parameters` (at scale 1; scaled here) as one undo step and notes its
    // drawn box.
    Status drawOutline(const ShapeParameters& parameters, const OutlineMask& mask);
    // The box (half-open, document pixels of the run's scale) `place` names: a box scaled by its
    // pixels' edges, or the content of the last rectangle shape drawn. Fails for Content when no
    // rectangle shape is on the picture or its content is empty. Not for a Point.
    Status placementBox(const Placement& place, Rect& box) const;
    Status runUndo();
    Status runRedo();
    Status runSave(const SaveStep& step);
    Status loadScaledTexture(const std::string& file);

    Status writeNinePatch(const std::string& file, bool border, bool transparent,
                          const NineSlice& slice);
    // Fails, saying why, when the middle between `fixed` of the picture a save of `layout` would
    // write is not flat (middleIsFlat).
    Status checkFlatMiddle(const ExportLayout& layout, bool transparent,
                           const NineSliceInsets& fixed) const;
    // The nine-slice of every shape drawn on the picture, for `file` (named in a failure), once
    // the middle between its insets is found flat.
    Status nineSliceOf(const std::string& file, bool border, bool transparent,
                       NineSlice& slice) const;

    RunOptions options_;
    AssetRun run_;
    HeadlessInterface ui_;
    Editor editor_{ui_};
    // The shapes and outlines on the picture since the last new or open step, oldest first, as
    // drawn (scaled), and those undone that a redo step can bring back, newest last. Unlike the
    // undo history they keep every one, however many.
    std::vector<DrawnItem> drawn_;
    std::vector<DrawnItem> undone_;
};

// Where the nine-slice insets of a picture saved as `picture` go: its name with the extension
// replaced by .json ("button@2x.png" gives "button@2x.json").
std::string nineSliceFileFor(const std::string& picture);

// Whether a picture name asks for a nine-patch: it ends in ".9.png", any letter case.
bool isNinePatchName(const std::string& picture);

}  // namespace quorix::cli
