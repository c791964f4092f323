// The windows as users see them under a real window manager: run by run_under_openbox.sh on
// Xvfb with openbox, driven by real X events (xdotool) and checked against what the window
// manager reports (xwininfo, xprop: _NET_FRAME_EXTENTS, _NET_CLIENT_LIST_STACKING,
// _NET_WORKAREA, WM_STATE, WM_NORMAL_HINTS).

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMargins>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>

#include "ui/about_box.h"
#include "ui/app_windows.h"
#include "ui/application.h"
#include "ui/canvas.h"
#include "ui/dialog_runner.h"
#include "ui/main_window.h"
#include "ui/qsettings_store.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"

using namespace quorix;

namespace {

constexpr int kProcessTimeoutMs = 15000;

// Runs a program to its end while this program keeps handling its own events (the window
// manager and a drag source wait for answers from our windows). Returns its standard output.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kProcessTimeoutMs)) {
        qWarning("%s did not start", qPrintable(program));
        return QString();
    }
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < kProcessTimeoutMs) {
        QTest::qWait(10);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        qWarning("%s %s did not end", qPrintable(program), qPrintable(arguments.join(' ')));
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString xdotool(const QStringList& arguments) {
    return run(QStringLiteral("xdotool"), arguments);
}

QString xprop(const QStringList& arguments) {
    return run(QStringLiteral("xprop"), arguments);
}

QString id(WId window) {
    return QString::number(window);
}

// The numbers of a property in xprop's output: after "=", or after "#" for lists of windows.
QList<qint64> numbersOf(const QString& text) {
    QList<qint64> numbers;
    qsizetype equals = text.indexOf('=');
    if (equals < 0)
        equals = text.indexOf('#');
    if (equals < 0)
        return numbers;
    static const QRegularExpression number(QStringLiteral("(0x[0-9a-fA-F]+|-?\\d+)"));
    auto it = number.globalMatch(text.mid(equals + 1));
    while (it.hasNext()) {
        const QString token = it.next().captured(1);
        numbers.append(token.startsWith(QStringLiteral("0x")) ? token.mid(2).toLongLong(nullptr, 16)
                                                              : token.toLongLong());
    }
    return numbers;
}

// The client area of an X window as the X server has it, in root coordinates.
QRect clientArea(WId window) {
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id(window)});
    const auto field = [&info](const char* name) {
        const QRegularExpression line(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

// The frame as the window manager reports it: left, right, top and bottom extents. None before
// the window manager has framed the window.
std::optional<QMargins> frameExtents(WId window) {
    const QList<qint64> n =
        numbersOf(xprop({QStringLiteral("-id"), id(window), QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (n.size() != 4)
        return std::nullopt;
    return QMargins(int(n[0]), int(n[2]), int(n[1]), int(n[3]));
}

// The outer bounds (frame included) of a framed window, once they have stopped changing.
QRect outerBounds(WId window) {
    QRect last;
    for (int tries = 0; tries < 100; ++tries) {
        const std::optional<QMargins> extents = frameExtents(window);
        const QRect now = extents ? clientArea(window).marginsAdded(*extents) : QRect();
        if (extents && now == last)
            return now;
        last = now;
        QTest::qWait(100);
    }
    return last;
}

QList<qint64> stackingBottomToTop() {
    return numbersOf(xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

QRect workArea() {
    const QList<qint64> n =
        numbersOf(xprop({QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
    return n.size() >= 4 ? QRect(int(n[0]), int(n[1]), int(n[2]), int(n[3])) : QRect();
}

// "Normal", "Iconic" or "Withdrawn" from the window's WM_STATE.
QString wmState(WId window) {
    const QString text = xprop({QStringLiteral("-id"), id(window), QStringLiteral("WM_STATE")});
    const QRegularExpression state(QStringLiteral("window state:\\s*(\\w+)"));
    return state.match(text).captured(1);
}

// The actions the window manager allows on a window (_NET_WM_ALLOWED_ACTIONS), as xprop
// lists them.
QString allowedActions(WId window) {
    return xprop({QStringLiteral("-id"), id(window), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
}

// A press and release of the left button at `from`, moved to `to` in small steps.
QStringList dragArguments(QPoint from, QPoint to) {
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()),
                     QString::number(from.y()),   QStringLiteral("sleep"),
                     QStringLiteral("0.2"),       QStringLiteral("mousedown"),
                     QStringLiteral("1")};
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        const QPoint at = from + (to - from) * i / kSteps;
        args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << QString::number(at.x()) << QString::number(at.y());
    }
    args << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
         << QStringLiteral("1");
    return args;
}

// The main window's outer bounds as the program stored them.
QRect storedWindow(const QString& file) {
    const QSettings settings(file, QSettings::IniFormat);
    const auto number = [&settings](const char* name) {
        return settings.value(QString::fromLatin1(name)).toString().toInt();
    };
    return QRect(number("MainWindow/Left"), number("MainWindow/Top"), number("MainWindow/Width"),
                 number("MainWindow/Height"));
}

}  // namespace

class TestWindowManager : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placementHoldsOverThreeStarts();
    void toolWindowsStayAboveTheMainWindow();
    void bigImportStaysWithinTheScreen();
    void typedTexturePathLeavesTheNextDragAlone();
    void dropProposingMoveIsTakenAsCopy();
    void toolWindowsOfferOnlyCloseAndGoWithTheMainWindow();
    void aboutBoxIsCentredOnItsFirstShowing();
    void fileListShowsSizesAndDatesWhole();
    void firstStartShowsTheWholePicture();
    void escapeCancelsThePreviewAfterAMenuMnemonic();
    void resizedEnglishWindowSurvivesDrags();
    void aboutBoxOffersOnlyClose();
    void dialogsOpenCentredOnTheMainWindow_data();
    void dialogsOpenCentredOnTheMainWindow();

  private:
    void startWindows();
    MainWindow& form() { return windows_->mainWindow(); }
    QAction* action(const char* name) {
        return form().findChild<QAction*>(QString::fromLatin1(name));
    }

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QSettingsStore> store_;
    std::unique_ptr<ModalDialogRunner> dialogs_;
    std::unique_ptr<AppWindows> windows_;
};

void TestWindowManager::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                 .contains(QStringLiteral("window id")),
             "no window manager is running");
}

void TestWindowManager::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

void TestWindowManager::cleanup() {
    // The windows go without a close, which would ask to save a changed picture.
    windows_.reset();
    dialogs_.reset();
    store_.reset();
    folder_.reset();
}

// The program's windows in this process, on a settings file of the test's own, shown and
// framed by the window manager.
void TestWindowManager::startWindows() {
    store_ = std::make_unique<QSettingsStore>(folder_->filePath(QStringLiteral("Quorix.conf")));
    dialogs_ = std::make_unique<ModalDialogRunner>();
    windows_ = std::make_unique<AppWindows>(*store_, *dialogs_);
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    QVERIFY(QTest::qWaitForWindowExposed(&windows_->shapeForm()));
    QVERIFY(QTest::qWaitForWindowExposed(&windows_->surfaceForm()));
    QVERIFY(!outerBounds(form().winId()).isEmpty());
}

void TestWindowManager::placementHoldsOverThreeStarts() {
    // The real program, started three times on one settings folder and closed as a user does.
    const QString config = folder_->filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config));
    const QString file = config + QStringLiteral("/Vendrake/Quorix.conf");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);

    QRect expected;  // the bounds of the run before
    for (int start = 1; start <= 3; ++start) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORIX_BINARY), {});
        QVERIFY(program.waitForStarted());
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                       QStringLiteral("^New.bmp - Quorix$")});
        const WId window = found.split('\n').first().toULongLong();
        QVERIFY2(window != 0, "the main window did not appear");
        QRect outer = outerBounds(window);
        if (start == 1) {
            // The first run's frame is at (96, 112), around a client that shows the whole new
            // picture (256 x 256 in its frame) below the menu bar and the tool panel.
            QCOMPARE(outer.topLeft(), QPoint(96, 112));
            const QRect client = clientArea(window);
            QVERIFY2(
                client.width() >= 260 && client.height() >= 30 + 260 + 16,
                qPrintable(
                    QStringLiteral("client %1 x %2").arg(client.width()).arg(client.height())));
        } else {
            QCOMPARE(outer, expected);
        }

        // The smallest outer size is 240 x 240 from the start, frame included.
        const QMargins frame = *frameExtents(window);
        const QString hints =
            xprop({QStringLiteral("-id"), id(window), QStringLiteral("WM_NORMAL_HINTS")});
        const QRegularExpression minimum(
            QStringLiteral("program specified minimum size: (\\d+) by (\\d+)"));
        const auto match = minimum.match(hints);
        QVERIFY2(match.hasMatch(), qPrintable(hints));
        QCOMPARE(QSize(match.captured(1).toInt() + frame.left() + frame.right(),
                       match.captured(2).toInt() + frame.top() + frame.bottom()),
                 QSize(240, 240));

        if (start == 1) {
            // The first drag of the title bar moves the window and leaves its size alone.
            const QPoint grip = outer.topLeft() + QPoint(outer.width() / 2, frame.top() / 2);
            xdotool(dragArguments(grip, grip + QPoint(40, 30)));
            QTRY_COMPARE(outerBounds(window), outer.translated(40, 30));
            outer = outerBounds(window);
            expected = outer;
        }

        // Closed with the window manager's key, as often as a busy machine needs.
        for (int attempt = 0; attempt < 5 && program.state() != QProcess::NotRunning; ++attempt) {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id(window),
                     QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("key"),
                     QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
            program.waitForFinished(3000);
        }
        QCOMPARE(program.state(), QProcess::NotRunning);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(storedWindow(file), outer);
    }
}

