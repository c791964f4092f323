// The commands as the main window runs them: the save prompt and its answers, the file dialogs
// and their set-up, open, save, drop, paste and copy through the system clipboard, the options,
// the window fitted around an imported image, the close request and the error report.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "codecs/bmp.h"
#include "codecs/webp.h"
#include "document/export.h"
#include "ui/app_windows.h"
#include "ui/canvas.h"
#include "ui/canvas_drag.h"
#include "ui/image_convert.h"
#include "ui/main_window.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

// Drives the main window's commands by triggering its actions by object name, then inspects the
// document, the window title, the clipboard and the files written. The fixture's dialogs object
// stands in for the user. Answers queued in boxAnswers and fileAnswers go to the next message
// boxes and file dialogs in order, every box and file dialog shown is recorded, and a file dialog
// with no queued answer counts as cancelled. init gives each test a fresh temporary folder and
// fresh windows, and cleanup stops the windows before removing the folder. A few tests use real
// parts instead: a separate AppWindows with a modal runner answered from the keyboard, and the
// application's error reporter; the metatype declaration lets QMessageBox::StandardButton be a
// data column.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestCommands : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void savePromptLooksAsItShould();
    void savePromptAnswers_data();
    void savePromptAnswers();
    void openDialogIsSetUpForDocuments();
    void saveAsDialogIsSetUpForDocuments();
    void saveAsOffersTheLastUsedTypeFirst();
    void saveAsRefusesATypedUnknownExtension();
    void exportRecipeWritesTheChosenJsonFile();
    void exportRecipeRefusalIsReported();
    void transparentOptionPutsAPngWithAlphaOnTheClipboard();
    void openReadsTheChosenFile();
    void openOfAnInvalidFileSaysSo();
    void cancelledOpenChangesNothing();
    void saveWritesTheExportWithoutADialog();
    void dropOpensTheFirstLocalFile_data();
    void dropOpensTheFirstLocalFile();
    void dropOfAWebAddressIsRefused();
    void pasteTakesAnyImageFormat_data();
    void pasteTakesAnyImageFormat();
    void pasteWithoutAnImageSaysSoAndAsksNothing();
    void pasteTakesWebpBytes();
    void copyPutsTheExportOnTheClipboard();
    void backgroundBorderOptionShapesTheExport();
    void smoothingOptionReachesTheRender();
    void windowIsFittedAroundAnImportedImage();
    void maximisedWindowKeepsItsSize();
    void closeRequestAsksTheSavePrompt_data();
    void closeRequestAsksTheSavePrompt();
    void failedSaveIsReportedAndTheProgramGoesOn();
    void failureEscapingACommandIsReported();
    void failureEscapingAnEventHandlerIsReported();
    void realSavePromptAnswersFromTheKeyboard_data();
    void realSavePromptAnswersFromTheKeyboard();
    void insertTextCentresALabelInTheLastShape();
    void openedIconWaitsForAClickAndEscapeGivesItUp();

  private:
    // Returns the document of the fixture's form, which is read after each command; the reference
    // is only good while the windows run.
    const Document& doc() { return form().editor().document(); }
    // Returns a path in this test's folder; the file need not exist.
    QString tempFile(const QString& name) { return folder->filePath(name); }
    // Returns whether the form accepted the drop.
    bool dropUrls(const QList<QUrl>& urls) { return dropUrlsOn(form(), urls); }
    // Shape settings taken from the fixture's windows by positionsOf, used to set up a reference
    // editor with the same choices.
    ShapeParameters positions() { return positionsOf(*windows); }

    // Held by pointer so that init can make a new folder for every test and cleanup can remove it
    // after the windows stop.
    std::unique_ptr<QTemporaryDir> folder;
    // The user interface for the reference Editor, which draws outside the windows.
    FakeUserInterface silent = referenceUser();
};

void TestCommands::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(startWindows());
}

void TestCommands::cleanup() {
    stopWindows();
    folder.reset();
}

// A drawn shape makes the document modified, so New asks to save first; the box is recorded
// without being answered.
void TestCommands::savePromptLooksAsItShould() {
    drawShape();
    action("newBlackAction")->trigger();
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    const SeenBox& box = dialogs->boxes[0];
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.title, QStringLiteral("Quorix"));
    // The text is compared exactly, trailing space included.
    QCOMPARE(box.text, QStringLiteral("保存更改吗？ "));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.defaultButton, QMessageBox::Yes);
}

// Columns are the box answer, whether Save As gets a file, whether the document is replaced by the
// new white picture, and whether the file is written.
void TestCommands::savePromptAnswers_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("chooseFile");  // for Yes: a file is chosen, or the dialog cancelled
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes, file chosen") << QMessageBox::Yes << true << true << true;
    QTest::newRow("Yes, dialog cancelled") << QMessageBox::Yes << false << false << false;
    QTest::newRow("No") << QMessageBox::No << false << true << false;
    QTest::newRow("Cancel") << QMessageBox::Cancel << false << false << false;
    // Escape stands for closing the box without a button, and it acts as Cancel.
    QTest::newRow("box closed") << QMessageBox::Escape << false << false << false;
}

