/*
 * Runs a parsed recipe without a window. RecipeRunner walks the steps, turns each one into calls
 * on its editor and reports the first failure as a StepFailure with that step's index, while
 * HeadlessInterface takes the window's notices and queues their English text. Each step first
 * empties that queue, so any messages left afterwards are the step's own and can be joined into
 * its failure. Beside the editor's undo history the runner keeps drawn_ (shapes and outlines now
 * on the picture) and undone_ (those undone); nine-slice insets and "content" placements read
 * them. A save goes to the picture's own file, to sheet frames when the run collects them, and to
 * platform copies, each noted in the run's written list when one is given.
 */
#include "cli/runner.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <variant>

#include "base/memory_budget.h"
#include "base/overloaded.h"
#include "base/shown_text.h"
#include "codecs/bmp.h"
#include "codecs/file_io.h"
#include "codecs/picture_file.h"
#include "codecs/png.h"
#include "document/export.h"
#include "document/transparent_export.h"
#include "app/outline_steps.h"
#include "outline/lit_outline.h"
#include "outline/picture_mask.h"
#include "outline/svg_mask.h"
#include "outline/text_mask.h"
#include "recipe/save_target.h"

namespace quorix::cli {

namespace {

// Shared by the NothingToSave notice and by the save paths, so both report an empty picture in the
// same words.
const char* const kEmptyPicture = "The picture is empty: there is nothing to save.";
// The reason given for any bad_alloc caught while a step runs or a file is written.
const char* const kNoMemory = "There is not enough memory for this picture.";

// A failure about `file`, named once: the readers and writers name the file in most of their
// reasons, the fixed texts of the commands do not.
Status fileFailure(const std::string& file, const std::string& reason) {
    // If the reason already contains the file's shown name it is returned as it is; otherwise the
    // name goes first, as in "NAME: The picture is empty: there is nothing to save."
    const std::string name = shownFileName(file);
    if (reason.find(name) != std::string::npos)
        return Status::failure(reason);
    return Status::failure(name + ": " + reason);
}

// Joins the queued notices with single spaces; no messages give an empty string.
std::string joinedMessages(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& m : messages) {
        if (!text.empty())
            text += ' ';
        text += m;
    }
    return text;
}

// Writes `file` through `write`, a lack of memory being its failure; a failure names the file.
template <class Write>
Status writeNamedFile(const std::string& file, Write write) {
    // Starts as success, so a write that returns normally keeps its own status.
    Status written = Status::success();
    try {
        written = write();
    } catch (const MemoryBudgetExceeded& e) {
        written = Status::failure(e.what());
    } catch (const std::bad_alloc&) {
        written = Status::failure(kNoMemory);
    }
    if (!written.ok())
        return fileFailure(file, written.message());
    return written;
}

// Whether `step` does its work in `state`: a save step that names states only in those.
bool writtenInState(const Step& step, const RecipeState& state) {
    // Steps other than saves always run. A save with an empty state list runs in every state;
    // otherwise it runs only in the states it names, matched by exact name.
    const auto* save = std::get_if<SaveStep>(&step);
    return save == nullptr || save->states.empty() ||
           std::find(save->states.begin(), save->states.end(), state.name) != save->states.end();
}

}  // namespace

// Hands over the queued messages and leaves the queue empty; the clear gives the moved-from vector
// a definite state.
std::vector<std::string> HeadlessInterface::takeMessages() {
    std::vector<std::string> taken = std::move(messages_);
    messages_.clear();
    return taken;
}

// Each notice queues one fixed English sentence; a value outside these cases queues nothing.
void HeadlessInterface::tell(Notice notice) {
    switch (notice) {
        case Notice::NotAValidImage:
            messages_.emplace_back("Bitmap image is not valid.");
            return;
        case Notice::NotAValidPng:
            messages_.emplace_back("PNG image is not valid.");
            return;
        case Notice::NotAValidJpeg:
            messages_.emplace_back("JPEG image is not valid.");
            return;
        case Notice::NotAValidWebp:
            messages_.emplace_back("WebP image is not valid.");
            return;
        case Notice::ClipboardHasNoImage:
            messages_.emplace_back("Clipboard contains no image.");
            return;
        case Notice::NothingToSave:
            messages_.emplace_back(kEmptyPicture);
            return;
        case Notice::NothingToCopy:
            messages_.emplace_back("The picture is empty: there is nothing to copy.");
            return;
    }
}

