/*
 * Checks a save target's file name: exportFormatForName must recognise its extension, and a
 * transparent save is refused for BMP. Each reason puts `what` first, then the shown file name.
 */
#include "recipe/save_target.h"

#include "base/shown_text.h"
#include "codecs/picture_file.h"

namespace quorix {

std::optional<std::string> saveTargetProblem(const std::string& what, const std::string& file,
                                             bool transparent) {
    const std::optional<ExportFormat> format = exportFormatForName(file);
    if (!format) {
        return what + " \"" + shownFileName(file) +
               "\" names no format to save in: the name must end in " + kExportExtensions +
               " (any letter case)";
    }
    if (transparent && *format == ExportFormat::Bmp) {
        return what + " \"" + shownFileName(file) +
               "\" is a BMP, which carries no alpha: a transparent picture must be saved as "
               ".png or .webp";
    }
    // Any recognised format other than BMP passes, and so does BMP without transparency.
    return std::nullopt;
}

}  // namespace quorix