void TestCommands::savePromptAnswers() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, chooseFile);
    QFETCH(bool, replaced);
    QFETCH(bool, saved);
    drawShape();
    // Both are taken before New runs, since a replaced document no longer holds them; the saved
    // file is compared with the export, not with the work bitmap.
    const Image drawn = doc().WorkBitmap;
    const Image exported = form().editor().exportBitmap();
    const QString target = tempFile(QStringLiteral("answer.bmp"));
    dialogs->boxAnswers.push_back(answer);
    if (chooseFile)
        dialogs->fileAnswers.push_back(target);

    action("newWhiteAction")->trigger();

    // Yes always runs Save As, preset with the document's name.
    const bool yes = answer == QMessageBox::Yes;
    // Yes with a file saves and then replaces; Yes with the dialog cancelled does neither; No
    // replaces without saving; Cancel and Escape keep the drawing. Only Yes opens a file dialog.
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{yes ? 1u : 0u});
    if (yes) {
        QCOMPARE(dialogs->fileDialogs[0].acceptMode, QFileDialog::AcceptSave);
        // The unsaved document's name, New.bmp, is preset in the dialog.
        QCOMPARE(QFileInfo(dialogs->fileDialogs[0].selectedFiles.value(0)).fileName(),
                 QStringLiteral("New.bmp"));
    }
    QCOMPARE(QFile::exists(target), saved);
    if (saved) {
        Image written;
        QVERIFY(readBmpFile(target.toStdString(), written).ok());
        QVERIFY(written == exported);
    }
    if (replaced) {
        QCOMPARE(doc().BackColor, makeColor(255, 255, 255));
        QVERIFY(!doc().UsedRect.hasContent());
        // Replacing the document clears the undo history.
        QCOMPARE(form().editor().undoHistory().UndoCount(), 0);
        QCOMPARE(form().applicationTitle(), QStringLiteral("New.bmp - Quorix"));
    } else {
        // When kept, the drawing, its modified flag and its single undo step are as they were.
        QVERIFY(doc().WorkBitmap == drawn);
        QVERIFY(doc().Modified);
        QCOMPARE(form().editor().undoHistory().UndoCount(), 1);
        QVERIFY(action("undoAction")->isEnabled());
    }
}

