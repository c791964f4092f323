/*
 * Maps between the save dialog's filters, the export formats, their file extensions and their
 * settings words. offerSaveTypes ties these together at run time, keeping the default suffix and
 * the typed name in step with each type the user picks. The clipboard side writes a picture both
 * as a Qt image and as PNG bytes. It reads a picture back by trying PNG, then WebP, then Qt's
 * image, and splits a translucent one into colours and an alpha plane.
 */
#include "ui/document_files.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <span>

#include "codecs/png.h"
#include "codecs/webp.h"
#include "ui/image_convert.h"

namespace quorix {

namespace {

const char* const kPngMime = "image/png";
const char* const kWebpMime = "image/webp";

// A view of the array's bytes without a copy, valid only while `bytes` lives; the callers pass
// mime->data() in the same full expression as the decode, which keeps that temporary alive long
// enough.
std::span<const std::uint8_t> bytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

}  // namespace

QStringList DocumentFiles::openFilters() {
    return {tr("图片文件 (*.bmp *.png *.jpg *.jpeg *.webp)"), tr("Windows 位图 (*.bmp)"),
            tr("PNG 图片 (*.png)"), tr("JPEG 图片 (*.jpg *.jpeg)"), tr("WebP 图片 (*.webp)")};
}

QStringList DocumentFiles::saveFilters(ExportFormat first) {
    QStringList filters = {tr("Windows 位图 (*.bmp)"), tr("PNG 图片 (*.png)"),
                           tr("WebP 图片 (*.webp)")};
    // The format's enum value is used as its index in the list above; move() brings that entry to
    // the front and keeps the others in order.
    const auto index = static_cast<qsizetype>(first);
    filters.move(index, 0);
    return filters;
}

ExportFormat DocumentFiles::formatOfFilter(const QString& filter) {
    // The dialog names a chosen type by its whole filter, or, when it hides the patterns, by the
    // label it shows.
    for (const ExportFormat format : {ExportFormat::Bmp, ExportFormat::Png, ExportFormat::Webp}) {
        const QString whole = saveFilters(format).constFirst();
        // A label alone matches when the whole filter begins with it and " ("; e.g. "PNG 图片"
        // matches "PNG 图片 (*.png)".
        if (filter == whole || whole.startsWith(filter + QStringLiteral(" (")))
            return format;
    }
    // Fallbacks for a filter text that matched none of the above, judged by its trailing pattern;
    // anything else gives BMP.
    if (filter.endsWith(QStringLiteral("(*.png)")))
        return ExportFormat::Png;
    if (filter.endsWith(QStringLiteral("(*.webp)")))
        return ExportFormat::Webp;
    return ExportFormat::Bmp;
}

QString DocumentFiles::suffix(ExportFormat format) {
    switch (format) {
        case ExportFormat::Png:
            return QStringLiteral("png");
        case ExportFormat::Webp:
            return QStringLiteral("webp");
        case ExportFormat::Bmp:
            break;
    }
    return QStringLiteral("bmp");
}

QString DocumentFiles::withSuffix(const QString& name, ExportFormat format) {
    const QString wanted = suffix(format);
    // Only a picture's extension is replaced: "v1.2" keeps its ".2" and gets one added.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last slash and not directly after it, so a name such as ".png"
    // or a dot in a folder name is not taken for an extension.
    if (dot > slash + 1) {
        const QString current = name.mid(dot + 1).toLower();
        static const QStringList kPictureSuffixes = {QStringLiteral("bmp"), QStringLiteral("png"),
                                                     QStringLiteral("webp"), QStringLiteral("jpg"),
                                                     QStringLiteral("jpeg")};
        if (kPictureSuffixes.contains(current))
            return name.left(dot + 1) + wanted;
    }
    return name + QLatin1Char('.') + wanted;
}

void DocumentFiles::offerSaveTypes(QFileDialog& dialog, const QString& fileName,
                                   ExportFormat first) {
    dialog.setNameFilters(saveFilters(first));
    dialog.setDefaultSuffix(suffix(first));
    // completeBaseName drops the folders and only the last extension: "dir/a.b.bmp" gives "a.b",
    // which withSuffix turns into "a.b.bmp" since "b" is no picture extension.
    dialog.selectFile(withSuffix(QFileInfo(fileName).completeBaseName(), first));
    // The chosen type sets the extension of the name in the name field, as typed so far, and
    // the suffix of a name typed later without one.
    QFileDialog* d = &dialog;
    QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString& filter) {
        const ExportFormat chosen = formatOfFilter(filter);
        d->setDefaultSuffix(suffix(chosen));
        auto* nameField = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // An empty name field stays empty rather than getting a bare extension.
        if (nameField == nullptr || nameField->text().isEmpty())
            return;
        nameField->setText(withSuffix(nameField->text(), chosen));
    });
}

std::string DocumentFiles::settingOf(ExportFormat format) {
    return suffix(format).toStdString();
}

std::optional<ExportFormat> DocumentFiles::formatOfSetting(const std::string& word) {
    // settingOf gives the bare suffix, so a dot is added before the lookup by extension.
    return exportFormatForName("." + word);
}

void DocumentFiles::putOnClipboard(const Image& opaque, const std::vector<std::uint8_t>& png) {
    // setMimeData hands the QMimeData over to the clipboard, which owns and deletes it.
    auto* mime = new QMimeData;
    mime->setImageData(toQImage(opaque));
    mime->setData(
        QString::fromLatin1(kPngMime),
        QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::optional<std::pair<Image, CoveragePlane>> DocumentFiles::fromClipboard() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr)
        return std::nullopt;
    if (mime->hasFormat(QString::fromLatin1(kPngMime))) {
        PngPicture picture;
        if (decodePng(bytesOf(mime->data(QString::fromLatin1(kPngMime))), picture).ok())
            return std::make_pair(std::move(picture.image), std::move(picture.alpha));
    }
    // A WebP file's bytes, as a browser or a file manager copies them; Qt has no reader for it.
    if (mime->hasFormat(QString::fromLatin1(kWebpMime))) {
        WebpPicture picture;
        if (decodeWebp(bytesOf(mime->data(QString::fromLatin1(kWebpMime))), picture).ok())
            return std::make_pair(std::move(picture.image), std::move(picture.alpha));
    }
    if (!mime->hasImage())
        return std::nullopt;
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull())
        return std::nullopt;
    if (!image.hasAlphaChannel())
        return std::make_pair(fromQImage(image), CoveragePlane());
    // Straight (not premultiplied) alpha, then the colours and the alpha apart. A picture whose
    // every pixel is opaque is taken as an opaque one is.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Every pixel starts opaque (255) and is overwritten by the loop below.
    CoveragePlane alpha(argb.width(), argb.height(), 255);
    bool translucent = false;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            alpha.row(y)[x] = static_cast<std::uint8_t>(qAlpha(line[x]));
            // The loop runs to the end even after a translucent pixel is found, since it also
            // fills the plane.
            translucent = translucent || qAlpha(line[x]) != 255;
        }
    }
    if (!translucent)
        return std::make_pair(fromQImage(image), CoveragePlane());
    // fromQImage of the straight ARGB32 copy keeps each pixel's colour channels and drops its
    // alpha, which is carried by the plane.
    return std::make_pair(fromQImage(argb), std::move(alpha));
}

}  // namespace quorix