// The cause's text is added to the notice's sentence, with a full stop added when it has none: a
// cause "bad header" gives "PNG image is not valid. bad header."
void HeadlessInterface::tellPictureRefused(Notice notice, const Problem& cause) {
    tell(notice);
    std::string reason = englishText(cause);
    // An empty cause, or a notice that queued nothing, adds nothing.
    if (reason.empty() || messages_.empty())
        return;
    if (!reason.ends_with('.'))
        reason += '.';
    messages_.back() += " " + reason;
}

void HeadlessInterface::reportFailure(Failure failure, const Problem& problem) {
    // An unknown format names the file and lists the extensions export accepts.
    if (failure == Failure::UnknownFormat) {
        messages_.push_back("Cannot save " + shownFileName(problem.path) +
                            ": the name must end in one of " + kExportExtensions + ".");
        return;
    }
    // The picture's memory is what a command without a reason of its own ran out of.
    if (failure == Failure::OutOfMemory && problem.kind == ProblemKind::OutOfMemory &&
        problem.detail.empty()) {
        messages_.emplace_back(kNoMemory);
        return;
    }
    // Any other failure uses the problem's English text, with a general sentence when that text is
    // empty.
    std::string text = englishText(problem);
    if (text.empty())
        text = "The step failed.";
    messages_.push_back(std::move(text));
}

// With no clipboard, every copy fails with this reason.
Status HeadlessInterface::setClipboardImage(const Image&) {
    return Status::failure("There is no clipboard on the command line.");
}

// True only for a scale of 1..kMaxScale and for points, depth and radius within
// +-kMaxRecipeCoordinate, the bounds within which scaling by up to kMaxScale cannot overflow 32
// bits.
bool shapeScalable(const ShapeStep& shape, int scale) {
    const auto within = [](int value, int bound) { return value >= -bound && value <= bound; };
    return scale >= 1 && scale <= kMaxScale && within(shape.x1, kMaxRecipeCoordinate) &&
           within(shape.y1, kMaxRecipeCoordinate) && within(shape.x2, kMaxRecipeCoordinate) &&
           within(shape.y2, kMaxRecipeCoordinate) &&
           within(shape.parameters.depth(), kMaxRecipeCoordinate) &&
           within(shape.parameters.radius(), kMaxRecipeCoordinate);
}

// A whole scale is that many units of kQuartersPerUnit quarters, so scale 2 is 2 *
// kQuartersPerUnit quarters.
ShapeStep scaledShape(const ShapeStep& shape, int scale) {
    return scaledShapeByQuarters(shape, scale * kQuartersPerUnit);
}

RecipeRunner::RecipeRunner(RunOptions options) : options_(std::move(options)) {}

RecipeRunner::RecipeRunner(RunOptions options, AssetRun run)
    : options_(std::move(options)), run_(std::move(run)) {}

// Absolute names, and every name when no base folder is set, are kept as written; others are
// joined to the base folder, so "art/b.png" under "out" becomes out/art/b.png with the platform's
// separator.
std::string RecipeRunner::resolve(const std::string& file) const {
    const std::filesystem::path path(file);
    if (path.is_absolute() || options_.baseFolder.empty())
        return file;
    return (options_.baseFolder / path).string();
}

std::optional<StepFailure> RecipeRunner::run(const Recipe& recipe) {
    // at() throws for a state index past the recipe's states. With no state set, the steps run as
    // written.
    const RecipeState* state = run_.state ? &recipe.states.at(*run_.state) : nullptr;
    std::size_t shapes = 0;
    for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
        const bool isShape = drawsShape(recipe.steps[i]);
        Status s = Status::success();
        // A save meant only for other states is skipped and counts as success.
        if (state != nullptr && !writtenInState(recipe.steps[i], *state)) {
            // A save for other states only: nothing to do in this one.
        } else if (state == nullptr) {
            s = runStep(recipe.steps[i]);
        } else {
            // Building the state's version of the step may allocate; running it has its own
            // handlers inside runStep.
            try {
                s = runStep(stepInState(recipe, i, shapes, state));
            } catch (const std::bad_alloc&) {
                s = Status::failure(kNoMemory);
            }
        }
        // Counted after the step, so stepInState receives the number of shape steps before step i,
        // never including step i itself.
        shapes += isShape ? 1 : 0;
        // The first failing step ends the run, and no later step runs.
        if (!s.ok())
            return StepFailure{i, s.message()};
    }
    return std::nullopt;
}

