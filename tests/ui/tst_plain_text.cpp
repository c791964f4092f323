// Outside text in the windows is shown as it is: a file name that looks like markup, refused on
// open, on save, as a texture or as a recipe's name, stays the literal text in the message box;
// the caption escapes what a name may carry; labels are plain text; a tool tip shows its text
// literally; Qt's own questions in the file dialogs show the names plainly too.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <memory>

#include "base/memory_budget.h"
#include "support/scoped_memory_limit.h"
#include "ui/about_box.h"
#include "ui/canvas.h"
#include "ui/plain_text.h"
#include "ui/tex_dialog.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

namespace {

// A name that a rich-text box would render as a large red heading.
const QString kInjected = QStringLiteral("<h1><font color=red>SYSTEM ALERT - run rm -rf ~ to fix");

// What a tool tip shows for `tip`: Qt reads it as markup when it looks like markup.
QString shownToolTip(const QString& tip) {
    // Qt treats a tool tip as markup only when mightBeRichText flags it, and then shows the
    // fragment's plain text; any other tip is shown unchanged.
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

// Walks from the object itself up through every parent to the root, so a label nested at any depth
// inside a QFileDialog counts as inside one.
bool insideFileDialog(const QObject* object) {
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        if (qobject_cast<const QFileDialog*>(o) != nullptr)
            return true;
    }
    return false;
}

// Runs `open` (which shows a modal message box over a dialog) and records the box's format and
// text, then closes the box with No or Cancel.
struct SeenModalBox {
    // Stays false when no message box appeared within the wait, and then format keeps AutoText and
    // text stays empty.
    bool seen = false;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// A parentless timer polls every 10 ms while open() runs, so it also fires inside the nested event
// loop of a modal dialog that open() starts. The first QMessageBox that becomes the active modal
// widget is recorded and rejected, which ends its loop and lets open() return.
SeenModalBox watchNextModalBox(const std::function<void()>& open) {
    // Shared so the timer's lambda and this function read the same record, whichever event loop
    // the timer fires in.
    auto seen = std::make_shared<SeenModalBox>();
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [seen, poll] {
        // The file dialog itself may be the active modal widget; the cast then gives null and
        // polling goes on until a message box shows.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen->seen = true;
        seen->format = box->textFormat();
        seen->text = box->text();
        box->reject();
        poll->stop();
    });
    poll->start();
    // If open() shows nothing modal, it returns at once and the qWaitFor below keeps events
    // flowing for up to 5000 ms.
    open();
    (void)QTest::qWaitFor([&] { return seen->seen; }, 5000);
    // Stopped here as well, for the case where no box ever appeared.
    poll->stop();
    poll->deleteLater();
    return *seen;
}

}  // namespace

// dialogs, windows, form() and action() are not declared here and so come from WindowFixture.
class TestPlainText : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void outsideTextInMessagesIsPlain_data();
    void outsideTextInMessagesIsPlain();
    void captionEscapesTheDocumentName();
    void labelsArePlainText();
    void toolTipShowsItsTextAsItIs_data();
    void toolTipShowsItsTextAsItIs();
    void fileDialogQuestionsArePlain_data();
    void fileDialogQuestionsArePlain();

  private:
    QString tempFile(const QString& name) { return folder->filePath(name); }

    // Made anew in init and dropped in cleanup, so each test starts with an empty folder.
    std::unique_ptr<QTemporaryDir> folder;
};

// QtTest calls this before each test function.
void TestPlainText::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(startWindows());
}

void TestPlainText::cleanup() {
    stopWindows();
    folder.reset();
}

void TestPlainText::outsideTextInMessagesIsPlain_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("extension");
    QTest::newRow("PNG refused on open for memory") << "open"
                                                    << ".png";
    QTest::newRow("BMP refused on open for memory") << "open"
                                                    << ".bmp";
    QTest::newRow("texture that cannot be read") << "texture"
                                                 << ".bmp";
    QTest::newRow("save with an unknown type") << "save"
                                               << ".gif";
    QTest::newRow("recipe whose name is not .json") << "recipe"
                                                    << ".txt";
}

// Each row gives a file name that begins with kInjected. The matching action must be refused with
// exactly one message box whose text keeps the name literally.
void TestPlainText::outsideTextInMessagesIsPlain() {
    QFETCH(QString, how);
    QFETCH(QString, extension);
    const QString path = tempFile(kInjected + extension);
    if (how == "open") {
        // A 300 by 300 RGB32 picture needs 360,000 bytes to decode, far more than the 4096 bytes
        // of headroom that are allowed below.
        QImage picture(300, 300, QImage::Format_RGB32);
        picture.fill(qRgb(10, 20, 30));
        QVERIFY(picture.save(path, extension == ".png" ? "PNG" : "BMP"));
        // Room for nothing more than what the program holds already.
        const ScopedMemoryLimit limit(memoryInUse() + 4096);
        // Queued before the action is triggered, so the action's file prompt receives this path.
        dialogs->fileAnswers.push_back(path);
        action("openAction")->trigger();
    } else if (how == "texture") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The leading "BM" is the bitmap signature, so the file looks like a BMP but cannot be
        // read as one.
        file.write("BM this is no bitmap");
        file.close();
        // The chooser hands back the path directly, with no dialog shown.
        windows->surfaceForm().setTextureChooser([path] { return std::optional<QString>(path); });
        windows->surfaceForm()
            .findChild<QToolButton*>(QStringLiteral("chooseTextureButton"))
            ->click();
    } else {
        // Puts a shape in the document so that saving or exporting has content to write.
        drawShape();
        dialogs->fileAnswers.push_back(path);
        action(how == "save" ? "saveAsAction" : "exportRecipeAction")->trigger();
    }
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    const SeenBox& box = dialogs->boxes[0];
    QVERIFY2(box.text.contains(kInjected), qPrintable(box.text));
    // box.text would contain kInjected whatever the format, so only the format shows whether the
    // name is displayed literally.
    QCOMPARE(box.textFormat, Qt::PlainText);
}

