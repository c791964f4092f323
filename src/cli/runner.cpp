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
#include "recipe/save_target.h"

namespace quorix::cli {

namespace {

const char* const kEmptyPicture = "The picture is empty: there is nothing to save.";
const char* const kNoMemory = "There is not enough memory for this picture.";

// A failure about `file`, named once: the readers and writers name the file in most of their
// reasons, the fixed texts of the commands do not.
Status fileFailure(const std::string& file, const std::string& reason) {
    const std::string name = shownFileName(file);
    if (reason.find(name) != std::string::npos)
        return Status::failure(reason);
    return Status::failure(name + ": " + reason);
}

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

}  // namespace

std::vector<std::string> HeadlessInterface::takeMessages() {
    std::vector<std::string> taken = std::move(messages_);
    messages_.clear();
    return taken;
}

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

void HeadlessInterface::reportFailure(Failure failure, const Problem& problem) {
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
    std::string text = englishText(problem);
    if (text.empty())
        text = "The step failed.";
    messages_.push_back(std::move(text));
}

Status HeadlessInterface::setClipboardImage(const Image&) {
    return Status::failure("There is no clipboard on the command line.");
}

bool shapeScalable(const ShapeStep& shape, int scale) {
    const auto within = [](int value, int bound) { return value >= -bound && value <= bound; };
    return scale >= 1 && scale <= kMaxScale && within(shape.x1, kMaxRecipeCoordinate) &&
           within(shape.y1, kMaxRecipeCoordinate) && within(shape.x2, kMaxRecipeCoordinate) &&
           within(shape.y2, kMaxRecipeCoordinate) &&
           within(shape.parameters.depth(), kMaxRecipeCoordinate) &&
           within(shape.parameters.radius(), kMaxRecipeCoordinate);
}

ShapeStep scaledShape(const ShapeStep& shape, int scale) {
    ShapeStep s = shape;
    s.x1 *= scale;
    s.y1 *= scale;
    s.x2 *= scale;
    s.y2 *= scale;
    // The far corner's pixel becomes a block of scale x scale pixels: its last column and row
    // are the outline's new far edge. With equal coordinates either point is the far one.
    (s.x2 >= s.x1 ? s.x2 : s.x1) += scale - 1;
    (s.y2 >= s.y1 ? s.y2 : s.y1) += scale - 1;
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (row.scales)
            s.parameters.set(row.parameter, s.parameters[row.parameter] * scale);
    }
    return s;
}

RecipeRunner::RecipeRunner(RunOptions options) : options_(std::move(options)) {}

RecipeRunner::RecipeRunner(RunOptions options, AssetRun run)
    : options_(std::move(options)), run_(std::move(run)) {}

std::string RecipeRunner::resolve(const std::string& file) const {
    const std::filesystem::path path(file);
    if (path.is_absolute() || options_.baseFolder.empty())
        return file;
    return (options_.baseFolder / path).string();
}

std::optional<StepFailure> RecipeRunner::run(const Recipe& recipe) {
    const RecipeState* state = run_.state ? &recipe.states.at(*run_.state) : nullptr;
    std::size_t shapes = 0;
    for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
        const bool isShape = std::holds_alternative<ShapeStep>(recipe.steps[i]);
        Status s = Status::success();
        if (state == nullptr) {
            s = runStep(recipe.steps[i]);
        } else {
            try {
                s = runStep(stepInState(recipe, i, shapes, state));
            } catch (const std::bad_alloc&) {
                s = Status::failure(kNoMemory);
            }
        }
        shapes += isShape ? 1 : 0;
        if (!s.ok())
            return StepFailure{i, s.message()};
    }
    return std::nullopt;
}

Status RecipeRunner::runStep(const Step& step) {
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
                          },
                          step);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(e.what());
    } catch (const std::bad_alloc&) {
        return Status::failure(kNoMemory);
    }
}

Status RecipeRunner::runNew(const NewStep& step) {
    const ColorWord color =
        step.background ? *step.background : editor_.newBackgroundColor(NewBackground::Surface);
    editor_.newDocument(color);
    return Status::success();
}

Status RecipeRunner::runOpen(const OpenStep& step) {
    const std::string file = resolve(step.file);
    editor_.open(FileSet::stagedFileFor(file));
    const std::vector<std::string> messages = ui_.takeMessages();
    if (!messages.empty())
        return fileFailure(file, joinedMessages(messages));
    return Status::success();
}