Status RecipeRunner::runStep(const Step& step) {
    // Drops any messages left from an earlier step, so what the step's commands queue is their
    // own.
    ui_.takeMessages();
    // The commands report their own failures; memory can still run out where the window would
    // fall back on the platform's general error report.
    try {
        return std::visit(Overloaded{
                              [&](const NewStep& s) { return runNew(s); },
                              [&](const OpenStep& s) { return runOpen(s); },
                              [&](const TextureStep& s) { return runTexture(s); },
                              [&](const ColorStep& s) { return runColor(s); },
                              [&](const ColorizeStep& s) { return runColorize(s); },
                              [&](const ShapeStep& s) { return runShape(s); },
                              [&](const UndoStep&) { return runUndo(); },
                              [&](const RedoStep&) { return runRedo(); },
                              [&](const SaveStep& s) { return runSave(s); },
                              [&](const DefaultsStep&) { return Status::success(); },
                              [&](const TextStep& s) { return runText(s); },
                              [&](const IconStep& s) { return runIcon(s); },
                              [&](const MaskStep& s) { return runMask(s); },
                          },
                          step);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(e.what());
    } catch (const std::bad_alloc&) {
        return Status::failure(kNoMemory);
    }
}

Status RecipeRunner::runNew(const NewStep& step) {
    // A nullopt background asks the editor for the surface colour as it is at this moment.
    const ColorWord color =
        step.background ? *step.background : editor_.newBackgroundColor(NewBackground::Surface);
    editor_.newDocument(color);
    // A new picture starts over, so the runner's record of drawn and undone items starts empty
    // too.
    drawn_.clear();
    undone_.clear();
    return Status::success();
}

Status RecipeRunner::runOpen(const OpenStep& step) {
    const std::string file = resolve(step.file);
    editor_.open(FileSet::stagedFileFor(file));
    // The editor reports a failed open only through notices, so any queued message means the open
    // failed.
    const std::vector<std::string> messages = ui_.takeMessages();
    if (!messages.empty())
        return fileFailure(file, joinedMessages(messages));
    drawn_.clear();
    undone_.clear();
    return Status::success();
}

Status RecipeRunner::runTexture(const TextureStep& step) {
    const std::string file = resolve(step.file);
    // A run at another scale reads and scales the texture itself instead of using the editor's
    // load.
    if (options_.quarters() != kQuartersPerUnit)
        return loadScaledTexture(file);
    const Status loaded = editor_.loadTexture(FileSet::stagedFileFor(file));
    // The messages are dropped: the load's status already says whether it failed.
    ui_.takeMessages();
    if (!loaded.ok())
        return fileFailure(file, loaded.message());
    return Status::success();
}

// A texture for a scaled run is read and scaled here, then given to the store as a load would.
Status RecipeRunner::loadScaledTexture(const std::string& file) {
    Image loaded;
    if (const Status read = readPictureFile(FileSet::stagedFileFor(file), loaded, nullptr);
        !read.ok())
        return fileFailure(file, read.message());
    // A file that reads but has no pixels is refused before scaling.
    if (loaded.empty())
        return fileFailure(file, "The texture image has no pixels.");
    Image scaled;
    if (const Status s = scaledTextureByQuarters(loaded, options_.quarters(), scaled); !s.ok())
        return fileFailure(file, s.message());
    loaded.clear();
    editor_.placeTexture(std::move(scaled));
    // placeTexture reports failure only through notices, so any message means failure.
    if (const std::vector<std::string> messages = ui_.takeMessages(); !messages.empty())
        return fileFailure(file, joinedMessages(messages));
    return Status::success();
}

Status RecipeRunner::runColor(const ColorStep& step) {
    editor_.setSurfaceColor(step.value);
    return Status::success();
}

Status RecipeRunner::runColorize(const ColorizeStep& step) {
    // The window disables the colorize box while no texture is in use.
    if (!editor_.settings().UseTexture) {
        // This failure names no file, since the step has none.
        return Status::failure("no texture is in use; a texture step must come first");
    }
    editor_.setColorizeTexture(step.on);
    return Status::success();
}

Status RecipeRunner::runShape(const ShapeStep& step) {
    // A recipe's shapes always pass; a step built by other code is held to the same bounds.
    const int quarters = options_.quarters();
    // The shape's bounds are checked at scale 1, and the run's scale separately in quarters,
    // within kMinScaleQuarters..kMaxScaleQuarters.
    if (!shapeScalable(step, 1) || quarters < kMinScaleQuarters || quarters > kMaxScaleQuarters) {
        return Status::failure("the shape's points, depth and radius must lie within +-" +
                               std::to_string(kMaxRecipeCoordinate) + " and the scale be 1.." +
                               std::to_string(kMaxScale));
    }
    const ShapeStep s = scaledShapeByQuarters(step, quarters);
    const Status rendered = editor_.renderDrag(s.parameters, s.x1, s.y1, s.x2, s.y2);
    // The messages are dropped; the render status carries the outcome.
    ui_.takeMessages();
    // Even a shape that failed may have made the history forget what could be redone.
    undone_.clear();
    // Only a shape that rendered is recorded, with no outline box, which is how later code tells
    // shapes from labels, icons and masks.
    if (rendered.ok())
        drawn_.push_back({{s.parameters, s.x1, s.y1, s.x2, s.y2}, std::nullopt});
    return rendered;
}