void TestCommands::openDialogIsSetUpForDocuments() {
    // The data folder is given with a trailing slash; the dialog opens in it, compared by absolute
    // path.
    form().editor().setDataFolder(folder->path().toStdString() + "/");
    action("openAction")->trigger();
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{1});
    const SeenFileDialog& d = dialogs->fileDialogs[0];
    QCOMPARE(d.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(d.fileMode, QFileDialog::ExistingFile);
    // Every picture Open reads, then each kind alone.
    const QStringList filters = {
        QStringLiteral("图片文件 (*.bmp *.png *.jpg *.jpeg *.webp)"),
        QStringLiteral("Windows 位图 (*.bmp)"), QStringLiteral("PNG 图片 (*.png)"),
        QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"), QStringLiteral("WebP 图片 (*.webp)")};
    // The first filter covers every readable type, followed by one filter per type.
    QCOMPARE(d.nameFilters, filters);
    QVERIFY(d.options.testFlag(QFileDialog::HideNameFilterDetails));
    QCOMPARE(d.directory, QDir(folder->path()).absolutePath());
    QVERIFY(d.modal);
}

void TestCommands::saveAsDialogIsSetUpForDocuments() {
    drawShape();
    form().editor().setDataFolder(folder->path().toStdString() + "/");
    action("saveAsAction")->trigger();
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{1});
    const SeenFileDialog& d = dialogs->fileDialogs[0];
    QCOMPARE(d.acceptMode, QFileDialog::AcceptSave);
    // Save As offers three types; JPEG, which Open reads, is not among them.
    const QStringList types = {QStringLiteral("Windows 位图 (*.bmp)"),
                               QStringLiteral("PNG 图片 (*.png)"),
                               QStringLiteral("WebP 图片 (*.webp)")};
    QCOMPARE(d.nameFilters, types);
    QCOMPARE(d.defaultSuffix, QStringLiteral("bmp"));
    // Asks before overwriting.
    QVERIFY(!d.options.testFlag(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(d.directory, QDir(folder->path()).absolutePath());
    // No file answer is queued, so this dialog is cancelled after its preset name, folder/New.bmp,
    // is recorded.
    QCOMPARE(d.selectedFiles, QStringList{folder->filePath(QStringLiteral("New.bmp"))});
    // Cancelled: nothing changed.
    QVERIFY(doc().Modified);
    QCOMPARE(form().applicationTitle(), QStringLiteral("New.bmp - Quorix"));
}

void TestCommands::saveAsOffersTheLastUsedTypeFirst() {
    drawShape();
    dialogs->fileAnswers.push_back(tempFile(QStringLiteral("b.png")));
    action("saveAsAction")->trigger();
    QFile written(tempFile(QStringLiteral("b.png")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The first four bytes are the start of the PNG signature, so the file type followed the .png
    // name.
    QCOMPARE(written.read(4), QByteArray("\x89PNG"));
    action("saveAsAction")->trigger();  // cancelled
    // The second dialog now puts PNG first, keeps all three types, defaults to png and presets the
    // file just saved.
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{2});
    const SeenFileDialog& d = dialogs->fileDialogs[1];
    QCOMPARE(d.nameFilters.first(), QStringLiteral("PNG 图片 (*.png)"));
    QCOMPARE(d.nameFilters.size(), 3);
    QCOMPARE(d.defaultSuffix, QStringLiteral("png"));
    QCOMPARE(d.selectedFiles, QStringList{tempFile(QStringLiteral("b.png"))});
    // A name the editor cannot write changes nothing that is remembered.
    dialogs->fileAnswers.push_back(tempFile(QStringLiteral("c.webp")));
    action("saveAsAction")->trigger();
    action("saveAsAction")->trigger();
    QCOMPARE(dialogs->fileDialogs.back().defaultSuffix, QStringLiteral("webp"));
}

void TestCommands::saveAsRefusesATypedUnknownExtension() {
    drawShape();
    // A typed .gif name gets past the dialog; the editor then refuses it with one box listing the
    // extensions it writes, and it writes nothing.
    dialogs->fileAnswers.push_back(tempFile(QStringLiteral("x.gif")));
    action("saveAsAction")->trigger();
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    QVERIFY2(dialogs->boxes[0].text.contains(QStringLiteral(".bmp, .png, .webp")),
             qPrintable(dialogs->boxes[0].text));
    QVERIFY(!QFile::exists(tempFile(QStringLiteral("x.gif"))));
    QVERIFY(doc().Modified);
}

void TestCommands::exportRecipeWritesTheChosenJsonFile() {
    QAction* item = action("exportRecipeAction");
    QVERIFY(!item->isEnabled());  // nothing drawn yet
    drawShape();
    QVERIFY(item->isEnabled());
    form().editor().setDataFolder(folder->path().toStdString() + "/");
    item->trigger();  // cancelled
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{1});
    const SeenFileDialog& d = dialogs->fileDialogs[0];
    QCOMPARE(d.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(d.nameFilters, QStringList{QStringLiteral("配方 (*.json)")});
    QCOMPARE(d.defaultSuffix, QStringLiteral("json"));
    QVERIFY(!d.options.testFlag(QFileDialog::DontConfirmOverwrite));
    // The preset recipe name follows the document name, New.json, in the data folder, and nothing
    // is written while the dialog is cancelled.
    QCOMPARE(d.selectedFiles, QStringList{tempFile(QStringLiteral("New.json"))});
    QVERIFY(!QFile::exists(tempFile(QStringLiteral("New.json"))));

    dialogs->fileAnswers.push_back(tempFile(QStringLiteral("button.json")));
    item->trigger();
    QFile written(tempFile(QStringLiteral("button.json")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The shape step's corners, (18, 18) to (78, 58), are those of the drag drawShape makes, the
    // same drag the smoothing test gives its reference editor.
    QVERIFY2(text.startsWith("{\"steps\": [") &&
                 text.contains("\"op\": \"shape\", \"from\": [18, 18], \"to\": [78, 58]"),
             text.constData());
    QVERIFY(dialogs->boxes.empty());
    // The picture is as it was: exporting is not saving.
    QVERIFY(doc().Modified);
}

void TestCommands::exportRecipeRefusalIsReported() {
    // A texture placed before the shape makes the recipe export refuse; the refusal is one
    // critical box, and no file is written.
    form().editor().placeTexture(Image(3, 3, makeColor(9, 9, 9)));
    drawShape();
    dialogs->fileAnswers.push_back(tempFile(QStringLiteral("r.json")));
    action("exportRecipeAction")->trigger();
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    QCOMPARE(dialogs->boxes[0].icon, QMessageBox::Critical);
    QVERIFY2(dialogs->boxes[0].text.startsWith(QStringLiteral("无法导出配方")),
             qPrintable(dialogs->boxes[0].text));
    QVERIFY(!QFile::exists(tempFile(QStringLiteral("r.json"))));
}

void TestCommands::transparentOptionPutsAPngWithAlphaOnTheClipboard() {
    drawShape();
    // The option is off by default, and a plain copy carries no PNG data.
    QVERIFY(!action("transparentAction")->isChecked());
    action("copyAction")->trigger();
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")));
    action("transparentAction")->trigger();
    QVERIFY(form().editor().transparent());
    action("copyAction")->trigger();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // With the option on, the clipboard holds both a PNG with alpha and an ordinary image of the
    // same size.
    QVERIFY(mime->hasImage());
    QVERIFY(mime->hasFormat(QStringLiteral("image/png")));
    QImage png;
    QVERIFY(png.loadFromData(mime->data(QStringLiteral("image/png")), "PNG"));
    QVERIFY(png.hasAlphaChannel());
    QCOMPARE(qAlpha(png.pixel(0, 0)), 0);  // the transparent border
    const QImage opaque = qvariant_cast<QImage>(mime->imageData());
    QCOMPARE(opaque.size(), png.size());
    // Pasted back (not saving the drawing), the picture keeps its coverage.
    dialogs->boxAnswers.push_back(QMessageBox::No);
    action("pasteAction")->trigger();
    // The pasted picture counts as new and unmodified.
    QVERIFY(!doc().Modified);
    const Rect used = doc().UsedRect;
    // Coverage keeps the alpha: it is 0 at the used rectangle's corner, on the transparent border,
    // and 255 at its centre.
    QCOMPARE(int(doc().Coverage.at(used.Left, used.Top)), 0);
    QCOMPARE(int(doc().Coverage.at(used.Left + used.width() / 2, used.Top + used.height() / 2)),
             255);
    // Turning the option off again shows that the action toggles both ways.
    action("transparentAction")->trigger();
    QVERIFY(!form().editor().transparent());
}

void TestCommands::openReadsTheChosenFile() {
    // The file name has non-ASCII characters and a space.
    const QString path = tempFile(QStringLiteral("三 色.bmp"));
    const Image picture = patternImage(100, 100);
    QVERIFY(writeBmp(path, picture));
    dialogs->fileAnswers.push_back(path);
    action("openAction")->trigger();
    QCOMPARE(form().applicationTitle(), QStringLiteral("三 色.bmp - Quorix"));
    // The 100 by 100 picture is centred in a 256-pixel square: (256 − 100) / 2 = 78, so it spans
    // 78 to 178 on both axes.
    QCOMPARE(doc().UsedRect, (Rect{78, 78, 178, 178}));
    Image placed(100, 100, 0);
    // The placed area is copied out and compared with the picture that was written.
    placed.copyFrom(doc().WorkBitmap, 78, 78, 0, 0, 100, 100);
    QVERIFY(placed == picture);
    // Opening through the dialog moves the data folder to the file's folder, ending in a slash.
    QCOMPARE(form().editor().dataFolder(), QDir(folder->path()).absolutePath().toStdString() + "/");
    QVERIFY(dialogs->boxes.empty());
}

void TestCommands::openOfAnInvalidFileSaysSo() {
    const QString path = tempFile(QStringLiteral("not.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These bytes are not a bitmap, though the file has a .bmp name.
    file.write("\xff\xd8\xff\xe0 this is no bitmap");
    file.close();
    const Image before = doc().WorkBitmap;
    dialogs->fileAnswers.push_back(path);
    action("openAction")->trigger();
    // The result is one critical box with only Ok, and the document and title are left as they
    // were.
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    QCOMPARE(dialogs->boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Bitmap image is not valid."));
    QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Wrong File Format"));
    QCOMPARE(dialogs->boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(doc().WorkBitmap == before);
    QCOMPARE(form().applicationTitle(), QStringLiteral("New.bmp - Quorix"));
}

void TestCommands::cancelledOpenChangesNothing() {
    drawShape();
    const Image drawn = doc().WorkBitmap;
    // The drawing is modified, so the save prompt comes first and is answered No; then the file
    // dialog opens.
    dialogs->boxAnswers.push_back(QMessageBox::No);
    action("openAction")->trigger();  // the file dialog is cancelled: no answer queued
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{1});
    QVERIFY(doc().WorkBitmap == drawn);
    // Nothing is saved or opened: the drawing and its one undo step remain.
    QCOMPARE(form().editor().undoHistory().UndoCount(), 1);
}

void TestCommands::saveWritesTheExportWithoutADialog() {
    drawShape();
    const QString target = tempFile(QStringLiteral("first.bmp"));
    dialogs->fileAnswers.push_back(target);
    action("saveAction")->trigger();  // no file name yet: Save As
    // Saving through Save As names the document and clears the modified flag.
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{1});
    QCOMPARE(form().applicationTitle(), QStringLiteral("first.bmp - Quorix"));
    QVERIFY(!doc().Modified);
    // A second shape, then Save from the tool bar's shared action: no dialog.
    QTest::mousePress(form().canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(form().canvas(), Qt::LeftButton, {}, QPoint(150, 140));
    // The mouse drag adds a second shape and marks the document modified again.
    QVERIFY(doc().Modified);
    action("saveAction")->trigger();
    // There is still one file dialog, because Save reused the name given before.
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{1});
    QVERIFY(!doc().Modified);
    Image written;
    // The file on disk is the current export, second shape included.
    QVERIFY(readBmpFile(target.toStdString(), written).ok());
    QVERIFY(written == form().editor().exportBitmap());
}

void TestCommands::dropOpensTheFirstLocalFile_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one file with a blank and an umlaut") << QStringList{"a ü.bmp"};
    // Of three dropped files, only the first is opened.
    QTest::newRow("three files") << QStringList{"first.bmp", "second.bmp", "third.bmp"};
}

void TestCommands::dropOpensTheFirstLocalFile() {
    QFETCH(QStringList, names);
    QList<QUrl> urls;
    for (int i = 0; i < names.size(); ++i) {
        const QString path = tempFile(names[i]);
        // File i is (10 + i) by 10 pixels in colour (10i, 200, 30), so only the first file gives
        // width 10 and colour (0, 200, 30); the second would be 11 wide with red 10.
        QVERIFY(writeBmp(path, Image(10 + i, 10, makeColor(10 * i, 200, 30))));
        urls << QUrl::fromLocalFile(path);
    }
    const std::string dataFolder = form().editor().dataFolder();
    QVERIFY(dropUrls(urls));
    // QTRY_COMPARE keeps running the event loop until the title matches or time runs out, so the
    // open may come after the drop returns.
    QTRY_COMPARE(form().applicationTitle(), names[0] + QStringLiteral(" - Quorix"));
    QCOMPARE(doc().FileName, tempFile(names[0]).toStdString());
    QCOMPARE(doc().UsedRect.width(), 10);
    // The document's background colour is the file's flat colour.
    QCOMPARE(doc().BackColor, makeColor(0, 200, 30));
    // A drop leaves the document folder alone.
    QCOMPARE(form().editor().dataFolder(), dataFolder);
}

void TestCommands::dropOfAWebAddressIsRefused() {
    // A drop of a non-local address is refused, returns false and opens nothing.
    QVERIFY(!dropUrls({QUrl(QStringLiteral("http://example.invalid/a.bmp"))}));
    // Pending events are run so that any queued open would show in the title before it is checked.
    QCoreApplication::processEvents();
    QCOMPARE(form().applicationTitle(), QStringLiteral("New.bmp - Quorix"));
    QVERIFY(dialogs->boxes.empty());
}

void TestCommands::pasteTakesAnyImageFormat_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32 opaque") << int(QImage::Format_ARGB32);
    QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    QTest::newRow("BGR888") << int(QImage::Format_BGR888);
    QTest::newRow("Indexed8") << int(QImage::Format_Indexed8);
}

void TestCommands::pasteTakesAnyImageFormat() {
    QFETCH(int, format);
    // Few enough colours for a palette; exact in every format listed.
    QImage source(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // Red takes 0, 80, 160 or 240, green takes 0, 120 or 240, and blue takes 0 or 250, so
            // there are at most 24 colours, which an Indexed8 palette holds exactly.
            source.setPixel(x, y, qRgb((x % 4) * 80, (y % 3) * 120, ((x + y) % 2) * 250));
        }
    }
    const QImage converted = source.convertToFormat(QImage::Format(format));
    // Checks that the conversion really gave the listed format.
    QCOMPARE(converted.format(), QImage::Format(format));
    QGuiApplication::clipboard()->setImage(converted);
    drawShape();
    // A shape is drawn first so that the paste must ask; answering No discards the drawing.
    dialogs->boxAnswers.push_back(QMessageBox::No);
    action("pasteAction")->trigger();

    QCOMPARE(dialogs->boxes.size(), std::size_t{1});  // the save prompt only
    QCOMPARE(form().applicationTitle(), QStringLiteral("New.bmp - Quorix"));
    QVERIFY(doc().FileName.empty());
    QVERIFY(!doc().Modified);
    const Rect used = doc().UsedRect;
    // The 37 by 23 image is centred: 109 = (256 − 37) / 2 and 116 = (256 − 23) / 2, both rounded
    // down, and Right and Bottom lie 37 and 23 further on.
    QCOMPARE(used, (Rect{109, 116, 146, 139}));
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            QCOMPARE(rgbOf(doc().WorkBitmap.pixel(used.Left + x, used.Top + y)),
                     source.pixel(x, y) | 0xff000000u);
        }
    }
}

// A WebP file's bytes, as a file manager or a browser copies them (Qt reads no WebP itself).
void TestCommands::pasteTakesWebpBytes() {
    const int width = 21;
    const int height = 13;
    // For this size the channel values stay under 256: red reaches at most 20 × 11 = 220, green 12
    // × 17 = 204 and blue 20 + 12 = 32.
    const auto colourAt = [](int x, int y) {
        return makeColor(static_cast<std::uint8_t>(x * 11), static_cast<std::uint8_t>(y * 17),
                         static_cast<std::uint8_t>(x + y));
    };
    std::vector<std::uint8_t> webp;
    QVERIFY(encodeWebp(
                width, height,
                [&](int y, std::uint8_t* out) {
                    for (int x = 0; x < width; ++x, out += 3) {
                        const ColorWord c = colourAt(x, y);
                        out[0] = static_cast<std::uint8_t>(blueOf(c));
                        out[1] = static_cast<std::uint8_t>(greenOf(c));
                        out[2] = static_cast<std::uint8_t>(redOf(c));
                    }
                },
                RowFormat::Bgr, webp)
                .ok());
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/webp"),
                  QByteArray(reinterpret_cast<const char*>(webp.data()),
                             static_cast<qsizetype>(webp.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
    // Nothing was drawn, so no save prompt comes first, and a successful paste shows no box at
    // all.
    action("pasteAction")->trigger();

    QVERIFY2(dialogs->boxes.empty(),
             qPrintable(dialogs->boxes.empty() ? QString() : dialogs->boxes[0].text));
    const Rect used = doc().UsedRect;
    QCOMPARE(used.Right - used.Left, width);
    QCOMPARE(used.Bottom - used.Top, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            QCOMPARE(doc().WorkBitmap.pixel(used.Left + x, used.Top + y), colourAt(x, y));
    }
}

void TestCommands::pasteWithoutAnImageSaysSoAndAsksNothing() {
    // With only text on the clipboard, the paste shows one critical box and asks no save question,
    // even though the drawing is modified.
    drawShape();
    const Image drawn = doc().WorkBitmap;
    QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
    action("pasteAction")->trigger();
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Clipboard contains no image."));
    QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Paste"));
    QCOMPARE(dialogs->boxes[0].icon, QMessageBox::Critical);
    QVERIFY(doc().WorkBitmap == drawn);
    QVERIFY(doc().Modified);
}

void TestCommands::copyPutsTheExportOnTheClipboard() {
    drawShape();
    action("copyAction")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    QVERIFY(!copied.isNull());
    // firstDifference gives an empty string when the images match, and otherwise a description
    // that becomes the failure message.
    const QString difference = firstDifference(form().editor().exportBitmap(), fromQImage(copied));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(doc().Modified);  // copying does not count as saving
}

void TestCommands::backgroundBorderOptionShapesTheExport() {
    drawShape();
    const Rect used = doc().UsedRect;
    // The option starts on.
    QVERIFY(form().editor().backgroundBorder());
    // The shape's corners are not the background, so the border is added.
    QCOMPARE(form().editor().exportBitmap().width(), used.width() + 2);
    action("backgroundBorderAction")->trigger();
    QVERIFY(!action("backgroundBorderAction")->isChecked());
    QVERIFY(!form().editor().backgroundBorder());
    // Without the border the export is exactly the used width.
    QCOMPARE(form().editor().exportBitmap().width(), used.width());
    action("backgroundBorderAction")->trigger();
    QVERIFY(form().editor().backgroundBorder());
}

void TestCommands::smoothingOptionReachesTheRender() {
    // Smoothing starts on, and one trigger turns it off.
    action("antiAliasAction")->trigger();
    QVERIFY(!action("antiAliasAction")->isChecked());
    // A separate editor draws the same drag with the same settings, as a reference.
    Editor reference(silent);
    ShapeParameters p = positions();
    QVERIFY(!p.antiAlias());
    QVERIFY(reference.renderDrag(p, 18, 18, 78, 58).ok());
    drawShape();
    const QString difference = firstDifference(reference.document().WorkBitmap, doc().WorkBitmap);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The editor's settings hold the choice after the form draws with it.
    QVERIFY(!form().editor().settings().AntiAlias);
    action("antiAliasAction")->trigger();
    drawShape();
    // Switched back on, the next drawing carries the choice into the settings.
    QVERIFY(form().editor().settings().AntiAlias);
}

void TestCommands::windowIsFittedAroundAnImportedImage() {
    QGuiApplication::clipboard()->setImage(QImage(300, 200, QImage::Format_RGB32));
    action("pasteAction")->trigger();
    // A 300 by 200 image gives a 320 by 256 work bitmap.
    QCOMPARE(doc().WorkBitmap.width(), 320);
    QCOMPARE(doc().WorkBitmap.height(), 256);
    // The canvas is the image plus its two-pixel frame on each side.
    QTRY_COMPARE(form().canvas()->size(), QSize(324, 260));
    // Smaller than the minimum: the window stops at its minimum size.
    QGuiApplication::clipboard()->setImage(QImage(20, 20, QImage::Format_RGB32));
    action("pasteAction")->trigger();
    // QTRY waits for the resize to settle.
    QTRY_COMPARE(form().canvas()->width(), 260);
}

void TestCommands::maximisedWindowKeepsItsSize() {
    form().showMaximized();
    // Waits until the maximised frame fills the screen's available area.
    QTRY_COMPARE(form().frameGeometry(), form().screen()->availableGeometry());
    const QSize maximised = form().size();
    QGuiApplication::clipboard()->setImage(QImage(300, 200, QImage::Format_RGB32));
    action("pasteAction")->trigger();
    QCOMPARE(doc().WorkBitmap.width(), 320);
    // Events are run so that any resize the paste queued would have taken effect before the size
    // is compared.
    QCoreApplication::processEvents();
    QCOMPARE(form().size(), maximised);
    QVERIFY(form().isMaximized());
}

void TestCommands::closeRequestAsksTheSavePrompt_data() {
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closes");
    // NoButton means no answer is queued, since no box is expected.
    QTest::newRow("unmodified closes without asking") << false << QMessageBox::NoButton << true;
    QTest::newRow("No closes") << true << QMessageBox::No << true;
    QTest::newRow("Cancel keeps the window") << true << QMessageBox::Cancel << false;
    // Yes leads to Save As with no file answer queued, so the dialog is cancelled, and the close
    // is cancelled too.
    QTest::newRow("Yes then cancelled dialog keeps it") << true << QMessageBox::Yes << false;
}

void TestCommands::closeRequestAsksTheSavePrompt() {
    QFETCH(bool, modified);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closes);
    if (modified)
        drawShape();
    if (answer != QMessageBox::NoButton)
        dialogs->boxAnswers.push_back(answer);
    // close() returns whether the window closed; a box is recorded only when there were changes.
    const bool closed = form().close();
    QCOMPARE(closed, closes);
    QCOMPARE(form().isVisible(), !closes);
    QCOMPARE(dialogs->boxes.size(), std::size_t{modified ? 1u : 0u});
}

void TestCommands::failedSaveIsReportedAndTheProgramGoesOn() {
    drawShape();
    // A folder where the file should be: the write fails.
    const QString blocked = tempFile(QStringLiteral("blocked.bmp"));
    // A directory takes the file's name, so writing to that path fails.
    QVERIFY(QDir().mkpath(blocked));
    dialogs->fileAnswers.push_back(blocked);
    action("saveAsAction")->trigger();
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    QCOMPARE(dialogs->boxes[0].icon, QMessageBox::Critical);
    // The error box is titled with the window title.
    QCOMPARE(dialogs->boxes[0].title, QStringLiteral("New.bmp - Quorix"));
    QVERIFY(!dialogs->boxes[0].text.isEmpty());
    QVERIFY(doc().Modified);
    // The program goes on: the next command works.
    const QString target = tempFile(QStringLiteral("fine.bmp"));
    dialogs->fileAnswers.push_back(target);
    action("saveAsAction")->trigger();
    QVERIFY(QFile::exists(target));
    QVERIFY(!doc().Modified);
}

void TestCommands::failureEscapingACommandIsReported() {
    // The fake file dialog throws with this text; the error is caught and shown as a box titled
    // like the window, and the program keeps running.
    dialogs->throwFromFileDialog = "the dialog broke";
    action("openAction")->trigger();
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    QCOMPARE(dialogs->boxes[0].text, QStringLiteral("the dialog broke"));
    QCOMPARE(dialogs->boxes[0].title, QStringLiteral("New.bmp - Quorix"));
    // And the window still works.
    drawShape();
    QVERIFY(doc().UsedRect.hasContent());
}

namespace {

// Throws from its event handler for user events, counts the others.
class ThrowingObject : public QObject {
  public:
    // Counts the events of type User + 1.
    int handled = 0;

  protected:
    // User throws, User + 1 is counted and accepted, and every other type goes on to QObject.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("handler broke");
        if (event->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

}  // namespace

void TestCommands::failureEscapingAnEventHandlerIsReported() {
    // The running application must be a QuorixApplication, whose error reporter is swapped for one
    // that collects the texts.
    auto* app = qobject_cast<QuorixApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QStringList reported;
    app->setErrorReporter(
        [&reported](const std::string& text) { reported << QString::fromStdString(text); });
    ThrowingObject receiver;
    QEvent failing(QEvent::User);
    // The exception is caught during delivery and reported, and sendEvent then returns false.
    QVERIFY(!QCoreApplication::sendEvent(&receiver, &failing));
    // The program goes on: the next event is handled as usual.
    QEvent fine(QEvent::Type(QEvent::User + 1));
    QVERIFY(QCoreApplication::sendEvent(&receiver, &fine));
    // The reporter is cleared before any check, since a failing check returns and the list the
    // lambda refers to would go away.
    app->setErrorReporter(nullptr);
    QCOMPARE(reported, QStringList{QStringLiteral("handler broke")});
    QCOMPARE(receiver.handled, 1);
}

void TestCommands::realSavePromptAnswersFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // Return gives the box's default button.
    QTest::newRow("Enter gives the default, Yes") << int(Qt::Key_Return) << int(SaveAnswer::Yes);
    QTest::newRow("Escape gives Cancel") << int(Qt::Key_Escape) << int(SaveAnswer::Cancel);
    QTest::newRow("N gives No") << int(Qt::Key_N) << int(SaveAnswer::No);
}

void TestCommands::realSavePromptAnswersFromTheKeyboard() {
    QFETCH(int, key);
    QFETCH(int, expected);
    // The real dialog runner, with a real modal box answered from the keyboard.
    ModalDialogRunner modal;
    MemoryStore realStore;
    AppWindows real(realStore, modal);
    real.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&real.mainWindow()));
    bool pressed = false;
    // Queued with zero delay, this runs once the modal box's own event loop is going; with no
    // modal box it does nothing, and pressed stays false.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr)
            return;
        QTest::keyClick(box, Qt::Key(key));
        pressed = true;
    });
    QTimer safety;  // never leave a box waiting if the key did not reach it
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    // Five seconds after the start, the second timer closes any box left open, so askSaveChanges
    // returns.
    safety.start(5000);
    // Blocks inside the modal box until the key or the timer ends it.
    const SaveAnswer answer = real.mainWindow().askSaveChanges();
    safety.stop();
    // Fails if the key was never sent.
    QVERIFY(pressed);
    QCOMPARE(int(answer), expected);
}

