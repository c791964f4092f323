// The persisted settings through the program's whole life: read before the first show, applied
// on it, tool windows recorded on close, everything written when the main window is destroyed.
// Settings files are written as raw text, the way another process or an editor leaves them;
// files of earlier versions keep the placement in one 40-byte value, "Adjustments", which is
// still read and left as it was.

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/adjustments.h"
#include "ui/app_windows.h"
#include "ui/main_window.h"
#include "ui/qsettings_store.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/window_session.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

namespace {

// One run of the program on a settings file: the store, the dialogs and the windows, created
// and destroyed in that order's reverse as the program does.
struct Run {
    // Members are built in declaration order, so the store and the dialogs exist before AppWindows
    // is built on them, and they outlive it when the Run is destroyed.
    explicit Run(const QString& file)
        : store(file), windows(std::make_unique<AppWindows>(store, dialogs)) {}
    // Opened on the test's own settings file, so each Run reads what the last finished Run wrote
    // there.
    QSettingsStore store;
    // The tests check it only through boxes, the message boxes shown, and fileAnswers, the queued
    // answers to file questions.
    ScriptedDialogs dialogs;
    // Held by pointer so that end() can destroy the windows, and with them write the store, while
    // the store and the dialogs still exist.
    std::unique_ptr<AppWindows> windows;

    MainWindow& form() { return windows->mainWindow(); }
    // The end of the program: the windows are destroyed, which writes the store.
    void end() { windows.reset(); }
    // Finds the action by its object name among the main window's children; findChild gives null
    // when no child has that name.
    QAction* action(const char* name) {
        return form().findChild<QAction*>(QString::fromLatin1(name));
    }
};

// A byte value as QSettings writes it: @ByteArray( with every byte as a \x escape ).
QByteArray storedBytes(const QByteArray& bytes) {
    // Example: the bytes 0x00, 0xAB, 0xFF give @ByteArray(\x0\xab\xff). The hex has no padding and
    // is lower case, and even printable bytes are escaped, so each escape is followed only by
    // another backslash or the closing bracket.
    QByteArray text = "@ByteArray(";
    for (const char c : bytes) {
        text += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16);
    }
    return text + ")";
}

// Copies whatever toBytes produces into a QByteArray, so rows can cut it with left() or lengthen
// it.
QByteArray recordBytes(const Adjustments& record) {
    const auto bytes = record.toBytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// Opened without the Text flag, so "\n" and nul bytes reach the file exactly as given. Truncate
// makes a reused path lose its earlier contents.
void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

}  // namespace

Q_DECLARE_METATYPE(QByteArray)

class TestSettings : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test and before each data row, so every row gets its own folder and file.
    void init();
    // Runs after each test and data row.
    void cleanup();

    void firstRunUsesTheDefaultsAndWritesAllValues();
    void settingsAreReadBeforeTheFirstShow();
    // Fills the table that QTest runs the next slot with, once for each row.
    void shortRecordFillsOnlyItsBytes_data();
    void shortRecordFillsOnlyItsBytes();
    void storedRecordIsAppliedAndKeptByteForByte();
    void sessionKeysWinOverTheOldRecord();
    void changesDuringTheRunAreWritten();
    void maximisedRunStartsMaximised();
    void positionPartlyOnAScreenIsApplied();
    void positionOffEveryScreenIsBroughtBack_data();
    void positionOffEveryScreenIsBroughtBack();
    void unusableValuesCountAsMissing_data();
    void unusableValuesCountAsMissing();
    void corruptFileNeverStopsTheProgram_data();
    void corruptFileNeverStopsTheProgram();
    void unwritableStoreIsReportedAndTheProgramEnds();
    void defaultStoreIsTheUsersConfigurationFile();
    void storeKeepsEveryByteValue();
    void sessionRoundTripsEveryValue();
    void sessionOfAnEmptyStoreIsTheDefaults();

  private:
    // Builds a Run on the current file, shows it and waits for it to appear.
    std::unique_ptr<Run> start();
    // Closes and destroys a Run, then checks that no message box was shown.
    void finish(std::unique_ptr<Run>& run);
    // Reads one key straight from the file on disk, not through the program's store.
    QVariant stored(const QString& name);
    // A stored number, or nothing when the key is missing or holds no number.
    std::optional<int> storedNumber(const QString& name);
    // The main window's stored outer bounds.
    QRect storedWindow();
    // Checks the first-run state and, as a side effect, sets firstRunBounds, which later
    // comparisons of the written file use.
    void checkDefaultsApplied(Run& run);
    // The first run's outer bounds: at (96, 112), with the client around the whole new picture
    // (256 x 256 in its two-pixel frame, below the menu bar and the tool panel), as the last
    // checkDefaultsApplied saw them.
    QRect firstRunBounds;

    // Replaced by init and deleted by cleanup, so no file outlives its test.
    std::unique_ptr<QTemporaryDir> folder;
    // The settings file of the current test; unwritableStoreIsReportedAndTheProgramEnds points it
    // into a path that cannot exist.
    QString file;
};