Status RecipeRunner::runTexture(const TextureStep& step) {
    const std::string file = resolve(step.file);
    if (options_.scale > 1)
        return loadScaledTexture(file);
    const Status loaded = editor_.loadTexture(FileSet::stagedFileFor(file));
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
    if (loaded.empty())
        return fileFailure(file, "The texture image has no pixels.");
    Image scaled;
    if (const Status s = scaledTexture(loaded, options_.scale, scaled); !s.ok())
        return fileFailure(file, s.message());
    loaded.clear();
    editor_.placeTexture(std::move(scaled));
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
        return Status::failure("no texture is in use; a texture step must come first");
    }
    editor_.setColorizeTexture(step.on);
    return Status::success();
}

Status RecipeRunner::runShape(const ShapeStep& step) {
    // A recipe's shapes always pass; a step built by other code is held to the same bounds.
    if (!shapeScalable(step, options_.scale)) {
        return Status::failure("the shape's points, depth and radius must lie within +-" +
                               std::to_string(kMaxRecipeCoordinate) + " and the scale be 1.." +
                               std::to_string(kMaxScale));
    }
    const ShapeStep s = scaledShape(step, options_.scale);
    const Status rendered = editor_.renderDrag(s.parameters, s.x1, s.y1, s.x2, s.y2);
    ui_.takeMessages();
    return rendered;
}

Status RecipeRunner::runUndo() {
    editor_.undo();
    return Status::success();
}

Status RecipeRunner::runRedo() {
    editor_.redo();
    return Status::success();
}

Status RecipeRunner::runSave(const SaveStep& step) {
    const std::string file = withSuffix(resolve(step.file), run_.fileSuffix);
    if (run_.sheetFrames != nullptr)
        return capture(file, step.border, step.transparent, *run_.sheetFrames);
    if (step.nineSlice)
        return saveNineSlice(file, step.border, step.transparent);
    return save(file, step.border, step.transparent);
}