void TestCommands::insertTextCentresALabelInTheLastShape() {
    // Without a shape there is nothing to centre in; the dialog is cancelled.
    bool centringOffered = true;
    // Each script is run on a dialog the command shows. This one records whether centring is
    // offered and returns false, which cancels the dialog, as the undo count of 0 confirms.
    dialogs->dialogScripts.push_back([&](QDialog& dialog) {
        centringOffered =
            dialog.findChild<QRadioButton*>(QStringLiteral("CentreRadio"))->isEnabled();
        return false;
    });
    action("insertTextAction")->trigger();
    QVERIFY(!centringOffered);
    QCOMPARE(form().editor().undoHistory().UndoCount(), 0);

    drawShape();
    bool okWhileEmpty = true;
    dialogs->dialogScripts.push_back([&](QDialog& dialog) {
        auto* text = dialog.findChild<QLineEdit*>(QStringLiteral("TextEdit"));
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        // Blank text must keep OK disabled.
        text->setText(QStringLiteral("   "));
        okWhileEmpty = ok->isEnabled();
        text->setText(QStringLiteral("Ok"));
        // A named font and size 16 are chosen for the label.
        dialog.findChild<QFontComboBox*>(QStringLiteral("FontList"))
            ->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
        dialog.findChild<QSpinBox*>(QStringLiteral("SizeSpin"))->setValue(16);
        auto* centre = dialog.findChild<QRadioButton*>(QStringLiteral("CentreRadio"));
        centringOffered = centre->isEnabled();
        centre->setChecked(true);
        // The script's result accepts the dialog only if OK is enabled.
        return ok->isEnabled();
    });
    action("insertTextAction")->trigger();
    QVERIFY(!okWhileEmpty);
    QVERIFY(centringOffered);
    // There are two undo steps: the shape and the label.
    QCOMPARE(form().editor().undoHistory().UndoCount(), 2);
    const DrawnShape* label = form().editor().newestShape();
    // The label is an outline shape.
    QVERIFY(label != nullptr && label->outline);
    QVERIFY(dialogs->boxes.empty());
    // Undo takes the label back, and the undo button follows.
    action("undoAction")->trigger();
    QCOMPARE(form().editor().undoHistory().UndoCount(), 1);
    // After undo, the newest shape is the drawn one, which is not an outline.
    QVERIFY(!form().editor().newestShape()->outline);
}