void TestSettings::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // A new file name for every test: nothing of another test's file can be cached.
    static int counter = 0;
    // The counter is static and keeps rising over the whole run: the first test gets
    // Quorix-1.conf, the third Quorix-3.conf, each inside its own folder.
    file = folder->filePath(QStringLiteral("Quorix-%1.conf").arg(++counter));
}

void TestSettings::cleanup() {
    // Destroying the QTemporaryDir removes the folder with every file in it.
    folder.reset();
}

std::unique_ptr<Run> TestSettings::start() {
    // Constructing the Run already reads the settings and places the window, as
    // settingsAreReadBeforeTheFirstShow checks; show() then applies the rest.
    auto run = std::make_unique<Run>(file);
    run->form().show();
    // A window that is never exposed only gives a warning, so the geometry checks still run and
    // report on their own.
    if (!QTest::qWaitForWindowExposed(&run->form()))
        qWarning("main window not exposed");
    return run;
}

void TestSettings::finish(std::unique_ptr<Run>& run) {
    // close() must be accepted, and it comes before end(), because tool windows are recorded on
    // close and the store is written when the windows are destroyed.
    QVERIFY(run->form().close());
    run->end();
    // Any box shown while writing, such as a write error, fails the test here.
    QVERIFY(run->dialogs.boxes.empty());
    run.reset();
}

QVariant TestSettings::stored(const QString& name) {
    // A new QSettings for each call reads the file as it is now. A missing key gives an invalid
    // QVariant, which the first-run test checks for Adjustments.
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(name);
}

std::optional<int> TestSettings::storedNumber(const QString& name) {
    bool ok = false;
    // Going through toString turns a value that QSettings parsed as another type, such as @Rect,
    // into text that is not a number. toInt rejects "400px" and anything beyond int: "350" gives
    // 350, "wide" gives nothing.
    const int number = stored(name).toString().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QRect TestSettings::storedWindow() {
    // A missing or unusable key becomes -1, so the comparison fails instead of matching a zero.
    return QRect(storedNumber(QStringLiteral("MainWindow/Left")).value_or(-1),
                 storedNumber(QStringLiteral("MainWindow/Top")).value_or(-1),
                 storedNumber(QStringLiteral("MainWindow/Width")).value_or(-1),
                 storedNumber(QStringLiteral("MainWindow/Height")).value_or(-1));
}

void TestSettings::checkDefaultsApplied(Run& run) {
    // The decoration is measured on the live window, so the expected outer bounds hold with or
    // without a frame. On a platform without decorations this is 0 x 0.
    const QSize frame = run.form().frameGeometry().size() - run.form().geometry().size();
    // Example: a menu bar hint of 180 x 22 and no frame give width max(260, 180) = 260 and height
    // 22 + 30 + 260 = 312, so the bounds are (96, 112, 260, 312).
    firstRunBounds =
        QRect(QPoint(96, 112), QSize(std::max(260, run.form().menuBar()->sizeHint().width()),
                                     run.form().menuBar()->sizeHint().height() + 30 + 260) +
                                   frame);
    QCOMPARE(run.form().frameGeometry(), firstRunBounds);
    QVERIFY(!run.form().isMaximized());
    QVERIFY(run.windows->shapeForm().isVisible());
    QVERIFY(run.windows->surfaceForm().isVisible());
    QVERIFY(run.action("shapeWindowAction")->isChecked());
    QVERIFY(run.action("surfaceWindowAction")->isChecked());
    QVERIFY(run.action("antiAliasAction")->isChecked());
    QVERIFY(run.action("backgroundBorderAction")->isChecked());
    QVERIFY(run.form().editor().backgroundBorder());
}

void TestSettings::firstRunUsesTheDefaultsAndWritesAllValues() {
    // No file yet, so every value comes from the defaults.
    QVERIFY(!QFile::exists(file));
    auto run = start();
    checkDefaultsApplied(*run);
    QVERIFY(run->form().editor().dataFolder().empty());
    QVERIFY(run->form().editor().textureFolder().empty());
    // The tool positions are read while the windows are shown, then compared with what finish
    // wrote.
    const QPoint shapeAt = run->windows->shapeForm().pos();
    const QPoint surfaceAt = run->windows->surfaceForm().pos();
    finish(run);

    // The folders are written even when empty, as empty strings.
    QCOMPARE(stored(QStringLiteral("DataFolder")), QVariant(QString()));
    QCOMPARE(stored(QStringLiteral("TexFolder")), QVariant(QString()));
    // Compares against the bounds that checkDefaultsApplied computed.
    QCOMPARE(storedWindow(), firstRunBounds);
    QCOMPARE(QPoint(*storedNumber(QStringLiteral("ShapeWindow/Left")),
                    *storedNumber(QStringLiteral("ShapeWindow/Top"))),
             shapeAt);
    QCOMPARE(QPoint(*storedNumber(QStringLiteral("SurfaceWindow/Left")),
                    *storedNumber(QStringLiteral("SurfaceWindow/Top"))),
             surfaceAt);
    // Each key with the text expected in the file. The values are compared as strings, the form
    // QSettings returns for plain INI values.
    const std::pair<const char*, const char*> flags[] = {{"MainWindow/Maximized", "0"},
                                                         {"ShapeWindow/Visible", "1"},
                                                         {"SurfaceWindow/Visible", "1"},
                                                         {"Options/AntiAlias", "1"},
                                                         {"Options/BackgroundBorder", "1"},
                                                         {"Transparent", "0"},
                                                         {"LivePreview", "0"},
                                                         {"SaveType", "bmp"},
                                                         {"View/Zoom", "1000"},
                                                         {"View/PixelGrid", "0"}};
    for (const auto& [name, value] : flags)
        QCOMPARE(stored(QString::fromLatin1(name)).toString(), QString::fromLatin1(value));
    // The value of earlier versions is not written.
    QVERIFY(!stored(QStringLiteral("Adjustments")).isValid());
}

void TestSettings::settingsAreReadBeforeTheFirstShow() {
    // Only the window fields are set, so the window position shows that the record was read.
    Adjustments record;
    record.WindowLeft = 321;
    record.WindowTop = 123;
    record.WindowWidth = 400;
    record.WindowHeight = 300;
    // Raw text in the General group, the way a file of an earlier version looks.
    writeFile(file, "[General]\nDataFolder=/data/\nAdjustments=" +
                        storedBytes(recordBytes(record)) + "\n");
    // Built but never shown, so the checks see the state right after construction.
    Run run(file);
    // Not yet shown: placed, folders read, tool windows still hidden.
    QVERIFY(!run.form().isVisible());
    QCOMPARE(run.form().pos(), QPoint(321, 123));
    QCOMPARE(run.form().editor().dataFolder(), std::string("/data/"));
    QVERIFY(!run.windows->shapeForm().isVisible());
    QVERIFY(!run.windows->surfaceForm().isVisible());
}

// One record is cut at three lengths. Each row says which fields the shorter value still reaches.
void TestSettings::shortRecordFillsOnlyItsBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("placed");
    Adjustments record;
    record.WindowLeft = 300;
    record.WindowTop = 200;
    record.WindowWidth = 400;
    record.WindowHeight = 350;
    // The full record; each row keeps only its first bytes.
    const QByteArray all = recordBytes(record);
    // Too short to place the window, so checkDefaultsApplied must pass exactly as on a first run.
    QTest::newRow("8 bytes: the marker stays, defaults apply") << all.left(8) << false;
    // Left, top and width are reached, height is not, so the window gets the smallest height, 240.
    QTest::newRow("12 bytes: placed, height as left zero") << all.left(12) << true;
    QTest::newRow("16 bytes: placed, the rest stays zero") << all.left(16) << true;
}