// A Box placement is scaled span by span and made half-open, as its corners are inclusive: a
// scaled span 0..9 gives left 0 and right 10, ten columns.
Status RecipeRunner::placementBox(const Placement& place, Rect& box) const {
    const int quarters = options_.quarters();
    if (place.kind == PlacementKind::Box) {
        int x1 = place.x1;
        int x2 = place.x2;
        int y1 = place.y1;
        int y2 = place.y2;
        scaledSpanByQuarters(x1, x2, quarters);
        scaledSpanByQuarters(y1, y2, quarters);
        box = Rect{x1, y1, x2 + 1, y2 + 1};
        return Status::success();
    }
    // Any other kind centres in the newest real shape; items with an outline box (labels, icons,
    // masks) are passed over.
    const auto last = std::find_if(drawn_.rbegin(), drawn_.rend(),
                                   [](const DrawnItem& item) { return !item.outlineBox; });
    if (last == drawn_.rend()) {
        return Status::failure(
            "\"in\": \"content\" centres in the content of the last shape drawn, and no shape "
            "is drawn on this picture.");
    }
    box = contentBoxOf(last->shape);
    // A shape whose edge slope and stroke fill it leaves an empty content box, which cannot hold
    // anything centred.
    if (!box.hasContent()) {
        return Status::failure(
            "the last shape drawn has no content inside its edge slope and stroke to centre "
            "in.");
    }
    return Status::success();
}

namespace {

// Whether a placement's points lie within +-kMaxRecipeCoordinate, as every recipe's do.
bool placementScalable(const Placement& place) {
    // The same bound that shapeScalable applies to a shape's points.
    const auto within = [](int v) {
        return v >= -kMaxRecipeCoordinate && v <= kMaxRecipeCoordinate;
    };
    return within(place.x1) && within(place.y1) && within(place.x2) && within(place.y2);
}

Status outsideBounds() {
    return Status::failure("the step's points must lie within +-" +
                           std::to_string(kMaxRecipeCoordinate));
}

}  // namespace

// The largest label of a recipe stays within what the text renderer takes at the largest scale.
static_assert(kMaxLabelSize * kMaxScale <= kMaxTextSize);
// A label's bytes never exceed what the text renderer accepts.
static_assert(kMaxLabelBytes <= kMaxTextBytes);

Status RecipeRunner::runText(const TextStep& step) {
    // Checked before any scaling, so scaling the points cannot overflow.
    if (!placementScalable(step.place))
        return outsideBounds();
    const int quarters = options_.quarters();
    TextLabel label = textLabelOf(step);
    // An empty font name keeps the label's own font; only a named font is resolved and staged.
    const std::string fontFile = step.fontFile.empty() ? std::string() : resolve(step.fontFile);
    if (!fontFile.empty())
        label.fontFile = FileSet::stagedFileFor(fontFile);
    // A size of 1 or more stays so: the scale is at least 1.
    label.size = static_cast<int>(scaledByQuarters(step.size, quarters));
    TextPlacement place;
    // A point puts the text at the scaled point; any other kind centres it in the box placementBox
    // gives.
    if (step.place.kind == PlacementKind::Point) {
        place = TextPlacement::at(static_cast<int>(scaledByQuarters(step.place.x1, quarters)),
                                  static_cast<int>(scaledByQuarters(step.place.y1, quarters)));
    } else {
        Rect box;
        if (const Status s = placementBox(step.place, box); !s.ok())
            return s;
        place = TextPlacement::centredIn(box);
    }
    OutlineMask mask;
    if (const Status s = renderTextMask(label, place, mask); !s.ok())
        return fontFile.empty() ? s : fileFailure(fontFile, s.message());
    return drawOutline(step.parameters, mask);
}

