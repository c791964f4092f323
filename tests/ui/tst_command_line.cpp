// The window program's command line: --help, --version, unknown options, and the picture named
// on it, opened once the window is shown.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "codecs/picture_file.h"
#include "ui/command_line_options.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

// Checks how the window program reads its command line and how the window acts on it.
// parseStartOptions is tried strictly and leniently, and parseCommandLine is tried on the full
// list that still holds Qt's own options; each row compares the resulting action, file and text.
// openStartFile is then given a form and options. A readable picture becomes the document and
// names the title, while one that cannot be read yields a single critical box, recorded in
// dialogs->boxes, and leaves New.bmp in place. Every test runs between init, which starts the
// fixture's windows, and cleanup, which stops them; the metatype declaration lets
// StartOptions::Action serve as a data column.
Q_DECLARE_METATYPE(quorix::StartOptions::Action)

class TestCommandLine : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    // Runs before every test function; if the windows cannot start, the test fails here instead of
    // driving a form that is not there.
    void init();
    void cleanup();

    void argumentsAreRead_data();
    void argumentsAreRead();
    void versionIsTheRenderersVersion();
    void namedPictureOpensAtStartUp();
    void wholeCommandLineIsRead_data();
    void wholeCommandLineIsRead();
    void pictureThatCannotBeOpenedLeavesANewOne_data();
    void pictureThatCannotBeOpenedLeavesANewOne();
    void savedWebpOpensAtStartUp();
    void withoutAFileTheNewPictureStays();

  private:
    // One temporary folder for the life of the test object, not one per test, so files written by
    // one test stay beside the next; it is deleted with the object.
    QTemporaryDir folder;
};

void TestCommandLine::init() {
    QVERIFY(startWindows());
}

void TestCommandLine::cleanup() {
    stopWindows();
}

// Each row gives the arguments without the program name, whether reading is strict, and the
// expected action, file and a piece of the text; an empty textPart means the text must be empty.
void TestCommandLine::argumentsAreRead_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<StartOptions::Action>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("textPart");
    using A = StartOptions::Action;
    // A null string stands for no file and no text, and it compares equal to the empty strings the
    // parser leaves.
    const QString none;
    QTest::newRow("nothing") << QStringList{} << true << A::Start << none << none;
    QTest::newRow("a file") << QStringList{"a b.bmp"} << true << A::Start << "a b.bmp" << none;
    // "--" ends the options, so "-odd.bmp" after it is taken as the file even though it starts
    // with a dash.
    QTest::newRow("a file after --")
        << QStringList{"--", "-odd.bmp"} << true << A::Start << "-odd.bmp" << none;
    QTest::newRow("--help") << QStringList{"--help"} << true << A::ShowHelp << none
                            << "Usage: quorix [--lang en|zh] [FILE]";
    // A help request drops the file named before it: file is expected empty, and the help text
    // lists --version.
    QTest::newRow("-h with a file")
        << QStringList{"x.bmp", "-h"} << true << A::ShowHelp << none << "--version";
    // The literal pieces join with the version macro at compile time, so the whole version line is
    // checked, newline included.
    QTest::newRow("--version") << QStringList{"--version"} << true << A::ShowVersion << none
                               << "quorix " QUORIX_VERSION "\n";
    QTest::newRow("-v") << QStringList{"-v"} << true << A::ShowVersion << none << "quorix ";
    QTest::newRow("help wins over version")
        << QStringList{"--version", "--help"} << true << A::ShowHelp << none << "Usage:";
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << true << A::Fail << none << "quorix: unknown option --bogus\n";
    QTest::newRow("unknown option, advice") << QStringList{"-x"} << true << A::Fail << none
                                            << "quorix: unknown option -x\nTry 'quorix --help'";
    // An option written with "=" is named without its value, and the file before it does not keep
    // the action at Start.
    QTest::newRow("unknown option with a value") << QStringList{"a.bmp", "--colour=xx"} << true
                                                 << A::Fail << none << "unknown option --colour\n";
    // The language's value is the language's, never a file to open.
    QTest::newRow("a language and a file")
        << QStringList{"--lang", "en", "a.bmp"} << true << A::Start << "a.bmp" << none;
    QTest::newRow("a language alone")
        << QStringList{"--lang=zh"} << true << A::Start << none << none;
    // A second file fails the whole line, and the message names both files in the order given.
    QTest::newRow("two files") << QStringList{"a.bmp", "b.bmp"} << true << A::Fail << none
                               << "only one file can be opened, got a.bmp and b.bmp";
    // An empty argument is not a file name; the row only requires the word "empty" in the message.
    QTest::newRow("empty file name") << QStringList{""} << true << A::Fail << none << "empty";
    // An option without its value is named with what it needs, never as an unknown option.
    QTest::newRow("--lang without a language") << QStringList{"--lang"} << true << A::Fail << none
                                               << "quorix: --lang needs a language: en or zh\n";
    QTest::newRow("--lang with an unknown language")
        << QStringList{"--lang=fr"} << true << A::Fail << none
        << "quorix: unknown language \"fr\" for --lang (known: en, zh)\n";
    // Before the application object exists Qt's own options are still there: only --help and
    // --version count then, wherever they stand.
    QTest::newRow("lenient: Qt's options")
        << QStringList{"-platform", "offscreen", "a.bmp"} << false << A::Start << none << none;
    // --version still counts when it follows options that lenient reading does not know.
    QTest::newRow("lenient: unknown option, then --version")
        << QStringList{"-platform", "xcb", "--version"} << false << A::ShowVersion << none
        << "quorix ";
    QTest::newRow("lenient: two files")
        << QStringList{"a.bmp", "b.bmp"} << false << A::Start << none << none;
}