void TestWindowManager::toolWindowsStayAboveTheMainWindow() {
    startWindows();
    const QRect outer = outerBounds(form().winId());
    const QRect client = clientArea(form().winId());
    // A click on the main window's tool bar panel, right of its buttons.
    const QPoint inside(client.right() - 40,
                        client.top() + form().canvas()->mapTo(&form(), QPoint(0, 0)).y() - 10);
    xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY(form().isActiveWindow());
    QTest::qWait(300);
    const QList<qint64> stacking = stackingBottomToTop();
    const qsizetype main = stacking.indexOf(qint64(form().winId()));
    QVERIFY(main >= 0);
    QVERIFY2(stacking.indexOf(qint64(windows_->shapeForm().winId())) > main,
             "the shape window went below the main window");
    QVERIFY2(stacking.indexOf(qint64(windows_->surfaceForm().winId())) > main,
             "the surface window went below the main window");
    QVERIFY(outer.isValid());
}

void TestWindowManager::bigImportStaysWithinTheScreen() {
    startWindows();
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    QGuiApplication::clipboard()->setImage(picture);
    action("pasteAction")->trigger();
    QVERIFY(form().editor().document().WorkBitmap.width() >= 4000);
    QTest::qWait(500);
    const QRect area = workArea();
    QVERIFY(!area.isEmpty());
    const QRect outer = outerBounds(form().winId());
    QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4 beyond the work area")
                                                  .arg(outer.x())
                                                  .arg(outer.y())
                                                  .arg(outer.width())
                                                  .arg(outer.height())));
    // It still fills the screen as far as it may, and the tool windows stay above it.
    QVERIFY(outer.width() > area.width() / 2 && outer.height() > area.height() / 2);
    const QList<qint64> stacking = stackingBottomToTop();
    QVERIFY(stacking.indexOf(qint64(windows_->shapeForm().winId())) >
            stacking.indexOf(qint64(form().winId())));
}