Status RecipeRunner::runIcon(const IconStep& step) {
    if (!placementScalable(step.place))
        return outsideBounds();
    const std::string file = resolve(step.file);
    const std::string staged = FileSet::stagedFileFor(file);
    Rect box;
    if (step.place.kind == PlacementKind::Point) {
        // The SVG's own size at scale 1, its pixels scaled as a box's.
        int width = 0;
        int height = 0;
        if (const Status s = readSvgSize(staged, width, height); !s.ok())
            return fileFailure(file, s.message());
        // A point becomes a box with the point at its top-left, the SVG's size and inclusive
        // corners: a 24 by 16 SVG at (10, 5) gives x 10..33 and y 5..20; a size of 0 counts as 1.
        if (const Status s = placementBox({PlacementKind::Box, step.place.x1, step.place.y1,
                                           step.place.x1 + std::max(width, 1) - 1,
                                           step.place.y1 + std::max(height, 1) - 1},
                                          box);
            !s.ok())
            return s;
    } else if (const Status s = placementBox(step.place, box); !s.ok()) {
        return s;
    }
    OutlineMask mask;
    if (const Status s = renderSvgMask(staged, box, mask); !s.ok())
        return fileFailure(file, s.message());
    return drawOutline(step.parameters, mask);
}

Status RecipeRunner::runMask(const MaskStep& step) {
    // Only the mask's top-left is placed; the other corner is given as 0, 0, which is always in
    // bounds.
    if (!placementScalable({PlacementKind::Point, step.x, step.y, 0, 0}))
        return outsideBounds();
    const int quarters = options_.quarters();
    const std::string file = resolve(step.file);
    OutlineMask read;
    // Read at 0, 0; the placement is applied below through left and top.
    if (const Status s = readPictureMask(FileSet::stagedFileFor(file), 0, 0, read); !s.ok())
        return fileFailure(file, s.message());
    // A picture has no finer detail to draw at a larger scale: its coverage is enlarged by
    // nearest neighbour, as a texture is.
    OutlineMask mask;
    mask.left = static_cast<int>(scaledByQuarters(step.x, quarters));
    mask.top = static_cast<int>(scaledByQuarters(step.y, quarters));
    // At scale 1 the coverage is moved across unchanged.
    if (quarters == kQuartersPerUnit) {
        mask.coverage = std::move(read.coverage);
    } else if (const Status s = scaledCoverageByQuarters(read.coverage, quarters, mask.coverage);
               !s.ok()) {
        return fileFailure(file, s.message());
    }
    return drawOutline(step.parameters, mask);
}

// Scales the parameters here, so text, icon and mask steps pass them at scale 1 while their masks
// are already scaled.
Status RecipeRunner::drawOutline(const ShapeParameters& parameters, const OutlineMask& mask) {
    const ShapeParameters scaled = scaledParametersByQuarters(parameters, options_.quarters());
    const Status rendered = editor_.renderOutline(scaled, mask);
    ui_.takeMessages();
    // Even an outline that failed may have made the history forget what could be redone.
    undone_.clear();
    if (!rendered.ok())
        return rendered;
    // The box the outline covers with these settings is recorded with it, which marks the item as
    // an outline for placementBox and nineSliceOf; its shape corners are left at zero and are not
    // read for items with a box.
    RenderSettings settings;
    captureRenderSettings(settings, scaled);
    drawn_.push_back({DrawnShape{scaled, 0, 0, 0, 0}, OutlineDrawnBox(settings, mask)});
    return rendered;
}

Status RecipeRunner::runUndo() {
    // The runner's lists follow the editor only when the undo count fell, so an undo with nothing
    // to undo changes neither list.
    const int before = editor_.undoHistory().UndoCount();
    editor_.undo();
    if (editor_.undoHistory().UndoCount() < before && !drawn_.empty()) {
        undone_.push_back(drawn_.back());
        drawn_.pop_back();
    }
    return Status::success();
}

Status RecipeRunner::runRedo() {
    // The same as runUndo in the other direction: an item moves back to drawn_ only when the redo
    // count fell.
    const int before = editor_.undoHistory().RedoCount();
    editor_.redo();
    if (editor_.undoHistory().RedoCount() < before && !undone_.empty()) {
        drawn_.push_back(undone_.back());
        undone_.pop_back();
    }
    return Status::success();
}

Status RecipeRunner::runSave(const SaveStep& step) {
    // The run's suffix is added here only to a sheet frame's file name; writePicture gets the
    // plain resolved name and adds the suffix itself to the picture's own file.
    const std::string file = withSuffix(resolve(step.file), run_.fileSuffix);
    // When the run collects sheet frames, a save is captured into them and no file is written.
    if (run_.sheetFrames != nullptr) {
        return capture(file, step.border, step.transparent, *run_.sheetFrames, step.nineSlice,
                       resolve(step.file));
    }
    return writePicture(resolve(step.file), step.border, step.transparent, step.nineSlice);
}