// Fetches one row, puts a program path first as the first argument would be, parses, and compares
// the action and the file, then the text.
void TestCommandLine::argumentsAreRead() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, strict);
    QFETCH(StartOptions::Action, action);
    QFETCH(QString, file);
    QFETCH(QString, textPart);
    arguments.prepend(QStringLiteral("/usr/bin/quorix"));
    const StartOptions options = parseStartOptions(arguments, strict);
    QCOMPARE(options.action, action);
    QCOMPARE(options.file, file);
    if (textPart.isEmpty()) {
        QVERIFY(options.text.isEmpty());
    } else {
        // On failure the whole text is printed, so a changed message shows at once.
        QVERIFY2(options.text.contains(textPart), qPrintable(options.text));
        // Every text that is not empty must end with a newline, whether or not the row's own piece
        // ends with one.
        QVERIFY(options.text.endsWith(QLatin1Char('\n')));
    }
}

// The command line as typed, before the application object takes Qt's options out: those are set
// aside (with one dash or two), and everything else is read strictly.
void TestCommandLine::wholeCommandLineIsRead_data() {
    // There is no strict column here, because parseCommandLine reads in one way; rows are compared
    // on action, file and a piece of the text.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartOptions::Action>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("textPart");
    using A = StartOptions::Action;
    const QString none;
    // Qt's options are set aside with their values: "offscreen" and "fusion" are not files, and
    // -reverse takes no value, so a.bmp is the only file.
    QTest::newRow("Qt's options and a file")
        << QStringList{"-platform", "offscreen", "--style", "fusion", "-reverse", "a.bmp"}
        << A::Start << "a.bmp" << none;
    // With "=" the value is part of the same word, so the next word is still free to be the file.
    QTest::newRow("Qt's option with =")
        << QStringList{"-style=fusion", "a.bmp"} << A::Start << "a.bmp" << none;
    QTest::newRow("unknown option among Qt's")
        << QStringList{"-platform", "offscreen", "--bogus"} << A::Fail << none
        << "quorix: unknown option --bogus\n";
    // -platform as the last word has no value to take, which is reported as an error of its own
    // rather than as an unknown option.
    QTest::newRow("Qt's option without its value") << QStringList{"a.bmp", "-platform"} << A::Fail
                                                   << none << "quorix: -platform needs a value\n";
    QTest::newRow("--lang without a language") << QStringList{"--lang"} << A::Fail << none
                                               << "quorix: --lang needs a language: en or zh\n";
    // "fusion" goes with -style, so only a.bmp and b.bmp count as files, and two files are still
    // refused.
    QTest::newRow("two files beside Qt's option")
        << QStringList{"a.bmp", "-style", "fusion", "b.bmp"} << A::Fail << none
        << "only one file can be opened, got a.bmp and b.bmp";
    // Help is chosen even though the unknown option before it would fail the line.
    QTest::newRow("--help wins over an error")
        << QStringList{"--bogus", "--help"} << A::ShowHelp << none << "Usage:";
}

