// The window's words for a failure of the core: in Chinese by default and in English, each with
// the file and the numbers the report carries.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <memory>

#include "base/memory_budget.h"
#include "codecs/bmp.h"
#include "support/scoped_memory_limit.h"
#include "ui/language.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

namespace {

// Prepares its files in `folder`, runs the failing command and returns the file it concerns.
using Act = std::function<QString(Editor&, const QTemporaryDir&)>;

QString writeBmp(const QTemporaryDir& folder, const char* name, int width, int height) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!writeBmpFile(path.toStdString(), Image(width, height, makeColor(1, 2, 3))).ok())
        return QString();
    return path;
}

// The folder "missing" is never created, so the save fails because part of the path does not
// exist. The save runs only if drawing a shape succeeds first, so there is something to save. The
// path is returned whether or not the save ran.
const Act writeToMissingFolder = [](Editor& editor, const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("missing/button.png"));
    if (editor.renderDrag(ShapeParameters(), 10, 10, 40, 40).ok())
        editor.saveAs(path.toStdString());
    return path;
};

// A folder where files cannot be created: a read-only one, or for a process that may write
// anywhere a folder of the kernel's that refuses everyone. Empty when neither refuses with
// EACCES here.
QString folderRefusingFiles(const QTemporaryDir& folder) {
    // A process with effective uid 0 passes the permission check on an ordinary read-only folder,
    // so it uses /sys instead. Any other process makes a subfolder with mode 0555, which can be
    // listed and entered but not written.
    QString refusing = folder.filePath(QStringLiteral("read-only"));
    if (::geteuid() == 0)
        refusing = QStringLiteral("/sys");
    else if (!QDir().mkpath(refusing) || ::chmod(refusing.toLocal8Bit().constData(), 0555) != 0)
        return QString();
    const QByteArray probe = (refusing + QStringLiteral("/probe")).toLocal8Bit();
    // The probe is a real create. O_EXCL makes the call fail rather than open a file already
    // there, so success means the folder does accept new files.
    const int descriptor = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    // The folder took the probe, so it cannot serve here: the probe is closed and removed, and
    // empty is returned.
    if (descriptor >= 0) {
        ::close(descriptor);
        ::unlink(probe.constData());
        return QString();
    }
    // errno still holds the result of the failed open, because nothing runs between them on this
    // path. Only EACCES counts, since any other reason gives a different message than the rows
    // expect.
    return errno == EACCES ? refusing : QString();
}

// An empty result means no refusing folder was found; the test turns that into a skip rather than
// a failure.
const Act writeToRefusingFolder = [](Editor& editor, const QTemporaryDir& folder) {
    const QString refusing = folderRefusingFiles(folder);
    if (refusing.isEmpty())
        return QString();
    const QString path = refusing + QStringLiteral("/button.png");
    if (editor.renderDrag(ShapeParameters(), 10, 10, 40, 40).ok())
        editor.saveAs(path.toStdString());
    return path;
};

// The path treats plain.bmp, a regular file, as a folder, so creating button.png under it fails
// with the "not a folder" reason.
const Act writeThroughAFile = [](Editor& editor, const QTemporaryDir& folder) {
    const QString file = writeBmp(folder, "plain.bmp", 2, 2);
    const QString path = file + QStringLiteral("/button.png");
    if (editor.renderDrag(ShapeParameters(), 10, 10, 40, 40).ok())
        editor.saveAs(path.toStdString());
    return path;
};

// This is the same missing-folder failure as writeToMissingFolder, but reached through the recipe
// export instead of the image save.
const Act exportRecipeToMissingFolder = [](Editor& editor, const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("missing/button.json"));
    if (editor.renderDrag(ShapeParameters(), 10, 10, 40, 40).ok())
        editor.exportRecipe(path.toStdString());
    return path;
};

// GIF is not among the extensions the save accepts. The message names the file by its bare name,
// so the bare name is returned rather than the full path.
const Act saveUnderAnUnknownExtension = [](Editor& editor, const QTemporaryDir& folder) {
    if (editor.renderDrag(ShapeParameters(), 10, 10, 40, 40).ok())
        editor.saveAs(folder.filePath(QStringLiteral("button.gif")).toStdString());
    return QStringLiteral("button.gif");
};

// These rows' messages carry no %1, so an empty return here does not make the test skip.
const Act openTooLarge = [](Editor& editor, const QTemporaryDir& folder) {
    // 6 MB of pixels, but the document's minimum width of 256 makes it 1.5 GB.
    editor.open(writeBmp(folder, "tall.bmp", 1, 2'000'000).toStdString());
    return QString();
};