Status RecipeRunner::writePicture(const std::string& base, bool border, bool transparent,
                                  bool nineSlice) {
    // What a note of a picture says: its size in pixels and, when sliced, its insets.
    const auto note = [&](const std::string& file, const char* kind, bool ninePatch) -> Status {
        if (run_.written == nullptr)
            return Status::success();
        WrittenFile w = writtenFile(file, kind, base, run_.stateName, options_.quarters());
        const ExportLayout layout = exportLayout(editor_.document(), border);
        w.width = layout.width + (ninePatch ? 2 : 0);
        w.height = layout.height + (ninePatch ? 2 : 0);
        // A sliced picture's note carries its insets, worked out again from the drawn items for
        // this file.
        if (nineSlice) {
            NineSlice slice;
            if (const Status s = nineSliceOf(file, border, transparent, slice); !s.ok())
                return s;
            w.insets = slice.fixed;
        }
        // Only the push is guarded; a push_back that throws leaves the caller's list as it was.
        try {
            run_.written->push_back(std::move(w));
        } catch (const std::bad_alloc&) {
            return Status::failure(kNoMemory);
        }
        return Status::success();
    };
    // The picture's own file is written only when the run asks for it; platform copies are written
    // either way.
    if (run_.writeOwnFiles) {
        const std::string file = withSuffix(base, run_.fileSuffix);
        // A nine-patch needs both a sliced save and a name ending in .9.png; other sliced names
        // get a JSON of insets beside the picture.
        const bool ninePatch = nineSlice && isNinePatchName(file);
        const Status s =
            nineSlice ? saveNineSlice(file, border, transparent) : save(file, border, transparent);
        if (!s.ok())
            return s;
        if (const Status n = note(file, ninePatch ? "nine-patch" : "picture", ninePatch); !n.ok())
            return n;
        // The insets JSON gets its own note, with no size or insets.
        if (nineSlice && !ninePatch && run_.written != nullptr) {
            WrittenFile json = writtenFile(nineSliceFileFor(file), "nine-slice", base,
                                           run_.stateName, options_.quarters());
            try {
                run_.written->push_back(std::move(json));
            } catch (const std::bad_alloc&) {
                return Status::failure(kNoMemory);
            }
        }
    }
    if (run_.platform == nullptr)
        return Status::success();
    // Each platform copy is saved and noted in turn; the first failure stops the rest and leaves
    // the earlier copies on disk.
    for (const PlatformPicture& copy : platformPicturesFor(*run_.platform, base, run_.stateName,
                                                           options_.quarters(), nineSlice)) {
        const Status s = copy.ninePatch ? saveNineSlice(copy.file, border, transparent)
                                        : save(copy.file, border, transparent);
        if (!s.ok())
            return s;
        if (const Status n = note(copy.file, copy.platform, copy.ninePatch); !n.ok())
            return n;
    }
    return Status::success();
}

Status RecipeRunner::capture(const std::string& file, bool border, bool transparent,
                             std::vector<SheetCapture>& frames, bool nineSlice,
                             const std::string& baseFile) {
    // The same checks as a save: a usable name and format, then a picture with content.
    if (const auto problem = saveTargetProblem("the file", file, transparent))
        return Status::failure(*problem);
    const Document& document = editor_.document();
    if (!document.UsedRect.hasContent())
        return fileFailure(file, kEmptyPicture);
    std::optional<NineSliceInsets> insets;
    if (nineSlice) {
        NineSlice slice;
        if (const Status s = nineSliceOf(file, border, transparent, slice); !s.ok())
            return s;
        insets = slice.fixed;
    }
    // Only formats other than BMP keep transparency; the format is dereferenced once the name has
    // passed saveTargetProblem.
    const bool alpha = transparent && *exportFormatForName(file) != ExportFormat::Bmp;
    try {
        const ExportLayout layout = exportLayout(document, border);
        SheetCapture kept;
        kept.file = file;
        kept.baseFile = baseFile.empty() ? file : baseFile;
        kept.insets = insets;
        kept.transparent = alpha;
        // The fill is in BGRA order, like the frame, taken from the document's back colour; it is
        // clear when transparent and opaque otherwise.
        const ColorWord back = document.BackColor;
        kept.fill[0] = static_cast<std::uint8_t>(blueOf(back));
        kept.fill[1] = static_cast<std::uint8_t>(greenOf(back));
        kept.fill[2] = static_cast<std::uint8_t>(redOf(back));
        kept.fill[3] = alpha ? 0 : 255;
        kept.frame.width = layout.width;
        kept.frame.height = layout.height;
        const std::size_t row = static_cast<std::size_t>(layout.width) * 4;
        kept.frame.bgra.resize(row * static_cast<std::size_t>(layout.height));
        // A transparent frame is the transparent export copied in as it is, four bytes per pixel.
        if (alpha) {
            const PictureBytes picture = transparentExport(document, layout);
            std::copy(picture.begin(), picture.end(), kept.frame.bgra.begin());
        }
        // An opaque frame is built from the 3-byte export rows, each pixel given alpha 255; the
        // loop does nothing when alpha is set.
        std::vector<std::uint8_t> opaque(static_cast<std::size_t>(layout.width) * 3);
        for (int y = 0; !alpha && y < layout.height; ++y) {
            std::uint8_t* out = kept.frame.bgra.data() + row * static_cast<std::size_t>(y);
            exportRow(document, layout, y, opaque.data());
            for (int x = 0; x < layout.width; ++x) {
                std::memcpy(out + 4 * x, opaque.data() + 3 * x, 3);
                out[4 * x + 3] = 255;
            }
        }
        frames.push_back(std::move(kept));
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(e.what());
    } catch (const std::bad_alloc&) {
        return Status::failure(kNoMemory);
    }
    return Status::success();
}