void TestSettings::shortRecordFillsOnlyItsBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, placed);
    // The file holds only the cut value, with no session keys.
    writeFile(file, "[General]\nAdjustments=" + storedBytes(bytes) + "\n");
    auto run = start();
    if (!placed) {
        checkDefaultsApplied(*run);
    } else {
        QCOMPARE(run->form().frameGeometry().topLeft(), QPoint(300, 200));
        QCOMPARE(run->form().frameGeometry().width(), 400);
        // A height of zero (12 bytes) gives the smallest window; 16 bytes give 350.
        QCOMPARE(run->form().frameGeometry().height(), bytes.size() >= 16 ? 350 : 240);
        // The fields the value does not reach stay zero: tool windows at (0, 0) and hidden,
        // both options unchecked.
        for (QWidget* tool : {static_cast<QWidget*>(&run->windows->shapeForm()),
                              static_cast<QWidget*>(&run->windows->surfaceForm())}) {
            QVERIFY(!tool->isVisible());
            QCOMPARE(tool->pos(), QPoint(0, 0));
        }
        QVERIFY(!run->action("shapeWindowAction")->isChecked());
        QVERIFY(!run->action("surfaceWindowAction")->isChecked());
        QVERIFY(!run->action("antiAliasAction")->isChecked());
        QVERIFY(!run->action("backgroundBorderAction")->isChecked());
        QVERIFY(!run->form().editor().backgroundBorder());
    }
    finish(run);
    // The old value stays as it was; the session has its own keys from now on.
    QCOMPARE(stored(QStringLiteral("Adjustments")).toByteArray(), bytes);
    // The session keys are written in any case, with at least the smallest width.
    QVERIFY(storedNumber(QStringLiteral("MainWindow/Width")).value_or(0) >= 240);
}