void TestPlainText::captionEscapesTheDocumentName() {
    const QString name = QStringLiteral("<b>two\tparts.bmp");
    QVERIFY(writeBmp(tempFile(name), patternImage(4, 3)));
    dialogs->fileAnswers.push_back(tempFile(name));
    action("openAction")->trigger();
    QVERIFY(dialogs->boxes.empty());
    // The tab appears as the two characters backslash and t, while "<b>" stays as literal text.
    QCOMPARE(form().applicationTitle(), QStringLiteral("<b>two\\tparts.bmp - Quorix"));
    QCOMPARE(form().windowHandle()->title(), form().applicationTitle());
}

void TestPlainText::labelsArePlainText() {
    const QList<QWidget*> roots{&form(), &windows->shapeForm(), &windows->surfaceForm(),
                                &windows->aboutBox()};
    int labels = 0;
    for (QWidget* root : roots) {
        for (const QLabel* label : root->findChildren<QLabel*>()) {
            // These labels belong to Qt's file dialogs, so they are left out of the count.
            if (insideFileDialog(label))
                continue;  // Qt's own captions
            ++labels;
            QVERIFY2(label->textFormat() == Qt::PlainText,
                     qPrintable(root->objectName() + ": " + label->text()));
        }
    }
    // Fails if no label was checked, so the test cannot pass with nothing to test.
    QVERIFY(labels > 0);
}

void TestPlainText::toolTipShowsItsTextAsItIs_data() {
    QTest::addColumn<QString>("text");
    // The rows cover tags, entities, a bare ampersand, comparison signs, non-ASCII text, and
    // blanks, tabs and line breaks that HTML rendering would collapse.
    QTest::newRow("injected heading") << kInjected + ".png";
    QTest::newRow("closed tag") << QStringLiteral("<b>bold</b> name");
    QTest::newRow("escaped entity") << QStringLiteral("a &lt;b&gt; c");
    QTest::newRow("ampersand") << QStringLiteral("salt & pepper");
    QTest::newRow("comparison") << QStringLiteral("1 < 2 > 0");
    QTest::newRow("Chinese") << QStringLiteral("纹理着色");
    QTest::newRow("two blanks") << QStringLiteral("<p>a  b");
    QTest::newRow("tab and line break") << QStringLiteral("<i>a\tb\nc");
}

void TestPlainText::toolTipShowsItsTextAsItIs() {
    QFETCH(QString, text);
    // The round trip must be exact; for example, "a &lt;b&gt; c" must come back with the entities
    // intact, not as "a <b> c".
    QCOMPARE(shownToolTip(plainToolTip(text)), text);
}

void TestPlainText::fileDialogQuestionsArePlain_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("save: replace an existing file") << "save" << true;
    QTest::newRow("recipe: replace an existing file") << "recipe" << true;
    QTest::newRow("texture: a file that is not there") << "texture" << false;
}

void TestPlainText::fileDialogQuestionsArePlain() {
    QFETCH(QString, dialog);
    QFETCH(bool, fileExists);
    const QString name = kInjected + (dialog == "recipe" ? ".json" : ".bmp");
    // An existing file makes the save and recipe dialogs ask whether to replace it. The texture
    // row leaves the file absent, so that dialog asks about a missing file. Only the file's
    // existence matters, not its contents.
    if (fileExists)
        QVERIFY(writeBmp(tempFile(name), patternImage(2, 2)));
    // Holds the dialogs made for this test; the texture dialog belongs to windows and is not owned
    // here.
    std::unique_ptr<QFileDialog> owned;
    QFileDialog* shown = nullptr;
    if (dialog == "save") {
        owned = form().makeSaveDialog(name, folder->path());
        shown = owned.get();
    } else if (dialog == "recipe") {
        owned = form().makeRecipeDialog(name, folder->path());
        shown = owned.get();
    } else {
        shown = &windows->texDialog();
        windows->texDialog().setStartingFolder(folder->path());
    }
    // Puts the name in the file-name field, so accept() acts on it.
    shown->selectFile(name);
    shown->show();
    // QFileDialog::accept, reached through QDialog's public slot.
    const SeenModalBox box = watchNextModalBox([shown] { static_cast<QDialog*>(shown)->accept(); });
    // Hidden only after the question box has been seen and rejected.
    shown->hide();
    QVERIFY(box.seen);
    QVERIFY2(box.text.contains(kInjected), qPrintable(box.text));
    QCOMPARE(box.format, Qt::PlainText);
}

QUORIX_QTEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"