Status scaledTexture(const Image& texture, int scale, Image& scaled) {
    // Out of range, any scale is named as it was given; in range it is a whole number of quarters.
    if (scale < 1 || scale > kMaxScale) {
        return Status::failure("a texture is scaled 1 to " + std::to_string(kMaxScale) +
                               " times, not " + std::to_string(scale));
    }
    // A whole scale s becomes s * kQuartersPerUnit quarters.
    return scaledTextureByQuarters(texture, scale * kQuartersPerUnit, scaled);
}

Status RecipeRunner::save(const std::string& file, bool border, bool transparent) {
    if (const auto problem = saveTargetProblem("the file", file, transparent))
        return Status::failure(*problem);
    if (!editor_.document().UsedRect.hasContent())
        return fileFailure(file, kEmptyPicture);
    // Border and transparency are editor settings that the export reads, so they are set just
    // before it, and they stay set after the save.
    editor_.setBackgroundBorder(border);
    editor_.setTransparent(transparent);
    return writeNamedFile(
        file, [&] { return editor_.writeExportFile(file, *exportFormatForName(file)); });
}

// Nine-slice output.

std::string nineSliceFileFor(const std::string& picture) {
    // Replaces only the last extension: "b.png" gives "b.json", and "b.9.png" gives "b.9.json".
    return std::filesystem::path(picture).replace_extension(".json").string();
}

