/*
 * Tests the texture chooser dialog against a temporary folder that initTestCase fills once with
 * pictures of several formats, letter cases and broken contents. Each test gets a fresh parent
 * widget and dialog from init, and cleanup destroys them. Tests drive the dialog's own file list
 * through child widgets found by object name, then grab the "PaintPanel" preview and compare its
 * pixels through firstDifference, which returns an empty string on a match or a description of the
 * first mismatch. The preview decodes asynchronously: a paint starts the decode, previewPending
 * reports it running and previewSettles waits for it. Modal runs through Execute are driven from
 * inside their own event loop by whenModalOpens callbacks.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "base/memory_budget.h"
#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/png.h"
#include "codecs/webp.h"
#include "support/scoped_memory_limit.h"
#include "tool_test_support.h"
#include "ui/image_convert.h"
#include "ui/tex_dialog.h"
#include "ui/tool_window_parts.h"

using namespace quorix;
using testing::firstDifference;
using testing::whenModalOpens;

namespace {

// Types a name into the dialog's file name box, as the user would.
void typeFileName(QFileDialog& dialog, const QString& name) {
    // The line edit is found by its object name in the non-native dialog, which settings checks
    // through DontUseNativeDialog; selectAll makes the typed name replace any text already there
    // instead of being appended to it.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // On failure QVERIFY returns from this helper only, but the failure is still recorded against
    // the running test.
    QVERIFY(edit != nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, name);
}

// An opaque single-colour image, used both to write test files and as the expected tile; a 1 x 1
// solid tiles to the same picture as a larger one of the same colour.
QImage solid(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A BMP whose header is well formed but whose picture has no pixels.
QByteArray zeroSizedBmp() {
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the pixel offset
    // equals the file size and no pixel bytes follow.
    QByteArray bytes(54, '\0');
    // Writes `value` little-endian, lowest byte first: put(2, 54, 4) stores 0x36, 0, 0, 0.
    auto put = [&](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54, 4);   // file size
    put(10, 54, 4);  // pixel offset
    put(14, 40, 4);  // info header size
    // Width and height of 0 make the picture empty; compression and the remaining fields stay 0.
    put(18, 0, 4);   // width
    put(22, 0, 4);   // height
    put(26, 1, 2);   // planes
    put(28, 24, 2);  // bits per pixel
    return bytes;
}

}  // namespace

// dir_ lives for the whole run and is filled once; main_ and dialog_ are rebuilt for every test.
class TexDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settings();
    void listsPictureFilesInAnyLetterCase();
    void previewSitsBelowTheStandardControls();
    void preview_data();
    void preview();
    void selectionIsLoadedAtPaintTimeOncePerChange();
    void previewSurvivesReopeningUntilTheSelectionChanges();
    void previewKeepsOnlyWhatItShows();
    void paintOnlyStartsTheDecode();
    void decodeForAnEarlierSelectionIsDropped();
    void largePngIsDecodedOnlyAsFarAsShown();
    void executeReturnsTheChosenFile();
    void theChosenFileMustExist();

  private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Makes `name` the current item of the dialog's file list, as a click would; false while the
    // list does not show it yet.
    bool select(const QString& name) {
        auto* view = dialog_->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (view == nullptr)
            return false;
        const QModelIndex root = view->rootIndex();
        // The list may still be filling when this runs, so callers retry it under QTRY_VERIFY.
        // Names are compared exactly, so letter case must match.
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex index = view->model()->index(row, 0, root);
            if (index.data().toString() == name) {
                // ClearAndSelect changes the current item and the selection together, so the
                // dialog sees a single selection change.
                view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
                return true;
            }
        }
        return false;
    }
    QWidget* panel() { return dialog_->findChild<QWidget*>(QStringLiteral("PaintPanel")); }
    // Paints the box, which starts the decode of a changed selection, and waits until the
    // preview shows the decode of the current selection.
    bool previewSettles() {
        panel()->grab();
        // qWaitFor keeps handling events so the decode result can arrive; after 20 s it gives up
        // and returns false.
        return QTest::qWaitFor([this] { return !dialog_->previewPending(); }, 20000);
    }
    // The preview's inner area, once settled, against a tiling of `image` from (2, 2), within
    // `tolerance` per channel.
    QString previewShowsTiled(const QImage& image, int tolerance = 0) {
        if (!previewSettles())
            return QStringLiteral("the preview's decode did not end");
        // A second grab, because the first one was taken before the decode had finished.
        const QImage shown = panel()->grab().toImage();
        // The 2-pixel frame is left out: a panel 200 x 150 gives an inner rectangle of 196 x 146
        // at (2, 2).
        const QRect inner(2, 2, shown.width() - 4, shown.height() - 4);
        return firstDifference(shown, inner, [&](int x, int y) {
            // The tile origin is (2, 2): with a 3 x 2 image, panel pixel (7, 5) is compared with
            // image pixel (2, 1).
            const QRgb want = image.pixel((x - 2) % image.width(), (y - 2) % image.height());
            const QRgb got = shown.pixel(x, y);
            const bool close = qAbs(qRed(want) - qRed(got)) <= tolerance &&
                               qAbs(qGreen(want) - qGreen(got)) <= tolerance &&
                               qAbs(qBlue(want) - qBlue(got)) <= tolerance;
            // The callback yields the wanted colour, so returning the pixel actually shown makes
            // any pixel within tolerance count as a match.
            return close ? got : want;
        });
    }
    QString previewShowsNothing() {
        if (!previewSettles())
            return QStringLiteral("the preview's decode did not end");
        return previewShowsNothingYet();
    }
    // The preview's inner area as the next paint leaves it, without waiting for a decode.
    QString previewShowsNothingYet() {
        const QImage shown = panel()->grab().toImage();
        // An empty preview shows only the palette's button face colour.
        const QRgb face = panel()->palette().color(QPalette::Button).rgb();
        return firstDifference(shown, QRect(2, 2, shown.width() - 4, shown.height() - 4),
                               [&](int, int) { return face; });
    }
    QString frameIsSunken() {
        const QImage shown = panel()->grab().toImage();
        const int w = shown.width();
        const int h = shown.height();
        return firstDifference(shown, QRect(0, 0, w, h), [&](int x, int y) {
            // Frame pixels get their sunken colour; inside pixels get nullopt and fall back to
            // their own value, so only the frame is checked.
            return testing::sunkenFrameColor(x, y, w, h, panel()->palette())
                .value_or(shown.pixel(x, y));
        });
    }

    QTemporaryDir dir_;
    std::unique_ptr<QWidget> main_;
    // Parented to main_ in init; cleanup must therefore reset it before main_.
    std::unique_ptr<TTexDialog> dialog_;
};

void TexDialogTest::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(testing::patternQImage(3, 2).save(path("a.bmp"), "BMP"));
    QVERIFY(solid(16, 16, qRgb(200, 40, 90)).save(path("b.jpg"), "JPG", 100));
    QVERIFY(solid(16, 8, qRgb(30, 160, 60)).save(path("C.JPG"), "JPG", 100));
    QVERIFY(solid(8, 8, qRgb(90, 90, 220)).save(path("d.jpeg"), "JPG", 100));
    // JPEG data under a .bmp name; preview_data expects it to show nothing.
    QVERIFY(solid(8, 8, qRgb(90, 90, 220)).save(path("f.bmp"), "JPG", 100));
    QVERIFY(solid(5, 3, qRgb(12, 200, 130)).save(path("p.png"), "PNG"));
    // 150 x 200, larger than the preview area, so only part of it can show.
    QVERIFY(testing::patternQImage(150, 200).save(path("E.BMP"), "BMP"));
    // Quality 100 keeps decoded JPEG colours within the tolerance of 3 used in preview_data.
    QVERIFY(testing::patternQImage(1200, 900).save(path("large.jpg"), "JPG", 100));
    // A WebP as the window saves it: 6 x 4 of one colour (blue, green, red).
    QVERIFY(writeWebpFile(
                path("w.WEBP").toStdString(), 6, 4,
                [](int, std::uint8_t* row) {
                    for (int x = 0; x < 6; ++x) {
                        // The row is in blue, green, red order, so the picture is RGB (230, 70,
                        // 40), as preview_data expects.
                        row[3 * x] = 40;
                        row[3 * x + 1] = 70;
                        row[3 * x + 2] = 230;
                    }
                },
                RowFormat::Bgr)
                .ok());
    QVERIFY(QDir(dir_.path()).mkdir("sub"));
    QFile bad(path("bad.bmp"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("no picture at all");
    bad.close();
    QFile zero(path("zero.bmp"));
    QVERIFY(zero.open(QIODevice::WriteOnly));
    zero.write(zeroSizedBmp());
    zero.close();
    // An empty non-picture file; the listing test expects it to be left out.
    QFile text(path("x.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
}

void TexDialogTest::init() {
    main_ = std::make_unique<QWidget>();
    main_->setGeometry(100, 100, 268, 320);
    dialog_ = std::make_unique<TTexDialog>(main_.get());
    // Every test starts in the folder filled by initTestCase.
    dialog_->setStartingFolder(dir_.path());
}

void TexDialogTest::cleanup() {
    // The dialog goes first: deleting main_ first would delete its child dialog and leave dialog_
    // dangling.
    dialog_.reset();
    main_.reset();
}

void TexDialogTest::settings() {
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("选择纹理      "));
    QCOMPARE(dialog_->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog_->acceptMode(), QFileDialog::AcceptOpen);
    QVERIFY(dialog_->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(!dialog_->isSizeGripEnabled());
    auto* types = dialog_->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types != nullptr);
    // A single filter entry.
    QCOMPARE(types->count(), 1);
    QCOMPARE(types->itemText(0), QStringLiteral("纹理文件      (*.bmp, *.jpg, *.jpeg, *.png)"));
    QCOMPARE(dialog_->directory().absolutePath(), QDir(dir_.path()).absolutePath());
    // Before any selection there is nothing to preview.
    QVERIFY(!dialog_->previewValid());
}

void TexDialogTest::listsPictureFilesInAnyLetterCase() {
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    auto* view = dialog_->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QVERIFY(view != nullptr);
    const auto listed = [&] {
        QStringList names;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            names << view->model()->index(row, 0, root).data().toString();
        }
        // Sorting removes any dependence on the model's own order; the sort is case-sensitive, so
        // "C.JPG" and "E.BMP" come before "a.bmp".
        names.sort();
        return names;
    };
    const QStringList expected{"C.JPG", "E.BMP",     "a.bmp", "b.jpg", "bad.bmp", "d.jpeg",
                               "f.bmp", "large.jpg", "p.png", "sub",   "w.WEBP",  "zero.bmp"};
    // Retried until the list has finished filling.
    QTRY_COMPARE(listed(), expected);
}

void TexDialogTest::previewSitsBelowTheStandardControls() {
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    const QRect box = panel()->geometry();
    QCOMPARE(box.left(), 8);
    // QRect::right is left + width - 1: a dialog 400 wide whose box ends at 391 leaves a margin of
    // 8.
    QCOMPARE(dialog_->width() - 1 - box.right(), 8);
    QCOMPARE(dialog_->height() - 1 - box.bottom(), 8);
    QVERIFY(box.height() >= 100);
    auto* types = dialog_->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // The combo box's bottom edge in dialog coordinates, the lowest of the standard controls
    // checked here.
    const int controlsBottom = types->mapTo(dialog_.get(), QPoint(0, types->height())).y();
    QVERIFY2(box.top() >= controlsBottom, qPrintable(QString::number(controlsBottom)));
    // The inner "PaintBox" fills the panel exactly, from its top-left corner.
    QCOMPARE(dialog_->findChild<QWidget*>(QStringLiteral("PaintBox"))->geometry(),
             QRect(QPoint(0, 0), box.size()));
    // Not resizable.
    QCOMPARE(dialog_->minimumSize(), dialog_->size());
    QCOMPARE(dialog_->maximumSize(), dialog_->size());
}

void TexDialogTest::preview_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("expected");  // null: no preview
    QTest::addColumn<int>("tolerance");
    // Lossless formats must match exactly; JPEG rows allow 3 per channel.
    QTest::newRow("BMP, tiled") << "a.bmp" << testing::patternQImage(3, 2) << 0;
    QTest::newRow("BMP larger than the area") << "E.BMP" << testing::patternQImage(150, 200) << 0;
    QTest::newRow("lower-case .jpg") << "b.jpg" << solid(16, 16, qRgb(200, 40, 90)) << 3;
    QTest::newRow("upper-case .JPG") << "C.JPG" << solid(16, 8, qRgb(30, 160, 60)) << 3;
    QTest::newRow(".jpeg is a JPEG too") << "d.jpeg" << solid(8, 8, qRgb(90, 90, 220)) << 3;
    QTest::newRow("a JPEG named .bmp fails as a bitmap") << "f.bmp" << QImage() << 0;
    QTest::newRow("PNG") << "p.png" << solid(5, 3, qRgb(12, 200, 130)) << 0;
    QTest::newRow("WebP") << "w.WEBP" << solid(6, 4, qRgb(230, 70, 40)) << 0;
    QTest::newRow("a folder") << "sub" << QImage() << 0;
    QTest::newRow("not a picture") << "bad.bmp" << QImage() << 0;
    QTest::newRow("zero-sized picture") << "zero.bmp" << QImage() << 0;
}

void TexDialogTest::preview() {
    QFETCH(QString, name);
    QFETCH(QImage, expected);
    QFETCH(int, tolerance);
    // Every name is offered, as typed-in names are chosen.
    dialog_->setNameFilter(QStringLiteral("(*)"));
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    // Retried while the folder listing fills.
    QTRY_VERIFY(select(name));
    const QString wrong =
        expected.isNull() ? previewShowsNothing() : previewShowsTiled(expected, tolerance);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The preview is valid exactly when a picture was expected.
    QCOMPARE(dialog_->previewValid(), !expected.isNull());
    // The sunken frame must show in every row, whether or not a picture was expected.
    const QString frame = frameIsSunken();
    QVERIFY2(frame.isEmpty(), qPrintable(frame));
}

void TexDialogTest::selectionIsLoadedAtPaintTimeOncePerChange() {
    const QString file = path("changing.bmp");
    QVERIFY(solid(4, 4, qRgb(10, 20, 30)).save(file, "BMP"));
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    QTRY_VERIFY(select("changing.bmp"));
    // Changed on disk after the selection, before the paint: the paint reads the new pixels.
    QVERIFY(solid(4, 4, qRgb(40, 50, 60)).save(file, "BMP"));
    // A 1 x 1 solid tiles to the same uniform fill as the 4 x 4 file, so only its colour is
    // checked.
    QString wrong = previewShowsTiled(solid(1, 1, qRgb(40, 50, 60)));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Further paints without a selection change keep what was loaded.
    QVERIFY(solid(4, 4, qRgb(70, 80, 90)).save(file, "BMP"));
    // Forces paints without a selection change; the preview must still show the colour read before
    // the file was rewritten.
    dialog_->repaint();
    QCoreApplication::processEvents();
    wrong = previewShowsTiled(solid(1, 1, qRgb(40, 50, 60)));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Two changes before one paint: the item selected at paint time is loaded.
    QVERIFY(select("a.bmp"));
    QVERIFY(select("changing.bmp"));
    wrong = previewShowsTiled(solid(1, 1, qRgb(70, 80, 90)));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Removed so the folder again holds only the files from initTestCase.
    QFile::remove(file);
}

void TexDialogTest::previewSurvivesReopeningUntilTheSelectionChanges() {
    QString seen;
    // Runs inside Execute's modal loop; reject ends that loop, so Execute returns false.
    whenModalOpens([&](QWidget*) {
        QTRY_VERIFY(select("a.bmp"));
        seen = previewShowsTiled(testing::patternQImage(3, 2));
        dialog_->reject();
    });
    QVERIFY(!dialog_->Execute());
    QVERIFY2(seen.isEmpty(), qPrintable(seen));

    bool validOnOpening = false;
    QString afterChange = QStringLiteral("not run");
    whenModalOpens([&](QWidget*) {
        // Read before anything is painted: the preview from the earlier run is still valid.
        validOnOpening = dialog_->previewValid();
        seen = previewShowsTiled(testing::patternQImage(3, 2));
        // A folder has no preview, so this selection change must clear the preview.
        QTRY_VERIFY(select("sub"));
        afterChange = previewShowsNothing();
        dialog_->reject();
    });
    QVERIFY(!dialog_->Execute());
    QVERIFY(validOnOpening);
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
    QVERIFY2(afterChange.isEmpty(), qPrintable(afterChange));
}

void TexDialogTest::previewKeepsOnlyWhatItShows() {
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    const QSize box = panel()->size();
    for (const QString& name : {QStringLiteral("E.BMP"), QStringLiteral("large.jpg")}) {
        QTRY_VERIFY(select(name));
        // The whole picture as the texture loader reads it.
        quorix::Image whole;
        const std::string file = QFile::encodeName(path(name)).toStdString();
        // The reference is decoded by the program's own codecs, so the preview is compared with
        // the same decode.
        QVERIFY(name.endsWith(".jpg") ? quorix::readJpegFile(file, whole).ok()
                                      : quorix::readBmpFile(file, whole).ok());
        const QString wrong = previewShowsTiled(quorix::toDisplayImage(whole));
        QVERIFY2(wrong.isEmpty(), qPrintable(name + ": " + wrong));
        QVERIFY(dialog_->previewValid());
        // The stored preview must be no larger than the box, e.g. within the box for the 1200 x
        // 900 JPEG.
        const QImage kept = dialog_->previewImage();
        QVERIFY2(kept.width() <= box.width() && kept.height() <= box.height(),
                 qPrintable(QStringLiteral("%1: %2 x %3 kept for a box of %4 x %5")
                                .arg(name)
                                .arg(kept.width())
                                .arg(kept.height())
                                .arg(box.width())
                                .arg(box.height())));
    }
}

void TexDialogTest::paintOnlyStartsTheDecode() {
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    QTRY_VERIFY(select("E.BMP"));
    // The paint that meets the new selection returns before the picture is decoded: the
    // window's thread never waits for a decode, and the box stays empty meanwhile.
    const QString empty = previewShowsNothingYet();
    QVERIFY2(empty.isEmpty(), qPrintable(empty));
    QVERIFY(!dialog_->previewValid());
    // The decode has started but has not delivered a result yet.
    QVERIFY(dialog_->previewPending());
    // The picture is shown once its decode is done.
    QTRY_VERIFY(dialog_->previewValid());
    const QString wrong = previewShowsTiled(testing::patternQImage(150, 200));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TexDialogTest::decodeForAnEarlierSelectionIsDropped() {
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    QList<QSize> shown;
    connect(dialog_.get(), &TTexDialog::previewShown, this,
            [&] { shown << (dialog_->previewValid() ? dialog_->previewImage().size() : QSize()); });
    QTRY_VERIFY(select("E.BMP"));
    panel()->grab();  // starts the decode of E.BMP
    QVERIFY(dialog_->previewPending());
    // Another selection before that decode is done: E.BMP is never shown, a.bmp is.
    QVERIFY(select("a.bmp"));
    const QString empty = previewShowsNothingYet();
    QVERIFY2(empty.isEmpty(), qPrintable(empty));
    const QString wrong = previewShowsTiled(testing::patternQImage(3, 2));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Exactly one signal: E.BMP's decode produced nothing visible.
    QCOMPARE(shown, QList<QSize>{QSize(3, 2)});
}

void TexDialogTest::largePngIsDecodedOnlyAsFarAsShown() {
    // 3000 x 3000 pixels: 27 MB decoded whole, more than the budget leaves below. Written row
    // by row (blue, green, red), in the pattern of testing::patternImage.
    constexpr int kSide = 3000;
    const QString file = path("large.png");
    const Status written = writePngFile(
        QFile::encodeName(file).toStdString(), kSide, kSide, [](int y, std::uint8_t* out) {
            for (int x = 0; x < kSide; ++x) {
                const ColorWord c = testing::patternColor(x, y);
                out[3 * x] = static_cast<std::uint8_t>(blueOf(c));
                out[3 * x + 1] = static_cast<std::uint8_t>(greenOf(c));
                out[3 * x + 2] = static_cast<std::uint8_t>(redOf(c));
            }
        });
    QVERIFY2(written.ok(), written.message().c_str());
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    {
        // Allows 12 << 20 = 12,582,912 bytes beyond current use, under the 27,000,000 bytes of a
        // whole 3000 x 3000 decode at 3 bytes a pixel.
        const testing::ScopedMemoryLimit limit(memoryInUse() + (std::int64_t{12} << 20));
        QTRY_VERIFY(select("large.png"));
        const QSize box = panel()->size();
        // The top-left box-sized part of the large pattern equals a pattern of the box's size, so
        // tiling that smaller pattern gives the expected pixels.
        const QString wrong = previewShowsTiled(testing::patternQImage(box.width(), box.height()));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY(dialog_->previewValid());
    }
    // Removed after the limit's scope has ended.
    QFile::remove(file);
}

void TexDialogTest::executeReturnsTheChosenFile() {
    whenModalOpens([&](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(dialog_.get()));
        typeFileName(*dialog_, "b.jpg");
        static_cast<QDialog*>(dialog_.get())->accept();  // the dialog's own check runs
    });
    QVERIFY(dialog_->Execute());
    // The returned path is the full path in the test folder, not just the typed name.
    QCOMPARE(dialog_->chosenFile(), path("b.jpg"));

    // A rejected run reports no choice.
    whenModalOpens([&](QWidget*) { dialog_->reject(); });
    QVERIFY(!dialog_->Execute());
}

void TexDialogTest::theChosenFileMustExist() {
    bool warned = false;
    bool stayedOpen = false;
    whenModalOpens([&](QWidget*) {
        typeFileName(*dialog_, "missing.bmp");
        // Qt tells the user in a modal message box, which the accept waits for.
        auto* poll = new QTimer;
        // poll is captured by value and deleted with deleteLater, so the timer outlives the
        // current slot call.
        connect(poll, &QTimer::timeout, [&, poll] {
            QWidget* box = QApplication::activeModalWidget();
            if (box != nullptr && box != dialog_.get()) {
                poll->stop();
                poll->deleteLater();
                warned = true;
                box->close();
            }
        });
        poll->start(10);
        static_cast<QDialog*>(dialog_.get())->accept();  // the dialog's own check runs
        // Once the box is closed, accept has returned; a dialog still shown means the missing name
        // was refused.
        stayedOpen = dialog_->isVisible();
        // Ends the modal run, so Execute returns false.
        dialog_->reject();
    });
    QVERIFY(!dialog_->Execute());
    QVERIFY(warned);
    QVERIFY(stayedOpen);
}

// Creates the application and runs the private slots in their declared order, with init and
// cleanup around each one.
QTEST_MAIN(TexDialogTest)
#include "tst_tex_dialog.moc"