void TestWindowManager::typedTexturePathLeavesTheNextDragAlone() {
    startWindows();
    // On a first run the dialog starts where Qt's file dialogs start, as the open dialog does,
    // not in the view of every drive.
    QCOMPARE(windows_->texDialog().directoryUrl(), QFileDialog().directoryUrl());
    // Its list shows that folder's files, not the view of every drive, whose root is no folder.
    const auto* list =
        windows_->texDialog().findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QVERIFY(list != nullptr);
    QCOMPARE(list->rootIndex().data(QFileSystemModel::FilePathRole).toString(),
             QFileDialog().directory().absolutePath());

    QImage texture(8, 8, QImage::Format_RGB32);
    texture.fill(QColor(200, 30, 30));
    const QString path = folder_->filePath(QStringLiteral("texture.bmp"));
    QVERIFY(texture.save(path, "BMP"));

    // The user types the path into the dialog's file name and presses Enter, while the dialog
    // runs modally.
    QProcess typist;
    typist.start(QStringLiteral("bash"),
                 {QStringLiteral("-c"),
                  QStringLiteral("xdotool search --sync --onlyvisible --name '^选择纹理' >/dev/null"
                                 " && sleep 0.5 && xdotool type --delay 40 \"$0\""
                                 " && sleep 0.5 && xdotool key Return"),
                  path});
    auto* button =
        windows_->surfaceForm().findChild<QToolButton*>(QStringLiteral("chooseTextureButton"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(typist.waitForFinished(kProcessTimeoutMs));
    QVERIFY(!windows_->texDialog().isVisible());
    QCOMPARE(windows_->texDialog().chosenFile(), path);
    QTest::qWait(300);

    // The next drag on the canvas paints a shape.
    const Rect before = form().editor().document().UsedRect;
    const QRect client = clientArea(form().winId());
    const QPoint canvas = client.topLeft() + form().canvas()->mapTo(&form(), QPoint(0, 0));
    xdotool(dragArguments(canvas + QPoint(20, 20), canvas + QPoint(120, 90)));
    QTRY_VERIFY(form().editor().document().UsedRect.Right > before.Right);
}

void TestWindowManager::dropProposingMoveIsTakenAsCopy() {
    startWindows();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 90));
    const QString path = folder_->filePath(QStringLiteral("dropped picture.bmp"));
    QVERIFY(picture.save(path, "BMP"));

    QProcess source;
    source.start(QStringLiteral(QUORIX_DRAG_SOURCE), {path});
    QVERIFY(source.waitForStarted());
    const WId sourceWindow = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                      QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                      QStringLiteral("^drag source$")})
                                 .split('\n')
                                 .first()
                                 .toULongLong();
    QVERIFY(sourceWindow != 0);
    const QRect from = clientArea(sourceWindow);
    const QRect client = clientArea(form().winId());
    const QPoint canvas = client.topLeft() + form().canvas()->mapTo(&form(), QPoint(0, 0));
    xdotool(dragArguments(from.center(), canvas + QPoint(60, 60)));
    QElapsedTimer clock;
    clock.start();
    while (source.state() != QProcess::NotRunning && clock.elapsed() < kProcessTimeoutMs)
        QTest::qWait(20);
    QCOMPARE(QString::fromLocal8Bit(source.readAllStandardOutput()).trimmed(),
             QStringLiteral("dropped: copy"));
    QVERIFY(QFile::exists(path));
    // The dropped file is opened.
    QTRY_COMPARE(form().applicationTitle(), QStringLiteral("dropped picture.bmp - Quorix"));
    const Rect used = form().editor().document().UsedRect;
    QCOMPARE(QSize(used.Right - used.Left, used.Bottom - used.Top), QSize(64, 48));
}