Status RecipeRunner::capture(const std::string& file, bool border, bool transparent,
                             std::vector<SheetCapture>& frames) {
    if (const auto problem = saveTargetProblem("the file", file, transparent))
        return Status::failure(*problem);
    const Document& document = editor_.document();
    if (!document.UsedRect.hasContent())
        return fileFailure(file, kEmptyPicture);
    const bool alpha = transparent && *exportFormatForName(file) != ExportFormat::Bmp;
    try {
        const ExportLayout layout = exportLayout(document, border);
        SheetCapture kept;
        kept.file = file;
        kept.transparent = alpha;
        const ColorWord back = document.BackColor;
        kept.fill[0] = static_cast<std::uint8_t>(blueOf(back));
        kept.fill[1] = static_cast<std::uint8_t>(greenOf(back));
        kept.fill[2] = static_cast<std::uint8_t>(redOf(back));
        kept.fill[3] = alpha ? 0 : 255;
        kept.frame.width = layout.width;
        kept.frame.height = layout.height;
        const std::size_t row = static_cast<std::size_t>(layout.width) * 4;
        kept.frame.bgra.resize(row * static_cast<std::size_t>(layout.height));
        std::vector<std::uint8_t> opaque(static_cast<std::size_t>(layout.width) * 3);
        for (int y = 0; y < layout.height; ++y) {
            std::uint8_t* out = kept.frame.bgra.data() + row * static_cast<std::size_t>(y);
            if (alpha) {
                exportRowTransparent(document, layout, y, out);
                continue;
            }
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
    // Worked out in 64 bits: a texture within the image bound can be wider than int allows once
    // scaled.
    const std::int64_t width = std::int64_t{texture.width()} * scale;
    const std::int64_t height = std::int64_t{texture.height()} * scale;
    if (scale < 1 || scale > kMaxScale) {
        return Status::failure("a texture is scaled 1 to " + std::to_string(kMaxScale) +
                               " times, not " + std::to_string(scale));
    }
    if (!imageSizeAllowed(width, height)) {
        return Status::failure(
            "the texture is " + std::to_string(texture.width()) + " x " +
            std::to_string(texture.height()) + " pixels; scaled " + std::to_string(scale) +
            " times it would be " + std::to_string(width) + " x " + std::to_string(height) +
            ", more than the " + std::to_string(kMaxImageBytes >> 20) + " MiB an image may have.");
    }
    Image result(static_cast<int>(width), static_cast<int>(height), 0);
    for (int y = 0; y < result.height(); ++y) {
        const std::uint8_t* source = texture.row(y / scale);
        std::uint8_t* out = result.row(y);
        for (int x = 0; x < texture.width(); ++x) {
            for (int k = 0; k < scale; ++k, out += 3)
                std::memcpy(out, source + 3 * x, 3);
        }
    }
    scaled = std::move(result);
    return Status::success();
}

Status RecipeRunner::save(const std::string& file, bool border, bool transparent) {
    if (const auto problem = saveTargetProblem("the file", file, transparent))
        return Status::failure(*problem);
    if (!editor_.document().UsedRect.hasContent())
        return fileFailure(file, kEmptyPicture);
    editor_.setBackgroundBorder(border);
    editor_.setTransparent(transparent);
    return writeNamedFile(
        file, [&] { return editor_.writeExportFile(file, *exportFormatForName(file)); });
}

// Nine-slice output.

std::string nineSliceFileFor(const std::string& picture) {
    return std::filesystem::path(picture).replace_extension(".json").string();
}

bool isNinePatchName(const std::string& picture) {
    constexpr std::string_view kSuffix = ".9.png";
    if (picture.size() < kSuffix.size())
        return false;
    const std::string_view tail = std::string_view(picture).substr(picture.size() - kSuffix.size());
    return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

Status RecipeRunner::saveNineSlice(const std::string& file, bool border, bool transparent) {
    if (const auto problem = saveTargetProblem("the file", file, transparent))
        return Status::failure(*problem);
    if (!editor_.document().UsedRect.hasContent())
        return fileFailure(file, kEmptyPicture);
    const DrawnShape* button = editor_.newestShape();
    if (button == nullptr) {
        return fileFailure(file,
                           "no shape is drawn on this picture: the nine-slice insets are those "
                           "of the last shape drawn.");
    }
    const ExportLayout layout = exportLayout(editor_.document(), border);
    RenderSettings drawn;
    captureRenderSettings(drawn, button->parameters);
    const std::optional<NineSlice> slice =
        nineSliceFor(shapeGeometry(drawn, button->x1, button->y1, button->x2, button->y2),
                     drawn.Effects, layout);
    if (!slice) {
        return fileFailure(file,
                           "the last shape has no middle that stretches: it must be wider and "
                           "taller than twice its depth or corner radius and lie in the picture.");
    }
    if (isNinePatchName(file))
        return writeNinePatch(file, border, transparent, *slice);

    if (const Status saved = save(file, border, transparent); !saved.ok())
        return saved;
    const NineSliceInsets& n = slice->fixed;
    const std::string text = "{\"left\": " + std::to_string(n.left) +
                             ", \"top\": " + std::to_string(n.top) +
                             ", \"right\": " + std::to_string(n.right) +
                             ", \"bottom\": " + std::to_string(n.bottom) + "}\n";
    const std::string json = nineSliceFileFor(file);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (const Status written = writeFileAtomically(json, {bytes, text.size()}); !written.ok())
        return fileFailure(json, written.message());
    return Status::success();
}

Status RecipeRunner::writeNinePatch(const std::string& file, bool border, bool transparent,
                                    const NineSlice& slice) {
    editor_.setBackgroundBorder(border);
    editor_.setTransparent(transparent);
    const Document& document = editor_.document();
    const ExportLayout layout = exportLayout(document, border);
    return writeNamedFile(file, [&] {
        std::vector<std::uint8_t> inner(4 * static_cast<std::size_t>(layout.width));
        const RowSource rows = [&](int y, std::uint8_t* out) {
            const bool picture = y >= 1 && y <= layout.height;
            if (picture && transparent) {
                exportRowTransparent(document, layout, y - 1, inner.data());
            } else if (picture) {
                exportRow(document, layout, y - 1, inner.data());
            }
            ninePatchRow(slice, layout.width, layout.height, y, inner.data(), transparent, out);
        };
        return writePngFile(file, layout.width + 2, layout.height + 2, rows, RowFormat::Bgra);
    });
}

}  // namespace quorix::cli