void TestSettings::storedRecordIsAppliedAndKeptByteForByte() {
    // Every field is set away from its default, including Reserved, so the byte-for-byte check
    // also covers bytes that no window uses.
    Adjustments record;
    record.WindowLeft = 150;
    record.WindowTop = 160;
    record.WindowWidth = 420;
    record.WindowHeight = 380;
    record.ShapeLeft = 500;
    record.ShapeTop = 40;
    record.SurfaceLeft = 30;
    record.SurfaceTop = 420;
    record.ShapeVisible = true;
    record.SurfaceVisible = false;
    record.MAAChecked = false;
    record.BackSaveChecked = true;
    record.Reserved = {0xAB, 0xCD, 0xEF};
    const QByteArray bytes = recordBytes(record);
    // The data folder has non-Latin characters and a space, written as the UTF-8 bytes of this
    // source text.
    writeFile(file, "[General]\nDataFolder=/home/u/文件 夹/\nTexFolder=/tex/\nAdjustments=" +
                        storedBytes(bytes) + "\n");
    auto run = start();
    // The record's four window numbers become the outer frame bounds, not the client area.
    QCOMPARE(run->form().frameGeometry(), QRect(150, 160, 420, 380));
    QCOMPARE(run->windows->shapeForm().pos(), QPoint(500, 40));
    QVERIFY(run->windows->shapeForm().isVisible());
    QVERIFY(run->action("shapeWindowAction")->isChecked());
    QCOMPARE(run->windows->surfaceForm().pos(), QPoint(30, 420));
    QVERIFY(!run->windows->surfaceForm().isVisible());
    QVERIFY(!run->action("surfaceWindowAction")->isChecked());
    QVERIFY(!run->action("antiAliasAction")->isChecked());
    QVERIFY(run->action("backgroundBorderAction")->isChecked());
    QCOMPARE(QString::fromStdString(run->form().editor().dataFolder()),
             QStringLiteral("/home/u/文件 夹/"));
    QCOMPARE(run->form().editor().textureFolder(), std::string("/tex/"));
    finish(run);

    // After a full run, the file still holds exactly the bytes written before it.
    QCOMPARE(stored(QStringLiteral("Adjustments")).toByteArray(), bytes);
    QCOMPARE(stored(QStringLiteral("DataFolder")).toString(), QStringLiteral("/home/u/文件 夹/"));
    QCOMPARE(stored(QStringLiteral("TexFolder")).toString(), QStringLiteral("/tex/"));
    // What the record said is now written under the session's own keys.
    QCOMPARE(storedWindow(), QRect(150, 160, 420, 380));
    QCOMPARE(storedNumber(QStringLiteral("ShapeWindow/Left")), std::optional<int>(500));
    QCOMPARE(storedNumber(QStringLiteral("SurfaceWindow/Top")), std::optional<int>(420));
    QCOMPARE(stored(QStringLiteral("SurfaceWindow/Visible")).toString(), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("Options/AntiAlias")).toString(), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("Options/BackgroundBorder")).toString(), QStringLiteral("1"));
}

void TestSettings::sessionKeysWinOverTheOldRecord() {
    Adjustments record;
    record.WindowLeft = 150;
    record.WindowTop = 160;
    record.WindowWidth = 420;
    record.WindowHeight = 380;
    // The record asks for anti-aliasing; the session key below turns it off.
    record.MAAChecked = true;
    writeFile(file, "[General]\nAdjustments=" + storedBytes(recordBytes(record)) +
                        "\n[MainWindow]\nLeft=210\nTop=220\nWidth=330\nHeight=300\n"
                        "[ShapeWindow]\nLeft=40\nTop=50\nVisible=0\n"
                        "[Options]\nAntiAlias=0\n");
    // With both present, the MainWindow, ShapeWindow and Options keys decide.
    auto run = start();
    QCOMPARE(run->form().frameGeometry(), QRect(210, 220, 330, 300));
    QCOMPARE(run->windows->shapeForm().pos(), QPoint(40, 50));
    QVERIFY(!run->windows->shapeForm().isVisible());
    // Keys that are missing keep their defaults, not the record's values.
    QVERIFY(run->windows->surfaceForm().isVisible());
    // Unchecked, so the AntiAlias key was read and the record's flag was not.
    QVERIFY(!run->action("antiAliasAction")->isChecked());
    QVERIFY(run->action("backgroundBorderAction")->isChecked());
    finish(run);
}