void TestWindowManager::toolWindowsOfferOnlyCloseAndGoWithTheMainWindow() {
    startWindows();
    TShapeForm& shape = windows_->shapeForm();
    TSurfaceForm& surface = windows_->surfaceForm();
    QAction* item = action("shapeWindowAction");
    // The tool windows offer a close box alone: the window manager allows them neither
    // minimise nor maximise, while the main window keeps both.
    for (const WId tool : {shape.winId(), surface.winId()}) {
        const QString actions = allowedActions(tool);
        QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
        QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")), qPrintable(actions));
        QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")), qPrintable(actions));
    }
    QVERIFY(allowedActions(form().winId()).contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")));
    // A request to minimise a tool window is refused.
    xdotool({QStringLiteral("windowminimize"), id(shape.winId())});
    QTest::qWait(300);
    QCOMPARE(wmState(shape.winId()), QStringLiteral("Normal"));

    // Minimised, the main window takes both tool windows with it.
    xdotool({QStringLiteral("windowminimize"), id(form().winId())});
    QTRY_COMPARE(wmState(form().winId()), QStringLiteral("Iconic"));
    QTRY_COMPARE(wmState(shape.winId()), QStringLiteral("Iconic"));
    QTRY_COMPARE(wmState(surface.winId()), QStringLiteral("Iconic"));
    QVERIFY(item->isChecked());

    // Restoring the main window brings all three back.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id(form().winId())});
    QTRY_COMPARE(wmState(form().winId()), QStringLiteral("Normal"));
    QTRY_COMPARE(wmState(shape.winId()), QStringLiteral("Normal"));
    QTRY_COMPARE(wmState(surface.winId()), QStringLiteral("Normal"));

    // The menu item then hides the window at its first use and brings it back normal, above
    // the main window, at its second; the main window stays as it is.
    item->trigger();
    QTRY_VERIFY(!shape.isVisible());
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&shape));
    QTRY_COMPARE(wmState(shape.winId()), QStringLiteral("Normal"));
    QVERIFY(item->isChecked());
    QTest::qWait(300);
    QCOMPARE(wmState(form().winId()), QStringLiteral("Normal"));
    const QList<qint64> stacking = stackingBottomToTop();
    QVERIFY(stacking.indexOf(qint64(shape.winId())) > stacking.indexOf(qint64(form().winId())));
}