void TestCommands::openedIconWaitsForAClickAndEscapeGivesItUp() {
    const QString icon = tempFile(QStringLiteral("icon.svg"));
    {
        QFile file(icon);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A 24 by 16 SVG with one filled rectangle.
        file.write(
            "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='16'>"
            "<rect x='2' y='2' width='20' height='12'/></svg>");
    }
    dialogs->fileAnswers.push_back(icon);
    action("openIconAction")->trigger();
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{1});
    // Opening an icon starts placing and shows a size readout; nothing is added yet.
    QVERIFY(form().canvasDrag().placing());
    QVERIFY(!form().sizeReadout()->text().isEmpty());
    // Escape gives up the placing, clears the readout and leaves no undo step.
    QTest::keyClick(&form(), Qt::Key_Escape);
    QVERIFY(!form().canvasDrag().placing());
    QVERIFY(form().sizeReadout()->text().isEmpty());
    QCOMPARE(form().editor().undoHistory().UndoCount(), 0);

    dialogs->fileAnswers.push_back(icon);
    action("openIconAction")->trigger();
    // The press places the icon, its top-left corner on the pressed pixel; no drag follows.
    QTest::mousePress(form().canvas(), Qt::LeftButton, {}, QPoint(62, 42));
    // The release at another point does not move or stretch the icon.
    QTest::mouseRelease(form().canvas(), Qt::LeftButton, {}, QPoint(90, 80));
    QVERIFY(!form().canvasDrag().placing());
    QCOMPARE(form().editor().undoHistory().UndoCount(), 1);
    const DrawnShape* placed = form().editor().newestShape();
    QVERIFY(placed != nullptr && placed->outline);
    // The pressed point (62, 42), less the canvas's two-pixel frame, gives (60, 40).
    QCOMPARE(placed->x1, 60);
    QCOMPARE(placed->y1, 40);
    // Corners are inclusive: a 24-wide, 16-high icon ends at 60 + 23 and 40 + 15.
    QCOMPARE(placed->x2, 60 + 23);
    QCOMPARE(placed->y2, 40 + 15);
}

QUORIX_QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