void TestSettings::changesDuringTheRunAreWritten() {
    auto run = start();
    // Each change below differs from the defaults, so each written key shows whether it was
    // recorded.
    run->form().move(220, 230);
    run->form().resize(500, 400);
    run->windows->shapeForm().move(610, 20);
    // Closing the surface window during the run must be written as Visible=0.
    run->windows->surfaceForm().close();
    run->action("antiAliasAction")->trigger();
    // Both options start checked, so one trigger turns each off.
    run->action("backgroundBorderAction")->trigger();
    run->action("transparentAction")->trigger();
    const QString picture = folder->filePath(QStringLiteral("pic.bmp"));
    QVERIFY(writeBmp(picture, patternImage(8, 8)));
    // The answer is queued before the trigger so the open dialog receives it. Opening the picture
    // sets the data folder to the picture's folder.
    run->dialogs.fileAnswers.push_back(picture);
    run->action("openAction")->trigger();
    run->form().editor().setTextureFolder("/textures/");
    // QTRY waits for the platform to apply the move, since frameGeometry can lag behind move().
    QTRY_COMPARE(run->form().frameGeometry().topLeft(), QPoint(220, 230));
    // Taken after the move has landed, and compared both with the file and with the next run.
    const QRect outer = run->form().frameGeometry();
    finish(run);

    QCOMPARE(storedWindow(), outer);
    QCOMPARE(QPoint(*storedNumber(QStringLiteral("ShapeWindow/Left")),
                    *storedNumber(QStringLiteral("ShapeWindow/Top"))),
             QPoint(610, 20));
    QCOMPARE(stored(QStringLiteral("ShapeWindow/Visible")).toString(), QStringLiteral("1"));
    QCOMPARE(stored(QStringLiteral("SurfaceWindow/Visible")).toString(), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("Options/AntiAlias")).toString(), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("Options/BackgroundBorder")).toString(), QStringLiteral("0"));
    // The folder is written absolute and ends in a slash.
    QCOMPARE(stored(QStringLiteral("DataFolder")).toString(),
             QDir(folder->path()).absolutePath() + QLatin1Char('/'));
    QCOMPARE(stored(QStringLiteral("TexFolder")).toString(), QStringLiteral("/textures/"));
    QCOMPARE(stored(QStringLiteral("Transparent")).toString(), QStringLiteral("1"));
    QCOMPARE(stored(QStringLiteral("SaveType")).toString(), QStringLiteral("bmp"));

    // The next run starts as this one ended.
    auto next = start();
    QVERIFY(next->action("transparentAction")->isChecked());
    QVERIFY(next->form().editor().transparent());
    QCOMPARE(next->form().frameGeometry(), outer);
    QVERIFY(!next->windows->surfaceForm().isVisible());
    QVERIFY(!next->action("surfaceWindowAction")->isChecked());
    QVERIFY(!next->action("antiAliasAction")->isChecked());
    finish(next);
}

void TestSettings::maximisedRunStartsMaximised() {
    Adjustments record;
    record.WindowLeft = 50;
    record.WindowTop = 60;
    record.WindowWidth = 700;
    record.WindowHeight = 500;
    record.Maximized = true;
    // A maximised record with its normal bounds set.
    writeFile(file, "[General]\nAdjustments=" + storedBytes(recordBytes(record)) + "\n");
    auto run = start();
    // Maximising can take effect after show(), hence the retry.
    QTRY_VERIFY(run->form().isMaximized());
    const QRect maximised = run->form().frameGeometry();
    // The maximised bounds must differ from the record's normal ones.
    QVERIFY(maximised != QRect(50, 60, 700, 500));
    finish(run);
    QCOMPARE(stored(QStringLiteral("MainWindow/Maximized")).toString(), QStringLiteral("1"));
    // The stored bounds are the maximised ones, not the record's 700 x 500.
    QCOMPARE(storedWindow(), maximised);

    // Restored, the window would take the size it was created with, not the stored one.
    auto next = start();
    QTRY_VERIFY(next->form().isMaximized());
    // Example: a menu bar hint 22 high gives a normal height of 268 + 22 = 290.
    QCOMPARE(next->form().normalGeometry().size(),
             QSize(std::max(260, next->form().menuBar()->sizeHint().width()),
                   268 + next->form().menuBar()->sizeHint().height()));
    finish(next);
}

void TestSettings::positionPartlyOnAScreenIsApplied() {
    // Uses the whole screen geometry, not the available area, so the window may lie partly under
    // any reserved area and still count as on screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Adjustments record;
    // Reaching beyond the right and bottom of the offscreen screen, but partly on it.
    record.WindowLeft = screen.right() - 100;
    record.WindowTop = screen.bottom() - 50;
    record.WindowWidth = 300;
    record.WindowHeight = 260;
    // Likewise, 11 columns of the shape window's left edge remain on the screen.
    record.ShapeLeft = screen.right() - 10;
    record.ShapeTop = screen.top() + 30;
    record.ShapeVisible = true;
    writeFile(file, "[General]\nAdjustments=" + storedBytes(recordBytes(record)) + "\n");
    auto run = start();
    // A window that is partly visible keeps its stored bounds exactly.
    QCOMPARE(run->form().frameGeometry(),
             QRect(record.WindowLeft, record.WindowTop, record.WindowWidth, record.WindowHeight));
    QCOMPARE(run->windows->shapeForm().pos(), QPoint(record.ShapeLeft, record.ShapeTop));
    finish(run);
}

void TestSettings::positionOffEveryScreenIsBroughtBack_data() {
    QTest::addColumn<QPoint>("window");
    QTest::addColumn<QPoint>("tool");
    // Each row places both the window and the shape window off every screen.
    QTest::newRow("far right and below") << QPoint(5000, 9000) << QPoint(20000, 3000);
    QTest::newRow("far left and above") << QPoint(-5000, -5000) << QPoint(-3000, 100);
    // The int limits, so bringing a window back meets the largest and smallest coordinates.
    QTest::newRow("beyond any coordinate")
        << QPoint(2147483647, -2147483647) << QPoint(-2147483647, 2147483647);
}