void TestWindowManager::aboutBoxIsCentredOnItsFirstShowing() {
    startWindows();
    const QRect main = outerBounds(form().winId());
    QRect box;
    // The box runs modally; it is measured from inside its own event loop, then closed.
    QTimer::singleShot(0, this, [this, &box] {
        AboutBox& about = windows_->aboutBox();
        if (QTest::qWaitForWindowExposed(&about)) {
            QTest::qWait(500);
            box = outerBounds(about.winId());
        }
        about.accept();
    });
    form().showAbout();
    QVERIFY(!box.isEmpty());
    QCOMPARE(box.topLeft(), QPoint(main.left() + (main.width() - box.width()) / 2,
                                   main.top() + (main.height() - box.height()) / 2));
}

void TestWindowManager::fileListShowsSizesAndDatesWhole() {
    startWindows();
    QFile file(folder_->filePath(QStringLiteral("large texture.bmp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(123456, 'x')) == 123456);
    file.close();
    TTexDialog& dialog = windows_->texDialog();
    dialog.setStartingFolder(folder_->path());
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view != nullptr);
    const QModelIndex root = view->rootIndex();
    const auto text = [&](int row, int column) {
        return view->model()->index(row, column, root).data().toString();
    };
    QTRY_COMPARE(view->model()->rowCount(root), 1);
    QTRY_VERIFY(!text(0, 1).isEmpty() && !text(0, 3).isEmpty());
    // The size (column 1) and the date (column 3) fit their columns beside the cell's margins.
    constexpr int kCellMargins = 8;
    for (const int column : {1, 3}) {
        const QString shown = text(0, column);
        QVERIFY2(view->header()->sectionSize(column) >=
                     view->fontMetrics().horizontalAdvance(shown) + kCellMargins,
                 qPrintable(shown));
    }
    dialog.hide();
}

void TestWindowManager::firstStartShowsTheWholePicture() {
    startWindows();
    const auto* view = form().findChild<QAbstractScrollArea*>(QStringLiteral("canvasView"));
    QVERIFY(view != nullptr);
    // The canvas is the picture's size or, in a wider view, the view's.
    QTRY_VERIFY(form().canvas()->width() >= form().canvas()->contentSize().width() &&
                form().canvas()->height() >= form().canvas()->contentSize().height());
    QVERIFY2(view->viewport()->width() >= 260 && view->viewport()->height() >= 260,
             qPrintable(QStringLiteral("view %1 x %2")
                            .arg(view->viewport()->width())
                            .arg(view->viewport()->height())));
    QCOMPARE(form().canvas()->contentSize(), QSize(260, 260));
}

void TestWindowManager::escapeCancelsThePreviewAfterAMenuMnemonic() {
    startWindows();
    action("livePreviewAction")->setChecked(true);
    const WId window = form().winId();
    // The file menu opened from the keyboard and closed again with Escape, then a menu opened
    // and closed with the mouse: the keyboard focus is wherever that leaves it.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id(window),
             QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("key"),
             QStringLiteral("alt+f"), QStringLiteral("sleep"), QStringLiteral("0.5"),
             QStringLiteral("key"), QStringLiteral("Escape"), QStringLiteral("sleep"),
             QStringLiteral("0.3"), QStringLiteral("key"), QStringLiteral("Escape")});
    QTest::qWait(300);
    const QRect client = clientArea(window);
    const QPoint menuTitle = client.topLeft() + QPoint(15, form().menuBar()->height() / 2);
    xdotool({QStringLiteral("mousemove"), QString::number(menuTitle.x()),
             QString::number(menuTitle.y()), QStringLiteral("click"), QStringLiteral("1"),
             QStringLiteral("sleep"), QStringLiteral("0.4"), QStringLiteral("click"),
             QStringLiteral("1")});
    QTest::qWait(300);

    for (int round = 1; round <= 2; ++round) {
        const qsizetype undoBefore = form().editor().undoHistory().UndoCount();
        const QPoint canvas = client.topLeft() + form().canvas()->mapTo(&form(), QPoint(0, 0));
        const QPoint from = canvas + QPoint(30, 30);
        const QPoint to = canvas + QPoint(150, 120);
        QStringList press{QStringLiteral("mousemove"), QString::number(from.x()),
                          QString::number(from.y()),   QStringLiteral("sleep"),
                          QStringLiteral("0.2"),       QStringLiteral("mousedown"),
                          QStringLiteral("1")};
        for (int i = 1; i <= 6; ++i) {
            const QPoint at = from + (to - from) * i / 6;
            press << QStringLiteral("sleep") << QStringLiteral("0.05")
                  << QStringLiteral("mousemove") << QString::number(at.x())
                  << QString::number(at.y());
        }
        xdotool(press);
        QTRY_VERIFY(form().canvas()->previewShown());
        // A real Escape key while the button is held.
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY2(!form().canvas()->previewShown(),
                     qPrintable(QStringLiteral("round %1: the preview stayed").arg(round)));
        QVERIFY(form().canvas()->rubberBandShown());
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        // The release draws the shape from the band.
        QTRY_COMPARE(form().editor().undoHistory().UndoCount(), undoBefore + 1);
        QVERIFY(!form().canvas()->rubberBandShown());
        // The second round after one more menu opened with its mnemonic.
        xdotool({QStringLiteral("key"), QStringLiteral("alt+e"), QStringLiteral("sleep"),
                 QStringLiteral("0.4"), QStringLiteral("key"), QStringLiteral("Escape")});
        QTest::qWait(300);
    }
}