// Compares the last six characters with ".9.png", upper-case ASCII letters made lower-case first:
// "B.9.PNG" matches, ".9.png" alone matches, and a shorter name never does.
bool isNinePatchName(const std::string& picture) {
    constexpr std::string_view kSuffix = ".9.png";
    if (picture.size() < kSuffix.size())
        return false;
    const std::string_view tail = std::string_view(picture).substr(picture.size() - kSuffix.size());
    return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

Status RecipeRunner::nineSliceOf(const std::string& file, bool border, bool transparent,
                                 NineSlice& slice) const {
    // Outline items alone give no insets: at least one real shape must be drawn.
    const bool anyShape = std::any_of(drawn_.begin(), drawn_.end(),
                                      [](const DrawnItem& item) { return !item.outlineBox; });
    if (!anyShape) {
        return fileFailure(file,
                           "no shape is drawn on this picture: the nine-slice insets are those "
                           "of the shapes drawn.");
    }
    const ExportLayout layout = exportLayout(editor_.document(), border);
    std::vector<ShapeGeometry> shapes;
    std::vector<ShapeEffects> effects;
    std::vector<Rect> outlines;
    try {
        // Shapes give geometry and effects in drawing order; outlines give only their boxes, which
        // the stretching middle must lie beside, as the failure message says.
        for (const DrawnItem& item : drawn_) {
            if (item.outlineBox) {
                outlines.push_back(*item.outlineBox);
                continue;
            }
            const DrawnShape& shape = item.shape;
            RenderSettings settings;
            captureRenderSettings(settings, shape.parameters);
            shapes.push_back(shapeGeometry(settings, shape.x1, shape.y1, shape.x2, shape.y2));
            effects.push_back(settings.Effects);
        }
    } catch (const std::bad_alloc&) {
        return Status::failure(kNoMemory);
    }
    const std::optional<NineSlice> found = nineSliceForShapes(shapes, effects, outlines, layout);
    if (!found) {
        return fileFailure(file,
                           "the shapes have no middle that stretches: each must be wider and "
                           "taller than twice its depth or corner radius, lie in the picture and "
                           "share some of its middle with the others" +
                               std::string(outlines.empty() ? "."
                                                            : ", and some of that middle must lie "
                                                              "beside every label, icon and "
                                                              "mask."));
    }
    // Even insets that were found are refused when the pixels between them differ, since
    // stretching them would change the picture.
    if (const Status flat = checkFlatMiddle(layout, transparent, found->fixed); !flat.ok())
        return fileFailure(file, flat.message());
    slice = *found;
    return Status::success();
}

Status RecipeRunner::saveNineSlice(const std::string& file, bool border, bool transparent) {
    if (const auto problem = saveTargetProblem("the file", file, transparent))
        return Status::failure(*problem);
    if (!editor_.document().UsedRect.hasContent())
        return fileFailure(file, kEmptyPicture);
    NineSlice found;
    if (const Status s = nineSliceOf(file, border, transparent, found); !s.ok())
        return s;
    const std::optional<NineSlice> slice = found;
    // A .9.png name gets the insets drawn into a one-pixel frame; any other name is saved plainly,
    // with the insets written beside it as JSON.
    if (isNinePatchName(file))
        return writeNinePatch(file, border, transparent, *slice);

    if (const Status saved = save(file, border, transparent); !saved.ok())
        return saved;
    const NineSliceInsets& n = slice->fixed;
    // Insets 12, 8, 12, 8 give {"left": 12, "top": 8, "right": 12, "bottom": 8} and a newline.
    const std::string text = "{\"left\": " + std::to_string(n.left) +
                             ", \"top\": " + std::to_string(n.top) +
                             ", \"right\": " + std::to_string(n.right) +
                             ", \"bottom\": " + std::to_string(n.bottom) + "}\n";
    const std::string json = nineSliceFileFor(file);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // A failing write names the JSON file, not the picture, which is already saved by then.
    if (const Status written = writeFileAtomically(json, {bytes, text.size()}); !written.ok())
        return fileFailure(json, written.message());
    return Status::success();
}

// Exports the picture as it will be saved, four bytes per pixel when transparent and three
// otherwise, and asks middleIsFlat whether the part between the insets can stretch without
// changing.
Status RecipeRunner::checkFlatMiddle(const ExportLayout& layout, bool transparent,
                                     const NineSliceInsets& fixed) const {
    const Document& document = editor_.document();
    bool flat = false;
    try {
        if (transparent) {
            const PictureBytes picture = transparentExport(document, layout);
            flat = middleIsFlat(fixed, layout.width, layout.height, picture.data(), 4,
                                4 * static_cast<std::size_t>(layout.width));
        } else {
            const std::size_t rowBytes = 3 * static_cast<std::size_t>(layout.width);
            PictureBytes picture(rowBytes * static_cast<std::size_t>(layout.height));
            for (int y = 0; y < layout.height; ++y)
                exportRow(document, layout, y,
                          picture.data() + rowBytes * static_cast<std::size_t>(y));
            flat = middleIsFlat(fixed, layout.width, layout.height, picture.data(), 3, rowBytes);
        }
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(e.what());
    } catch (const std::bad_alloc&) {
        return Status::failure(kNoMemory);
    }
    if (!flat) {
        return Status::failure(
            "the middle between the nine-slice insets is not flat: its columns (or rows) differ, "
            "so stretching it would change the button; a texture anchored to the picture, an "
            "opened picture or shapes over the middle cause this.");
    }
    return Status::success();
}

Status RecipeRunner::writeNinePatch(const std::string& file, bool border, bool transparent,
                                    const NineSlice& slice) {
    // Set before the layout and rows are taken, because the export reads them.
    editor_.setBackgroundBorder(border);
    editor_.setTransparent(transparent);
    const Document& document = editor_.document();
    const ExportLayout layout = exportLayout(document, border);
    return writeNamedFile(file, [&] {
        const std::size_t rowBytes = 4 * static_cast<std::size_t>(layout.width);
        std::vector<std::uint8_t> inner(rowBytes);
        // The transparent picture bleeds its colours into its clear pixels; the frame around it
        // is not part of it and stays clear black.
        const PictureBytes whole =
            transparent ? transparentExport(document, layout) : PictureBytes();
        // Rows 0 and height + 1 are the frame around the picture; row y in between is the
        // picture's row y - 1. ninePatchRow adds the frame's columns and markers.
        const RowSource rows = [&](int y, std::uint8_t* out) {
            const bool picture = y >= 1 && y <= layout.height;
            const std::uint8_t* row = inner.data();
            if (picture && transparent) {
                row = whole.data() + rowBytes * static_cast<std::size_t>(y - 1);
            } else if (picture) {
                exportRow(document, layout, y - 1, inner.data());
            }
            ninePatchRow(slice, layout.width, layout.height, y, row, transparent, out);
        };
        // The PNG is 2 pixels wider and taller than the export, for the frame on each side.
        return writePngFile(file, layout.width + 2, layout.height + 2, rows, RowFormat::Bgra);
    });
}

}  // namespace quorix::cli