void TestSettings::positionOffEveryScreenIsBroughtBack() {
    QFETCH(QPoint, window);
    QFETCH(QPoint, tool);
    // Checked against the available area, not the full screen geometry.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Adjustments record;
    record.WindowLeft = window.x();
    record.WindowTop = window.y();
    record.WindowWidth = 300;
    record.WindowHeight = 260;
    record.ShapeLeft = tool.x();
    record.ShapeTop = tool.y();
    record.ShapeVisible = true;
    writeFile(file, "[General]\nAdjustments=" + storedBytes(recordBytes(record)) + "\n");
    auto run = start();
    // On the nearest screen, as far as it fits, with its size kept.
    QTRY_VERIFY(area.contains(run->form().frameGeometry()));
    QCOMPARE(run->form().frameGeometry().size(), QSize(300, 260));
    const QRect shape = run->windows->shapeForm().frameGeometry();
    // The tool window only has to touch the area and start inside it; it may reach past the edge.
    QVERIFY(area.intersects(shape));
    QVERIFY(area.contains(shape.topLeft()));
    finish(run);
}

void TestSettings::unusableValuesCountAsMissing_data() {
    QTest::addColumn<QByteArray>("contents");
    Adjustments placed;
    placed.WindowLeft = 300;
    placed.WindowTop = 200;
    placed.WindowWidth = 400;
    placed.WindowHeight = 350;
    // The full record plus one nul byte, one byte longer than any record.
    const QByteArray tooLong = recordBytes(placed) + QByteArray(1, '\0');
    // Each row holds one value that must be treated as missing; the first rows put a wrong type or
    // length into Adjustments.
    QTest::newRow("text") << QByteArray("Adjustments=hello");
    QTest::newRow("number") << QByteArray("Adjustments=5");
    QTest::newRow("list") << QByteArray("Adjustments=a, b");
    QTest::newRow("integer variant")
        << QByteArray("Adjustments=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)");
    QTest::newRow("rectangle") << QByteArray("Adjustments=@Rect(1 2 3 4)");
    QTest::newRow("unknown variant type")
        << QByteArray("Adjustments=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5Hello\\0)");
    QTest::newRow("41 bytes") << QByteArray("Adjustments=" + storedBytes(tooLong));
    QTest::newRow("empty") << QByteArray("Adjustments=");
    // These rows use session keys; each spoils one of the four numbers, so the whole window
    // placement must fall back to the defaults.
    QTest::newRow("width that is no number")
        << QByteArray("[MainWindow]\nLeft=300\nTop=200\nWidth=wide\nHeight=350");
    // 4294967696 is 4294967296 + 400, so a read that dropped the upper bits would wrongly yield
    // the usable width 400.
    QTest::newRow("number beyond 32 bits")
        << QByteArray("[MainWindow]\nLeft=300\nTop=200\nWidth=4294967696\nHeight=350");
    QTest::newRow("number with a tail")
        << QByteArray("[MainWindow]\nLeft=300\nTop=200\nWidth=400px\nHeight=350");
    QTest::newRow("negative width")
        << QByteArray("[MainWindow]\nLeft=300\nTop=200\nWidth=-1\nHeight=350");
    QTest::newRow("rectangle for a number")
        << QByteArray("[MainWindow]\nLeft=@Rect(1 2 3 4)\nTop=200\nWidth=400\nHeight=350");
    // Neither value is the text 0 or 1, so both flags keep their defaults.
    QTest::newRow("flags that are not 0 or 1")
        << QByteArray("[Options]\nAntiAlias=no\nBackgroundBorder=@Variant(\\0\\0\\0\\x1\\0)");
}

void TestSettings::unusableValuesCountAsMissing() {
    QFETCH(QByteArray, contents);
    // Every row also has an unusable data folder and texture folder, so both folders must come out
    // empty whatever the row holds.
    writeFile(file, "[General]\nDataFolder=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nTexFolder=a, b\n" +
                        contents + "\n");
    auto run = start();
    checkDefaultsApplied(*run);
    QVERIFY(run->form().editor().dataFolder().empty());
    QVERIFY(run->form().editor().textureFolder().empty());
    finish(run);
    // The window is written with the defaults' bounds, not with anything from the file.
    QCOMPARE(storedWindow(), firstRunBounds);
    // The unusable list is replaced by an empty string.
    QCOMPARE(stored(QStringLiteral("TexFolder")), QVariant(QString()));
}

