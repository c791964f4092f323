#pragma once

#include <QCoreApplication>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/coverage.h"
#include "base/image.h"
#include "codecs/picture_file.h"

namespace quorix {

// The file types of the document dialogs and the pictures of the clipboard.
class DocumentFiles {
    Q_DECLARE_TR_FUNCTIONS(DocumentFiles)

  public:
    // The open dialog's filters: every picture it reads first, then each kind alone.
    static QStringList openFilters();

    // The save dialog's filters, one per format, `first` first.
    static QStringList saveFilters(ExportFormat first);
    // The format of a save filter as saveFilters gives it, or of its label alone (the text
    // before the patterns), as a dialog that hides the patterns reports the chosen type.
    static ExportFormat formatOfFilter(const QString& filter);
    // "bmp", "png" or "webp".
    static QString suffix(ExportFormat format);

    // `name` with the extension of `format`: a picture's extension (.bmp, .png, .webp, .jpg,
    // .jpeg, in any case) is replaced, any other name gets it added.
    static QString withSuffix(const QString& name, ExportFormat format);
    // Sets up a save dialog with saveFilters(first): `fileName`'s extension becomes that type's,
    // and a type chosen later changes the extension of the name in the dialog's name field and
    // the default suffix.
    static void offerSaveTypes(QFileDialog& dialog, const QString& fileName, ExportFormat first);

    // The settings word of a format and back; unknown words give nullopt.
    static std::string settingOf(ExportFormat format);
    static std::optional<ExportFormat> formatOfSetting(const std::string& word);

    // Puts the opaque picture (as an image) and the PNG with alpha (MIME image/png) on the
    // system clipboard together.
    static void putOnClipboard(const Image& opaque, const std::vector<std::uint8_t>& png);
    // The clipboard's picture: from its image/png data when that decodes, else from its
    // image/webp data when that decodes, else from its image.
    // The alpha plane is empty when every pixel is opaque. nullopt when it holds no picture.
    static std::optional<std::pair<Image, CoveragePlane>> fromClipboard();
};

}  // namespace quorix