const Act openOverBudget = [](Editor& editor, const QTemporaryDir& folder) {
    const QString path = writeBmp(folder, "big.bmp", 1000, 1000);
    // The cap is the current use plus 4 MiB (4 << 20 bytes). It lasts only until the lambda
    // returns, so the open runs under it. The amount left depends on what is in use at that
    // moment, which is why these rows check a start and an end around it.
    const ScopedMemoryLimit limit(memoryInUse() + (4 << 20));
    editor.open(path.toStdString());
    return path;
};

// Nothing is ever written at this path, so the load fails with "no such file".
const Act loadAbsentTexture = [](Editor& editor, const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("absent.png"));
    (void)editor.loadTexture(path.toStdString());
    return path;
};

const Act loadDamagedTexture = [](Editor& editor, const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("damaged.png"));
    // The file holds 13 bytes of plain text. The .png name puts it before the PNG reader, whose
    // own reason the expected message quotes.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("not a picture");
    file.close();
    (void)editor.loadTexture(path.toStdString());
    return path;
};

}  // namespace

// Registering UiLanguage and Act lets the data columns carry them through QFETCH.
Q_DECLARE_METATYPE(UiLanguage)
Q_DECLARE_METATYPE(Act)

class TestFailureWords : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();
    void messageNamesTheFileAndNumbers_data();
    void messageNamesTheFileAndNumbers();

  private:
    // Each row's windows are built over this. cleanup does not reset it, so it persists across
    // rows.
    MemoryStore store;
    // Collects the message boxes the windows raise, read back as boxes; each row expects exactly
    // one.
    ScriptedDialogs dialogs;
    // Built anew inside each row and destroyed in cleanup.
    std::unique_ptr<AppWindows> windows;
};

void TestFailureWords::cleanup() {
    // The windows go first, so the next row builds fresh ones over the emptied dialogs and the
    // default language set below.
    windows.reset();
    dialogs = ScriptedDialogs();
    useLanguage(UiLanguage::Chinese);
}

void TestFailureWords::messageNamesTheFileAndNumbers_data() {
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<Act>("act");
    // The message, with %1 for the file; where the limit varies, its start and its end.
    QTest::addColumn<QString>("start");
    // end is empty on every row except the memory budget ones; an empty end means start must match
    // the whole text.
    QTest::addColumn<QString>("end");

    QTest::newRow("missing folder, Chinese")
        << UiLanguage::Chinese << writeToMissingFolder
        << QStringLiteral("无法写入 %1：文件或文件夹不存在。") << QString();
    QTest::newRow("missing folder, English")
        << UiLanguage::English << writeToMissingFolder
        << QStringLiteral("Cannot write %1: No such file or directory.") << QString();
    // The system's common reasons in the window's language, with the file.
    QTest::newRow("path through a file, Chinese")
        << UiLanguage::Chinese << writeThroughAFile
        << QStringLiteral("无法写入 %1：路径中有一部分不是文件夹。") << QString();
    QTest::newRow("path through a file, English")
        << UiLanguage::English << writeThroughAFile
        << QStringLiteral("Cannot write %1: Not a directory.") << QString();
    // %2 stands for the folder the file would be created in; the test fills it in from the
    // returned path.
    QTest::newRow("refusing folder, Chinese")
        << UiLanguage::Chinese << writeToRefusingFolder
        << QStringLiteral("无法写入 %1：文件夹 %2 不允许创建文件（没有权限），请保存到其他文件夹。")
        << QString();
    QTest::newRow("refusing folder, English")
        << UiLanguage::English << writeToRefusingFolder
        << QStringLiteral(
               "Cannot write %1: the folder %2 does not allow creating files "
               "(Permission denied); save it in another folder.")
        << QString();
    QTest::newRow("recipe to a missing folder, Chinese")
        << UiLanguage::Chinese << exportRecipeToMissingFolder
        << QStringLiteral("无法写入 %1：文件或文件夹不存在。") << QString();
    QTest::newRow("recipe to a missing folder, English")
        << UiLanguage::English << exportRecipeToMissingFolder
        << QStringLiteral("Cannot write %1: No such file or directory.") << QString();
    // A newer message follows the language too.
    QTest::newRow("unknown extension, Chinese")
        << UiLanguage::Chinese << saveUnderAnUnknownExtension
        << QStringLiteral("无法保存 %1：文件名必须以 .bmp, .png, .webp 之一结尾。") << QString();
    QTest::newRow("unknown extension, English")
        << UiLanguage::English << saveUnderAnUnknownExtension
        << QStringLiteral("Cannot save %1: the name must end in one of .bmp, .png, .webp.")
        << QString();
    // The numbers come from the file openTooLarge writes: 1 × 2000000 pixels, widened to a
    // 256-wide document.
    QTest::newRow("too large, Chinese")
        << UiLanguage::Chinese << openTooLarge
        << QStringLiteral(
               "图片太大：1 × 2000000 像素需要 256 × 2000000 的文档，超过了单个图像允许的 "
               "1 GiB。")
        << QString();
    QTest::newRow("too large, English")
        << UiLanguage::English << openTooLarge
        << QStringLiteral(
               "The picture is too large: 1 x 2000000 pixels need a document of 256 x "
               "2000000, more than the 1 GiB an image may have.")
        << QString();
    // Only the 3 MiB the picture needs is fixed. The limit left varies with the process, so it
    // lies between start and end.
    QTest::newRow("memory budget, Chinese")
        << UiLanguage::Chinese << openOverBudget << QStringLiteral("%1：这需要 3 MiB 内存，超过了 ")
        << QStringLiteral(" 内存限制的剩余部分（环境变量 QUORIX_MEMORY_LIMIT 可设置该限制）。");
    QTest::newRow("memory budget, English")
        << UiLanguage::English << openOverBudget
        << QStringLiteral("%1: This needs 3 MiB of memory, more than is left of the ")
        << QStringLiteral(" limit (QUORIX_MEMORY_LIMIT sets the limit).");
    QTest::newRow("absent texture, Chinese")
        << UiLanguage::Chinese << loadAbsentTexture
        << QStringLiteral("无法打开 %1：文件或文件夹不存在。") << QString();
    QTest::newRow("absent texture, English")
        << UiLanguage::English << loadAbsentTexture
        << QStringLiteral("Cannot open %1: No such file or directory.") << QString();
    // A reader's reason is a technical detail: it stays as the reader wrote it.
    QTest::newRow("damaged texture, Chinese")
        << UiLanguage::Chinese << loadDamagedTexture
        << QStringLiteral(
               "%1：文件不是有效的图片（Invalid PNG image: the data does not start with "
               "the PNG signature）。")
        << QString();
    QTest::newRow("damaged texture, English")
        << UiLanguage::English << loadDamagedTexture
        << QStringLiteral(
               "%1: the file is not a valid picture (Invalid PNG image: the data does "
               "not start with the PNG signature).")
        << QString();
}