void TestSettings::corruptFileNeverStopsTheProgram_data() {
    QTest::addColumn<QByteArray>("contents");
    // A fixed seed gives the same 4096 bytes on every run.
    QByteArray noise(4096, '\0');
    QRandomGenerator random(20240611);
    for (char& c : noise)
        c = char(random.bounded(256));
    QTest::newRow("random bytes") << noise;
    QTest::newRow("unterminated byte value")
        << QByteArray("[General]\nAdjustments=@ByteArray(\\x1\\x2");
    QTest::newRow("byte value claiming 2 GB")
        << QByteArray("[General]\nAdjustments=@Variant(\\0\\0\\0\\xc\\x7f\\xff\\xff\\xff)\n");
    QTest::newRow("broken group") << QByteArray("[General\nAdjustments=@ByteArray(\\x1)\n");
    // The size 32 also takes in the literal's terminating nul, so all its nul bytes are kept
    // instead of the text ending at the first one.
    QTest::newRow("nul bytes") << QByteArray("[General]\nData\0Folder=\0\0\nAdj\0=\0", 32);
    // A data folder of 1 << 20 = 1048576 characters.
    QTest::newRow("a megabyte line") << ("[General]\nDataFolder=" + QByteArray(1 << 20, 'x'));
    QTest::newRow("huge sizes") << ("[General]\nAdjustments=" +
                                    storedBytes(QByteArray(8, '\0') +
                                                QByteArray("\xff\xff\xff\x7f\xff\xff\xff\x7f", 8)));
    // Session numbers at the int limits, including a window reaching far past any screen.
    QTest::newRow("huge session sizes") << QByteArray(
        "[MainWindow]\nLeft=-2147483648\nTop=2147483647\nWidth=2147483647\n"
        "Height=2147483647\n[ShapeWindow]\nLeft=2147483647\nTop=-2147483648\n");
}

void TestSettings::corruptFileNeverStopsTheProgram() {
    QFETCH(QByteArray, contents);
    writeFile(file, contents);
    auto run = start();
    // Whatever was read, the window is usable and no larger than the screens together.
    const QSize screens = QGuiApplication::primaryScreen()->virtualSize();
    // Example: a 1024 x 768 virtual desktop allows at most 1032 x 776; a desktop narrower than 240
    // still allows 248.
    QVERIFY(run->form().frameGeometry().width() <= std::max(screens.width(), 240) + 8);
    QVERIFY(run->form().frameGeometry().height() <= std::max(screens.height(), 240) + 8);
    QVERIFY(run->form().frameGeometry().width() >= 240);
    finish(run);
    // Whatever was read, the run writes a usable width.
    QVERIFY(storedNumber(QStringLiteral("MainWindow/Width")).value_or(0) >= 240);
    // And the next run reads what this one wrote.
    auto next = start();
    QVERIFY(next->form().isVisible());
    finish(next);
}

void TestSettings::unwritableStoreIsReportedAndTheProgramEnds() {
    // A regular file where the store's folder would have to be.
    const QString blocker = folder->filePath(QStringLiteral("blocker"));
    writeFile(blocker, "not a folder");
    // The store's folder would be a path inside a regular file, so it cannot be created.
    file = blocker + QStringLiteral("/Quorix.conf");
    auto run = start();
    checkDefaultsApplied(*run);
    // Closed and ended by hand instead of through finish, which requires that no box was shown.
    QVERIFY(run->form().close());
    run->end();
    const std::vector<SeenBox>& seen = run->dialogs.boxes;
    // Exactly one box: the failed write is reported once, as a critical message that names the
    // file.
    QCOMPARE(seen.size(), std::size_t{1});
    QCOMPARE(seen[0].icon, QMessageBox::Critical);
    QVERIFY(seen[0].text.contains(QStringLiteral("could not be written")));
    QVERIFY(seen[0].text.contains(file));
    // Nothing was written anywhere on the path.
    QVERIFY(!QFile::exists(file));
}

void TestSettings::defaultStoreIsTheUsersConfigurationFile() {
    // The store's default file lies under XDG_CONFIG_HOME, in the folder and file names given
    // here.
    const QString expected =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vendrake/Quorix.conf");
    QVERIFY(!qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
    // Removes a file left by an earlier run so that keyExists starts out false.
    QFile::remove(expected);
    {
        QSettingsStore store;
        QCOMPARE(store.fileName(), expected);
        QVERIFY(!store.keyExists());
        store.writeString("DataFolder", "/d/");
        const std::uint8_t record[3] = {0, 10, 255};
        store.writeBinary("Adjustments", record);
        // flush reports whether the write succeeded.
        QVERIFY(store.flush().ok());
    }
    QVERIFY(QFile::exists(expected));
    // A new store on the default file reads what the first one wrote.
    QSettingsStore again;
    QVERIFY(again.keyExists());
    QCOMPARE(again.readString("DataFolder"), std::optional<std::string>("/d/"));
    QCOMPARE(again.readBinary("Adjustments"),
             (std::optional<std::vector<std::uint8_t>>{{0, 10, 255}}));
    // A value is read only as the type it was written as: binary is not a string, and a string is
    // not binary.
    QCOMPARE(again.readString("Adjustments"), std::nullopt);
    QCOMPARE(again.readBinary("DataFolder"), std::nullopt);
    QCOMPARE(again.readString("Missing"), std::nullopt);
    QFile::remove(expected);
}

void TestSettings::storeKeepsEveryByteValue() {
    QByteArray all;
    // Every byte value from 0 to 255, once each.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // Written as raw text by hand, read by the store.
    writeFile(file, "[General]\nAdjustments=" + storedBytes(all) + "\n");
    {
        QSettingsStore store(file);
        const auto bytes = store.readBinary("Adjustments");
        QVERIFY(bytes);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes->data()), int(bytes->size())), all);
    }
    // Written by the store, read back from the file's text by a separate reader.
    const QString other = folder->filePath(QStringLiteral("other.conf"));
    {
        // This direction writes through the store and reads back with plain QSettings.
        QSettingsStore store(other);
        store.writeBinary("Adjustments",
                          std::span(reinterpret_cast<const std::uint8_t*>(all.constData()), 256));
        QVERIFY(store.flush().ok());
    }
    QFile text(other);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QByteArray contents = text.readAll();
    // The file's text uses the byte-value form, not some other encoding.
    QVERIFY(contents.contains("@ByteArray("));
    QSettings reader(other, QSettings::IniFormat);
    QCOMPARE(reader.value(QStringLiteral("Adjustments")).toByteArray(), all);
}