void TestWindowManager::resizedEnglishWindowSurvivesDrags() {
    // The real program in English on a fresh settings folder, resized to 600 x 500 and drawn on
    // at once, a few times over; it must stay up and write its settings when closed.
    for (int start = 1; start <= 3; ++start) {
        const QString config = folder_->filePath(QStringLiteral("config-%1").arg(start));
        QVERIFY(QDir().mkpath(config));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORIX_BINARY),
                      {QStringLiteral("--lang"), QStringLiteral("en")});
        QVERIFY(program.waitForStarted());
        const WId window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^New.bmp - Quorix$")})
                               .split('\n')
                               .first()
                               .toULongLong();
        QVERIFY2(window != 0, "the main window did not appear");
        xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), id(window),
                 QStringLiteral("600"), QStringLiteral("500")});
        QTRY_COMPARE(clientArea(window).size(), QSize(600, 500));
        const QRect client = clientArea(window);
        // Below the menu bar and the tool panel, in the view.
        const QPoint canvas = client.topLeft() + QPoint(0, 60);
        const QList<std::pair<QPoint, QPoint>> drags{{{20, 20}, {300, 200}},
                                                     {{500, 380}, {60, 40}},
                                                     {{100, 300}, {640, 470}},
                                                     {{250, 100}, {250, 420}}};
        for (const auto& [from, to] : drags) {
            xdotool(dragArguments(canvas + from, canvas + to));
            QVERIFY2(program.state() == QProcess::Running,
                     qPrintable(QStringLiteral("start %1: the program ended during a drag (%2)")
                                    .arg(start)
                                    .arg(program.exitCode())));
            QVERIFY(!clientArea(window).isEmpty());
        }
        // Closed with the window manager's key; the save prompt is answered No.
        for (int attempt = 0; attempt < 5 && program.state() != QProcess::NotRunning; ++attempt) {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id(window),
                     QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("key"),
                     QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4"),
                     QStringLiteral("sleep"), QStringLiteral("0.8"), QStringLiteral("key"),
                     QStringLiteral("--clearmodifiers"), QStringLiteral("alt+n")});
            program.waitForFinished(3000);
        }
        QCOMPARE(program.state(), QProcess::NotRunning);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString file = config + QStringLiteral("/Vendrake/Quorix.conf");
        QVERIFY2(QFile::exists(file), "no settings were written");
        // The stored bounds are those of the resized window, frame included.
        QVERIFY(storedWindow(file).width() >= 600 && storedWindow(file).height() >= 500);
    }
}