void TestCommandLine::wholeCommandLineIsRead() {
    QFETCH(QStringList, arguments);
    QFETCH(StartOptions::Action, action);
    QFETCH(QString, file);
    QFETCH(QString, textPart);
    // The program name comes first, here without a folder.
    arguments.prepend(QStringLiteral("quorix"));
    const StartOptions options = parseCommandLine(arguments);
    QCOMPARE(options.action, action);
    QCOMPARE(options.file, file);
    // Only a piece of the text is checked here, not the final newline.
    if (textPart.isEmpty()) {
        QVERIFY(options.text.isEmpty());
    } else {
        QVERIFY2(options.text.contains(textPart), qPrintable(options.text));
    }
}

void TestCommandLine::versionIsTheRenderersVersion() {
    // The renderer prints "quorix-render <version>" from the same project version.
    QCOMPARE(quorixVersionText(), QStringLiteral("quorix " QUORIX_VERSION "\n"));
    // The version must be three dot-separated numbers, such as "1.4.0"; "1.4" or "1.4.0-rc1" would
    // fail the pattern.
    QVERIFY(QStringLiteral(QUORIX_VERSION).contains(QRegularExpression("^\\d+\\.\\d+\\.\\d+$")));
}

void TestCommandLine::namedPictureOpensAtStartUp() {
    QVERIFY(folder.isValid());
    // The name has non-ASCII characters and a space, to show it survives as given.
    const QString path = folder.filePath(QStringLiteral("按钮 1.bmp"));
    const Image picture = patternImage(40, 30);
    QVERIFY(writeBmp(path, picture));
    // Named relative to the current folder, as from a terminal.
    const QString saved = QDir::currentPath();
    // The folder is made current so that the bare name resolves to the file written above.
    QVERIFY(QDir::setCurrent(folder.path()));
    StartOptions options;
    options.file = QStringLiteral("按钮 1.bmp");
    openStartFile(form(), options);
    // The old folder is restored before any comparison, since a failing check returns from the
    // test and would leave the current folder changed.
    QVERIFY(QDir::setCurrent(saved));
    QVERIFY(dialogs->boxes.empty());
    QCOMPARE(form().applicationTitle(), QStringLiteral("按钮 1.bmp - Quorix"));
    const Document& document = form().editor().document();
    // The document keeps the full path, not the relative name it was given.
    QCOMPARE(QString::fromStdString(document.FileName), path);
    // The 40 by 30 picture lies inside a 256-wide work bitmap; UsedRect marks where, and its
    // top-left pixel matches the picture's first pixel.
    QCOMPARE(document.WorkBitmap.width(), 256);
    const Rect used = document.UsedRect;
    QCOMPARE(used.Right - used.Left, 40);
    QCOMPARE(used.Bottom - used.Top, 30);
    QCOMPARE(document.WorkBitmap.pixel(used.Left, used.Top), picture.pixel(0, 0));
}

// The box the window always gave, its caption and text as they were, and beneath it the cause in
// the window's language, naming the file.
void TestCommandLine::pictureThatCannotBeOpenedLeavesANewOne_data() {
    // Columns are the file name, its bytes, the box's main text and the start of the detail, with
    // %1 for the path. Empty content writes no file, and the content "folder" makes a directory of
    // that name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cause");
    const QString bitmap = QStringLiteral("Bitmap image is not valid.");
    // No file is written for this row, so the path does not exist.
    QTest::newRow("missing") << "missing.bmp" << QByteArray() << bitmap
                             << "无法打开 %1：文件或文件夹不存在。";
    QTest::newRow("missing PNG") << "missing.png" << QByteArray() << "PNG image is not valid."
                                 << "无法打开 %1：文件或文件夹不存在。";
    QTest::newRow("not a picture") << "notes.bmp" << QByteArray("just some text\n") << bitmap
                                   << "%1：文件不是有效的图片（Invalid BMP image: ";
    // The length is passed because the bytes hold zeros; without it the array would end at the
    // first zero.
    QTest::newRow("cut short") << "short.bmp" << QByteArray("BM\x36\x00\x00\x00", 6) << bitmap
                               << "%1：文件不是有效的图片（Invalid BMP image: ";
    QTest::newRow("a folder") << "folder.bmp" << QByteArray("folder") << bitmap
                              << "无法读取 %1：这是一个文件夹。";
    // A GIF under its own extension still gets the bitmap text as the main text; the detail lists
    // the formats that can be read.
    QTest::newRow("a GIF") << "moving.gif" << QByteArray("GIF89a\x01\x00\x01\x00", 10) << bitmap
                           << "%1：这不是 Quorix 能读取的格式（BMP, PNG, JPEG, WebP）。";
    // Only this row has a different main text, written in the window's language.
    QTest::newRow("damaged WebP") << "damaged.webp"
                                  << QByteArray("RIFF\x04\x00\x00\x00WEBPVP8L", 16)
                                  << "WebP 图片无效。"
                                  << "%1：文件不是有效的图片（Invalid WebP image: ";
}