void TestSettings::sessionRoundTripsEveryValue() {
    // Every value away from its default, so that a key left out of the table shows.
    WindowSession session;
    session.dataFolder = "/data/图片/";
    session.textureFolder = "/tex/";
    session.transparent = true;
    session.livePreview = true;
    session.saveType = ExportFormat::Webp;
    // The int limits, a width of zero and a negative tool position, so that edge values have to
    // survive the round trip.
    session.windowLeft = -2147483647 - 1;
    session.windowTop = 2147483647;
    session.windowWidth = 0;
    session.windowHeight = 17;
    session.maximized = true;
    session.shapeLeft = 5;
    session.shapeTop = -6;
    session.shapeVisible = false;
    session.surfaceLeft = 7;
    session.surfaceTop = 8;
    session.surfaceVisible = false;
    session.effectsLeft = 9;
    session.effectsTop = -10;
    session.effectsVisible = true;
    session.antiAlias = false;
    session.backgroundBorder = false;
    session.zoomPermille = 16000;
    session.pixelGrid = true;
    MemoryStore store;
    writeWindowSession(store, session);
    // writeWindowSession writes no binary values, so the old record is never written from a
    // session.
    QVERIFY(store.binaries.empty());
    const WindowSession read = readWindowSession(store);
    QCOMPARE(read.dataFolder, session.dataFolder);
    QCOMPARE(read.textureFolder, session.textureFolder);
    QCOMPARE(read.transparent, true);
    QCOMPARE(read.livePreview, true);
    QVERIFY(read.saveType == ExportFormat::Webp);
    // Bounds are present even with a width of zero; only missing keys make them absent.
    QVERIFY(read.windowBounds());
    QCOMPARE(read.windowBounds()->position, QPoint(-2147483647 - 1, 2147483647));
    QCOMPARE(read.windowBounds()->size, QSize(0, 17));
    QCOMPARE(read.maximized, true);
    QCOMPARE(read.shapePosition(), std::optional<QPoint>(QPoint(5, -6)));
    QCOMPARE(read.shapeVisible, false);
    QCOMPARE(read.surfacePosition(), std::optional<QPoint>(QPoint(7, 8)));
    QCOMPARE(read.surfaceVisible, false);
    QCOMPARE(read.effectsPosition(), std::optional<QPoint>(QPoint(9, -10)));
    QCOMPARE(read.effectsVisible, true);
    QCOMPARE(read.antiAlias, false);
    QCOMPARE(read.backgroundBorder, false);
    QCOMPARE(read.zoomPermille, std::optional<int>(16000));
    QCOMPARE(read.pixelGrid, true);
}

void TestSettings::sessionOfAnEmptyStoreIsTheDefaults() {
    // An empty store, so every key is missing.
    MemoryStore store;
    const WindowSession read = readWindowSession(store);
    // With no position keys, the positions are absent instead of zero, so the placement is left to
    // the program.
    QVERIFY(!read.windowBounds());
    QVERIFY(!read.shapePosition());
    QVERIFY(!read.surfacePosition());
    QVERIFY(!read.effectsPosition());
    // The two tool windows start shown, and both options start on.
    QVERIFY(read.shapeVisible && read.surfaceVisible && read.antiAlias && read.backgroundBorder);
    // The effects window waits to be asked for.
    QVERIFY(!read.effectsVisible);
    QVERIFY(!read.transparent && !read.livePreview && !read.maximized);
    // With no SaveType key, images are saved as BMP, matching the "bmp" written on a first run.
    QVERIFY(read.saveType == ExportFormat::Bmp);
    QVERIFY(read.dataFolder.empty() && read.textureFolder.empty());
}

QUORIX_QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