// The about box has a close box alone: the window manager allows it neither minimise nor
// maximise.
void TestWindowManager::aboutBoxOffersOnlyClose() {
    startWindows();
    QString actions;
    bool closedByEscape = false;
    QTimer::singleShot(0, this, [this, &actions, &closedByEscape] {
        AboutBox& about = windows_->aboutBox();
        if (QTest::qWaitForWindowExposed(&about)) {
            QTest::qWait(300);
            actions = allowedActions(about.winId());
            // It has the keyboard: a real Escape closes it.
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            for (int tries = 0; tries < 30 && about.isVisible(); ++tries)
                QTest::qWait(100);
            closedByEscape = !about.isVisible();
        }
        if (about.isVisible())
            about.accept();
    });
    form().showAbout();
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
    QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")), qPrintable(actions));
    QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")), qPrintable(actions));
    QVERIFY(closedByEscape);
}

void TestWindowManager::dialogsOpenCentredOnTheMainWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Open") << QStringLiteral("open");
    QTest::newRow("Save As") << QStringLiteral("saveAs");
    QTest::newRow("Export recipe") << QStringLiteral("exportRecipe");
    QTest::newRow("texture") << QStringLiteral("texture");
    QTest::newRow("colour") << QStringLiteral("colour");
    QTest::newRow("message") << QStringLiteral("message");
    QTest::newRow("text tool") << QStringLiteral("text");
    QTest::newRow("icon") << QStringLiteral("icon");
}

// Each dialog opens with its frame centred on the main window's, as far as the screen's work
// area allows, wherever the main window stands.
void TestWindowManager::dialogsOpenCentredOnTheMainWindow() {
    QFETCH(QString, command);
    startWindows();
    // Away from the corner where the window system would put a dialog on its own.
    form().move(520, 330);
    QTRY_COMPARE(outerBounds(form().winId()).topLeft(), QPoint(520, 330));
    QVERIFY(form().editor().renderDrag(ShapeParameters(), 10, 10, 60, 50).ok());
    const QRect main = outerBounds(form().winId());

    QRect dialog;
    QString title;
    QTimer::singleShot(0, this, [&dialog, &title] {
        QWidget* modal = nullptr;
        for (int tries = 0; tries < 100 && modal == nullptr; ++tries) {
            modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                QTest::qWait(50);
        }
        if (modal != nullptr && QTest::qWaitForWindowExposed(modal)) {
            QTest::qWait(500);
            dialog = outerBounds(modal->winId());
            title = modal->windowTitle();
        }
        if (auto* box = qobject_cast<QDialog*>(modal))
            box->reject();
    });
    if (command == QLatin1String("open")) {
        form().openDocument();
    } else if (command == QLatin1String("saveAs")) {
        form().saveAs();
    } else if (command == QLatin1String("exportRecipe")) {
        form().exportRecipe();
    } else if (command == QLatin1String("texture")) {
        windows_->surfaceForm()
            .findChild<QToolButton*>(QStringLiteral("chooseTextureButton"))
            ->click();
    } else if (command == QLatin1String("colour")) {
        windows_->surfaceForm()
            .findChild<QToolButton*>(QStringLiteral("chooseColorButton"))
            ->click();
    } else if (command == QLatin1String("text")) {
        form().insertText();
    } else if (command == QLatin1String("icon")) {
        form().openIcon();
    } else {
        // A paste with nothing on the clipboard is told in a message box.
        QGuiApplication::clipboard()->clear();
        action("pasteAction")->trigger();
    }
    QVERIFY2(!dialog.isEmpty(), qPrintable(command));
    const QRect area = workArea();
    QRect expected(QPoint(main.left() + (main.width() - dialog.width()) / 2,
                          main.top() + (main.height() - dialog.height()) / 2),
                   dialog.size());
    expected.moveLeft(std::clamp(expected.left(), area.left(), area.right() + 1 - dialog.width()));
    expected.moveTop(std::clamp(expected.top(), area.top(), area.bottom() + 1 - dialog.height()));
    QVERIFY2(qAbs(dialog.left() - expected.left()) <= 1 && qAbs(dialog.top() - expected.top()) <= 1,
             qPrintable(QStringLiteral("%1 at %2,%3, expected %4,%5; main window %6,%7 %8 x %9")
                            .arg(title)
                            .arg(dialog.left())
                            .arg(dialog.top())
                            .arg(expected.left())
                            .arg(expected.top())
                            .arg(main.left())
                            .arg(main.top())
                            .arg(main.width())
                            .arg(main.height())));
}

int main(int argc, char** argv) {
    QuorixApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestWindowManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_manager.moc"