void TestCommandLine::pictureThatCannotBeOpenedLeavesANewOne() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    QFETCH(QString, cause);
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    // The "folder" marker makes a directory at the path instead of a file.
    if (content == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (!content.isEmpty()) {
        // The QFile is closed when this block ends, so the bytes are on disk before the open
        // below.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    StartOptions options;
    options.file = path;
    openStartFile(form(), options);
    // Exactly one box is expected, and it is left unanswered: only what it would show is checked.
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    const SeenBox& box = dialogs->boxes[0];
    QCOMPARE(box.text, text);
    QCOMPARE(box.title, QStringLiteral("Wrong File Format"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The detail is compared by its start, because for invalid images the decoder's own message
    // follows the parenthesis.
    QVERIFY2(box.informativeText.startsWith(cause.arg(path)), qPrintable(box.informativeText));
    // Plain text format shows the path's characters literally, never as markup.
    QCOMPARE(box.informativeFormat, Qt::PlainText);
    // After the failure the window still holds a new, unnamed picture and stays shown.
    QCOMPARE(form().applicationTitle(), QStringLiteral("New.bmp - Quorix"));
    QVERIFY(form().editor().document().FileName.empty());
    QVERIFY(form().isVisible());
}

// A picture saved as WebP, with alpha, opens from the command line as any other.
void TestCommandLine::savedWebpOpensAtStartUp() {
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("button.webp"));
    // Draws one shape with default parameters from (10, 10) to (60, 40), then saves it as WebP
    // into the folder.
    QVERIFY(form().editor().renderDrag(ShapeParameters(), 10, 10, 60, 40).ok());
    form().editor().saveAs(path.toStdString());
    QVERIFY(dialogs->boxes.empty());
    const Rect drawn = form().editor().document().UsedRect;
    QVERIFY(drawn.hasContent());
    // A new gray picture clears the drawing, so the opened content can only come from the file.
    form().editor().newPicture(NewBackground::Gray);
    QVERIFY(!form().editor().document().UsedRect.hasContent());
    // The options are Start, the path and no text, in the struct's member order.
    openStartFile(form(), StartOptions{StartOptions::Action::Start, path, QString()});
    // If a box appears, its text becomes the failure message.
    QVERIFY2(dialogs->boxes.empty(),
             qPrintable(dialogs->boxes.empty() ? QString() : dialogs->boxes[0].text));
    QCOMPARE(form().applicationTitle(), QStringLiteral("button.webp - Quorix"));
    QCOMPARE(QString::fromStdString(form().editor().document().FileName), path);
    // The document holds the file's pixels, as its own reader gives them.
    Image file;
    QVERIFY(readPictureFile(path.toStdString(), file, nullptr).ok());
    const Document& document = form().editor().document();
    const Rect opened = document.UsedRect;
    QCOMPARE(opened.Right - opened.Left, file.width());
    QCOMPARE(opened.Bottom - opened.Top, file.height());
    // Every pixel is compared, offset by the used rectangle's top-left corner in the work bitmap.
    for (int y = 0; y < file.height(); ++y) {
        for (int x = 0; x < file.width(); ++x)
            QCOMPARE(document.WorkBitmap.pixel(opened.Left + x, opened.Top + y), file.pixel(x, y));
    }
}

void TestCommandLine::withoutAFileTheNewPictureStays() {
    // With only the program name, strict reading gives Start with no file, and opening that shows
    // no box and keeps New.bmp.
    const StartOptions options = parseStartOptions({QStringLiteral("quorix")}, true);
    openStartFile(form(), options);
    QVERIFY(dialogs->boxes.empty());
    QCOMPARE(form().applicationTitle(), QStringLiteral("New.bmp - Quorix"));
}

QUORIX_QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