void TestFailureWords::messageNamesTheFileAndNumbers() {
    QFETCH(UiLanguage, language);
    QFETCH(Act, act);
    QFETCH(QString, start);
    QFETCH(QString, end);
    // The language is set before the windows are built, so they start in it.
    useLanguage(language);
    windows = std::make_unique<AppWindows>(store, dialogs);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    // The act receives the main window's editor and a fresh temporary folder, which is removed
    // when the row ends.
    const QString path = act(windows->mainWindow().editor(), folder);

    // An empty path means failure only for rows whose message names the file. Of the acts here,
    // only writeToRefusingFolder returns empty for that reason, when no folder refuses.
    if (path.isEmpty() && start.contains(QStringLiteral("%1")))
        QSKIP("no folder here refuses new files with EACCES");
    QCOMPARE(dialogs.boxes.size(), std::size_t{1});
    // A start with %2 takes the path and its folder: for …/read-only/button.png, %2 becomes
    // …/read-only. A start with only %1 takes the path, and one with neither is used as is.
    const QString text = dialogs.boxes[0].text;
    // %2 is the folder the file would be in.
    const QString expectedStart = start.contains(QStringLiteral("%2"))
                                      ? start.arg(path, QFileInfo(path).path())
                                  : start.contains(QStringLiteral("%1")) ? start.arg(path)
                                                                         : start;
    if (end.isEmpty()) {
        QCOMPARE(text, expectedStart);
    } else {
        QVERIFY2(text.startsWith(expectedStart), qPrintable(text));
        QVERIFY2(text.endsWith(end), qPrintable(text));
        // Between them, the limit in force: a size in MiB.
        const QString limit =
            text.mid(expectedStart.size(), text.size() - expectedStart.size() - end.size());
        // For example, an English text ending in "…left of the 12 MiB limit (QUORIX_MEMORY_LIMIT
        // sets the limit)." leaves "12 MiB" once the start and end lengths are cut off.
        QVERIFY2(limit.endsWith(QStringLiteral(" MiB")), qPrintable(limit));
    }
}

// Builds the application object and runs every private slot of TestFailureWords, each data row in
// turn.
QTEST_MAIN(TestFailureWords)
#include "tst_failure_words.moc"
