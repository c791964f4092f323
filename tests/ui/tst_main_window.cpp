// The main window's layout, menus, tool bars, read-out placement, font, shortcuts, command
// states and the settings menu's check marks.

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>

#include "ui/app_windows.h"
#include "ui/canvas.h"
#include "ui/main_window.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/user_guide.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

// Each test builds its own in-memory settings store, scripted dialogs and application windows in
// init and drops them in cleanup, so no state carries from one test to the next; the public slot
// stands in for the desktop's file opener, so guide URLs are recorded here instead of being
// launched.
class TestMainWindow : public QObject {
    Q_OBJECT

  public slots:
    // Receives the URLs that the desktop would open.
    void openUrl(const QUrl& url) { openedUrls.append(url); }

  private slots:
    void init();
    void cleanup();

    void captionNamesTheNewDocument();
    void menuBarHasEveryItemInItsInitialState();
    void toolBarsShowSixFlatButtons();
    void toolButtonsShareTheMenuActions_data();
    void toolButtonsShareTheMenuActions();
    void toolBarPicturesAreDrawn();
    void panelAndCanvasFillTheClientArea();
    void readOutKeepsEightPixelsFromTheRightEdge_data();
    void readOutKeepsEightPixelsFromTheRightEdge();
    void outerSizeNeverFallsBelowTheMinimum();
    void everyCaptionRendersInTheTwelvePixelFont();
    void shortcutsReachTheCommands_data();
    void shortcutsReachTheCommands();
    void disabledCommandsIgnoreTheirShortcuts();
    void commandStatesFollowEachCommand();
    void settingsMenuFollowsTheToolWindows();
    void minimisedToolWindowLosesItsMarkAndComesBackAtOnce();
    void toolWindowsMinimisedWithTheMainWindowKeepTheirMarks();
    void aboutItemRunsTheAboutBox();
    void guideIsLookedForInstalledFirst();
    void f1OpensTheGuideInTheBrowser();
    void guideThatCannotBeShownSaysWhereItIs();
    void guideTheOpenerFailsToShowSaysWhereItIs_data();
    void guideTheOpenerFailsToShowSaysWhereItIs();
    void guideTheOpenerShowsNeedsNoMessage();
    void standardKeysReachSaveAsAndQuit();
    void guideListsEveryShortcut();
    void choosingASaveTypeChangesTheNamesExtension();
    void scalingIsOffUnlessTheUserAsks();

  private:
    // Reaches the main window through `windows`, so it is only usable between init and cleanup.
    MainWindow& form() { return windows->mainWindow(); }
    // Looks an action up by its object name, the names listed in the menu test; the result is null
    // when no action has that name.
    QAction* action(const char* name) {
        return form().findChild<QAction*>(QString::fromLatin1(name));
    }
    void showMain();
    void renderDrag(QPoint from, QPoint to);

    // The windows are built on references to the store and the dialogs, so those two must outlive
    // them; cleanup releases the three in the reverse order.
    std::unique_ptr<MemoryStore> store;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<AppWindows> windows;
    QList<QUrl> openedUrls;
};

// The store and dialogs are created before the windows, which take them by reference.
void TestMainWindow::init() {
    store = std::make_unique<MemoryStore>();
    dialogs = std::make_unique<ScriptedDialogs>();
    windows = std::make_unique<AppWindows>(*store, *dialogs);
    // Cleared so the guide test counts only the URLs that its own key press and menu use open.
    openedUrls.clear();
}

void TestMainWindow::cleanup() {
    // The windows go first, while the store and dialogs they refer to still exist.
    windows.reset();
    dialogs.reset();
    store.reset();
    // The paste step and the Ctrl+V check read the system clipboard, so an image left there by one
    // test would change what a later one sees.
    QGuiApplication::clipboard()->clear();
}

// Waits for the window to be exposed and then active, so that geometry checks read laid-out
// widgets and key clicks reach a shown, active window.
void TestMainWindow::showMain() {
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
}

// One press, one move and one release with the left button, in canvas coordinates; the
// command-state test shows that each such drag leaves one more undo record.
void TestMainWindow::renderDrag(QPoint from, QPoint to) {
    Canvas* canvas = form().canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

void TestMainWindow::captionNamesTheNewDocument() {
    QCOMPARE(form().applicationTitle(), QStringLiteral("New.bmp - Quorix"));
    QCOMPARE(form().applicationTitle(), QStringLiteral("New.bmp - Quorix"));
}

// One line per menu entry: its path, name, shortcut and state; "-" for a separator.
static QStringList describeMenu(const QMenu* menu, const QString& path) {
    QStringList lines;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            lines << path + QStringLiteral(" > -");
            continue;
        }
        // PortableText spells keys the same on every platform, for example "Ctrl+Shift+S"; an item
        // with no shortcut gives an empty string, which is why the expected lines show two spaces
        // between bars.
        QString line = path + QStringLiteral(" > ") + a->text() + QStringLiteral(" | ") +
                       a->objectName() + QStringLiteral(" | ") +
                       a->shortcut().toString(QKeySequence::PortableText) + QStringLiteral(" | ") +
                       (a->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        if (a->isCheckable()) {
            line += a->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
        }
        lines << line;
        // Only entries that own a submenu recurse; the entry's own line comes first.
        if (a->menu())
            lines << describeMenu(a->menu(), path + QStringLiteral(" > ") + a->text());
    }
    return lines;
}

// The whole menu bar is compared as one list, so an item added, removed or moved, or a changed
// caption, object name, shortcut, enabled state or check mark, fails here.
void TestMainWindow::menuBarHasEveryItemInItsInitialState() {
    QStringList actual;
    for (QAction* top : form().menuBar()->actions()) {
        actual << top->text();
        actual << describeMenu(top->menu(), top->text());
    }
    // Seven items start disabled (save, save as, export recipe, copy, undo, redo, actual size) and
    // two start checked (background border, smoothing).
    const QStringList expected = {
        "文件[&F]",
        "文件[&F] > 新建[&N] | newMenu |  | enabled",
        "文件[&F] > 新建[&N] > 灰色背景[&G] | newGrayAction | Ctrl+G | enabled",
        "文件[&F] > 新建[&N] > 黑色背景[&B] | newBlackAction | Ctrl+B | enabled",
        "文件[&F] > 新建[&N] > 白色背景[&W] | newWhiteAction | Ctrl+W | enabled",
        "文件[&F] > 新建[&N] > 当前表面颜色背景[&C] | newSurfaceColorAction | Ctrl+N | enabled",
        "文件[&F] > 打开[&O]... | openAction | Ctrl+O | enabled",
        "文件[&F] > -",
        "文件[&F] > 保存[&S] | saveAction | Ctrl+S | disabled",
        "文件[&F] > 另存为[&A]... | saveAsAction | Ctrl+Shift+S | disabled",
        "文件[&F] > 导出配方[&E]… | exportRecipeAction |  | disabled",
        "文件[&F] > 背景边框[&B] | backgroundBorderAction |  | enabled checked",
        "文件[&F] > 透明背景[&T] | transparentAction |  | enabled unchecked",
        "文件[&F] > -",
        "文件[&F] > 退出[&Q] | quitAction | Ctrl+Q | enabled",
        "编辑[&E]",
        "编辑[&E] > 复制[&C] | copyAction | Ctrl+C | disabled",
        "编辑[&E] > 粘贴[&P] | pasteAction | Ctrl+V | enabled",
        "编辑[&E] > -",
        "编辑[&E] > 撤消[&U] | undoAction | Ctrl+Z | disabled",
        "编辑[&E] > 重做[&R] | redoAction | Ctrl+Y | disabled",
        "编辑[&E] > -",
        "编辑[&E] > 插入文字[&T]… | insertTextAction |  | enabled",
        "编辑[&E] > 打开图标[&I]… | openIconAction |  | enabled",
        "编辑[&E] > 打开遮罩[&M]… | openMaskAction |  | enabled",
        "视图[&V]",
        "视图[&V] > 放大[&I] | zoomInAction | Ctrl++ | enabled",
        "视图[&V] > 缩小[&O] | zoomOutAction | Ctrl+- | enabled",
        "视图[&V] > 实际大小[&A] | actualSizeAction | Ctrl+0 | disabled",
        "视图[&V] > 适合窗口[&F] | fitToWindowAction |  | enabled",
        "视图[&V] > -",
        "视图[&V] > 像素网格[&G] | pixelGridAction |  | enabled unchecked",
        "设置[&S]",
        "设置[&S] > 外形设置窗口[&H] | shapeWindowAction |  | enabled unchecked",
        "设置[&S] > 表面设置窗口[&U] | surfaceWindowAction |  | enabled unchecked",
        "设置[&S] > 效果设置窗口[&F] | effectsWindowAction |  | enabled unchecked",
        "设置[&S] > -",
        "设置[&S] > 平滑处理[&A] | antiAliasAction |  | enabled checked",
        "设置[&S] > 实时预览[&L] | livePreviewAction |  | enabled unchecked",
        "设置[&S] > -",
        "设置[&S] > &English / 英文 | englishAction |  | enabled unchecked",
        "帮助[&H]",
        "帮助[&H] > 使用指南[&U] | userGuideAction | F1 | enabled",
        "帮助[&H] > 关于[&A]... | aboutAction |  | enabled",
    };
    QCOMPARE(actual, expected);
}

void TestMainWindow::toolBarsShowSixFlatButtons() {
    showMain();
    struct Bar {
        const char* name;
        QRect placement;
        QStringList hints;
    };
    // Each bar's expected placement under the window's top edge; the buttons step 23 pixels, so
    // three buttons span 69 of the 77 and 73 pixel bars and one spans 23 of the 25 pixel bar.
    const Bar bars[] = {
        {"fileBar", QRect(4, 5, 77, 29), {"新建", "打开文件", "保存"}},
        {"editBar", QRect(84, 5, 73, 29), {"复制", "粘贴", "撤消"}},
        {"redoBar", QRect(157, 5, 25, 29), {"重做"}},
    };
    for (const Bar& bar : bars) {
        auto* toolBar = form().findChild<QToolBar*>(QString::fromLatin1(bar.name));
        QVERIFY(toolBar);
        QCOMPARE(toolBar->geometry(), bar.placement);
        QCOMPARE(toolBar->iconSize(), QSize(16, 16));
        QVERIFY(!toolBar->isMovable());
        const QList<QAction*> actions = toolBar->actions();
        QCOMPARE(actions.size(), bar.hints.size());
        for (int i = 0; i < actions.size(); ++i) {
            auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(actions[i]));
            QVERIFY(button);
            // All three visible side by side, none pushed behind an extension arrow.
            QVERIFY(button->isVisible());
            // Only the x position, width and height are fixed; the button's y is taken from
            // itself.
            QCOMPARE(button->geometry(), QRect(23 * i, button->y(), 23, 22));
            QVERIFY(button->autoRaise());
            QCOMPARE(button->toolTip(), bar.hints[i]);
        }
    }
}

void TestMainWindow::toolButtonsShareTheMenuActions_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("menuItem");
    QTest::newRow("Open") << "fileBar" << 1 << "openAction";
    QTest::newRow("Save") << "fileBar" << 2 << "saveAction";
    QTest::newRow("Copy") << "editBar" << 0 << "copyAction";
    QTest::newRow("Paste") << "editBar" << 1 << "pasteAction";
    QTest::newRow("Undo") << "editBar" << 2 << "undoAction";
    QTest::newRow("Redo") << "redoBar" << 0 << "redoAction";
}

// Each row checks that the tool button and the menu item are one QAction, which is why enabling or
// disabling the menu item moves the button with it.
void TestMainWindow::toolButtonsShareTheMenuActions() {
    QFETCH(QString, bar);
    QFETCH(int, index);
    QFETCH(QString, menuItem);
    auto* toolBar = form().findChild<QToolBar*>(bar);
    QVERIFY(toolBar);
    QAction* item = action(menuItem.toLatin1().constData());
    QVERIFY(item);
    // value() gives null past the end, so a bar with fewer actions fails the comparison instead of
    // reading out of range.
    QCOMPARE(toolBar->actions().value(index), item);
    // The tool button keeps the menu item's enabled state through the shared action.
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(item));
    QVERIFY(button);
    QCOMPARE(button->isEnabled(), item->isEnabled());
    // No picture beside the menu caption.
    QVERIFY(!item->isIconVisibleInMenu());
}

// Every picture must be 16 by 16, have more than 30 fully opaque pixels and at least one that is
// not, and differ from every picture before it, so the seven actions show seven distinct drawings.
void TestMainWindow::toolBarPicturesAreDrawn() {
    const char* const names[] = {"newButtonAction", "openAction", "saveAction", "copyAction",
                                 "pasteAction",     "undoAction", "redoAction"};
    QList<QImage> pictures;
    for (const char* name : names) {
        QAction* a = action(name);
        QVERIFY2(a, name);
        const QImage picture =
            a->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(picture.size(), QSize(16, 16));
        int opaque = 0;
        int transparent = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                (qAlpha(picture.pixel(x, y)) == 255 ? opaque : transparent)++;
        }
        QVERIFY2(opaque > 30 && transparent > 0, name);
        for (const QImage& other : pictures)
            QVERIFY2(other != picture, name);
        pictures << picture;
    }
}

// The panel takes the top 30 pixels of the client area, the view takes the rest, and the client
// area's last row is the window's last row, so nothing sits below the canvas.
void TestMainWindow::panelAndCanvasFillTheClientArea() {
    showMain();
    QWidget* panel = form().findChild<QWidget*>(QStringLiteral("toolPanel"));
    QVERIFY(panel);
    QWidget* client = form().centralWidget();
    QCOMPARE(panel->geometry(), QRect(0, 0, client->width(), 30));
    // The canvas's view fills the rest, and the canvas fills the view where the picture is
    // smaller.
    QWidget* view = form().findChild<QWidget*>(QStringLiteral("canvasView"));
    QVERIFY(view);
    QCOMPARE(view->geometry(), QRect(0, 30, client->width(), client->height() - 30));
    QCOMPARE(form().canvas()->geometry(), QRect(0, 0, client->width(), client->height() - 30));
    QCOMPARE(client->geometry().bottom(), form().height() - 1);
    // Nothing is erased beneath the canvas: its paint covers every pixel.
    QVERIFY(form().canvas()->testAttribute(Qt::WA_OpaquePaintEvent));
}

void TestMainWindow::readOutKeepsEightPixelsFromTheRightEdge_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("241") << 241;
    QTest::newRow("260") << 260;
    QTest::newRow("500") << 500;
}

// The read-out is 64 pixels wide and its right edge sits 8 pixels inside the window: at width 260
// it runs from x 188 to 252 in window coordinates.
void TestMainWindow::readOutKeepsEightPixelsFromTheRightEdge() {
    QFETCH(int, width);
    showMain();
    form().resize(width, 300);
    // Resizing goes through the window system, so the new width may only show after events are
    // processed.
    QTRY_COMPARE(form().width(), width);
    QLabel* readout = form().sizeReadout();
    QCOMPARE(readout->size(), QSize(64, 16));
    QCOMPARE(readout->y(), 8);
    const QPoint rightEdge = readout->mapTo(&form(), QPoint(readout->width(), 0));
    QCOMPARE(rightEdge.x(), width - 8);
    QCOMPARE(readout->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

// The frame geometry includes the window frame: asking for 100 by 100 must end at 240 by 240
// outside.
void TestMainWindow::outerSizeNeverFallsBelowTheMinimum() {
    showMain();
    form().resize(100, 100);
    QTRY_COMPARE(form().frameGeometry().size(), QSize(240, 240));
}

// Captions are gathered two menu levels deep, plus two tool tips, and each character is checked
// against the menu bar font's metrics; a character missing from that font fails with its caption
// in the message.
void TestMainWindow::everyCaptionRendersInTheTwelvePixelFont() {
    const QFont font = form().sizeReadout()->font();
    QCOMPARE(QFontInfo(font).pixelSize(), 12);
    QVERIFY(font.families().startsWith(QStringLiteral("宋体")));
    // Every character of every caption comes from the resolved font itself.
    QStringList captions;
    for (QAction* top : form().menuBar()->actions()) {
        captions << top->text();
        for (QAction* a : top->menu()->actions()) {
            captions << a->text();
            if (a->menu()) {
                for (QAction* b : a->menu()->actions())
                    captions << b->text();
            }
        }
    }
    captions << action("newButtonAction")->toolTip() << action("openAction")->toolTip();
    const QFontMetrics metrics(form().menuBar()->font());
    QCOMPARE(QFontInfo(form().menuBar()->font()).pixelSize(), 12);
    for (const QString& caption : captions) {
        for (const QChar c : caption) {
            QVERIFY2(metrics.inFont(c), qPrintable(caption));
        }
    }
}

// Each row is a Ctrl key and the background it must give; the Ctrl+N row expects the surface
// colour that a fresh store starts with.
void TestMainWindow::shortcutsReachTheCommands_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("backColor");
    QTest::newRow("Ctrl+B black") << int(Qt::Key_B) << uint(makeColor(0, 0, 0));
    QTest::newRow("Ctrl+W white") << int(Qt::Key_W) << uint(makeColor(255, 255, 255));
    QTest::newRow("Ctrl+N surface") << int(Qt::Key_N) << uint(makeColor(128, 160, 192));
    QTest::newRow("Ctrl+G grey") << int(Qt::Key_G) << uint(makeColor(128, 128, 128));
}

void TestMainWindow::shortcutsReachTheCommands() {
    QFETCH(int, key);
    QFETCH(uint, backColor);
    showMain();
    // Start from a colour that none of the rows gives.
    form().editor().newDocument(makeColor(1, 2, 3));
    QTest::keyClick(&form(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(form().editor().document().BackColor, ColorWord(backColor));
    // The canvas fills the area outside the picture with the document's background, so it must
    // follow the new document.
    QCOMPARE(form().canvas()->fillColor(), rgbOf(backColor));
}

// On a fresh document Save, Undo and Copy are disabled, so their keys must record neither a file
// dialog nor a message box.
void TestMainWindow::disabledCommandsIgnoreTheirShortcuts() {
    showMain();
    QTest::keyClick(&form(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&form(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&form(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(dialogs->fileDialogs.empty());
    QVERIFY(dialogs->boxes.empty());
    // Enabled ones do reach their command: Ctrl+O runs the open dialog, Ctrl+V the paste.
    QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{1});
    QTest::keyClick(&form(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Clipboard contains no image."));
}

// Each step runs and then must leave the four command flags in both the editor's states and the
// actions' enabled states; Save As shares the save flag.
void TestMainWindow::commandStatesFollowEachCommand() {
    showMain();
    QTemporaryDir folder;
    const QString bmp = folder.filePath(QStringLiteral("open.bmp"));
    QVERIFY(writeBmp(bmp, patternImage(40, 30)));

    struct Step {
        const char* name;
        std::function<void()> run;
        bool undo, save, copy, redo;
    };
    // Trace: two renders give two undo records; undoing one leaves undo and turns redo on; undoing
    // the last turns undo, save and copy off; redo by menu and by Ctrl+Shift+Z brings both back
    // and turns redo off; a new render after an undo also clears redo.
    const std::vector<Step> steps = {
        {"start", [] {}, false, false, false, false},
        {"render",
         [&] {
             renderDrag({20, 20}, {60, 50});
         },
         true, true, true, false},
        {"second render",
         [&] {
             renderDrag({70, 30}, {90, 90});
         },
         true, true, true, false},
        {"undo one of two", [&] { action("undoAction")->trigger(); }, true, true, true, true},
        {"undo the last", [&] { action("undoAction")->trigger(); }, false, false, false, true},
        {"redo one", [&] { action("redoAction")->trigger(); }, true, true, true, true},
        {"redo by Ctrl+Shift+Z",
         [&] { QTest::keyClick(&form(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
         true, true, true, false},
        {"undo by Ctrl+Z", [&] { QTest::keyClick(&form(), Qt::Key_Z, Qt::ControlModifier); }, true,
         true, true, true},
        {"render again",
         [&] {
             renderDrag({20, 20}, {60, 50});
         },
         true, true, true, false},
        {"new (No to the prompt)",
         [&] {
             // The render left unsaved work, so New asks first; the queued No lets it go ahead
             // without saving, and the fresh document has no history, nothing to save and nothing
             // to copy.
             dialogs->boxAnswers.push_back(QMessageBox::No);
             action("newWhiteAction")->trigger();
         },
         false, false, false, false},
        {"paste",
         [&] {
             // Only the presence of an image matters to these states: after the paste there is a
             // picture to save and copy, but nothing to undo.
             QGuiApplication::clipboard()->setImage(QImage(10, 8, QImage::Format_RGB32));
             action("pasteAction")->trigger();
         },
         false, true, true, false},
        {"render on the pasted",
         [&] {
             renderDrag({30, 30}, {50, 60});
         },
         true, true, true, false},
        {"open (No to the prompt)",
         [&] {
             // As with New, the prompt about the unsaved render is answered No, then the queued
             // path is chosen in the open dialog; the opened picture can be saved and copied but
             // starts with an empty history.
             dialogs->boxAnswers.push_back(QMessageBox::No);
             dialogs->fileAnswers.push_back(bmp);
             action("openAction")->trigger();
         },
         false, true, true, false},
        {"tool button New", [&] { action("newButtonAction")->trigger(); }, false, false, false,
         false},
    };
    for (const Step& step : steps) {
        step.run();
        // Designated initializers must follow the order in which CommandStates declares its
        // fields, here undo, save, copy, redo.
        const CommandStates states = form().editor().commandStates();
        QVERIFY2(
            states ==
                (CommandStates{
                    .undo = step.undo, .save = step.save, .copy = step.copy, .redo = step.redo}),
            step.name);
        QCOMPARE(action("undoAction")->isEnabled(), step.undo);
        QCOMPARE(action("redoAction")->isEnabled(), step.redo);
        QCOMPARE(action("saveAction")->isEnabled(), step.save);
        QCOMPARE(action("saveAsAction")->isEnabled(), step.save);
        QCOMPARE(action("copyAction")->isEnabled(), step.copy);
        // New, Open and Paste are always enabled.
        for (const char* always :
             {"newButtonAction", "newGrayAction", "openAction", "pasteAction"}) {
            QVERIFY2(action(always)->isEnabled(), step.name);
        }
    }
}

// Checking an item shows its window and clearing it hides it; closing the window by its own close
// box must clear the mark too.
void TestMainWindow::settingsMenuFollowsTheToolWindows() {
    showMain();
    struct Pair {
        QWidget* window;
        QAction* item;
    };
    const Pair pairs[] = {{&windows->shapeForm(), action("shapeWindowAction")},
                          {&windows->surfaceForm(), action("surfaceWindowAction")}};
    for (const Pair& p : pairs) {
        // A first run shows both tool windows on the main window's first show.
        QVERIFY(p.window->isVisible());
        QVERIFY(p.item->isChecked());
        p.item->trigger();
        QVERIFY(!p.window->isVisible());
        QVERIFY(!p.item->isChecked());
        p.item->trigger();
        QVERIFY(p.window->isVisible());
        QVERIFY(p.item->isChecked());
        // The window's own close box hides it, and the mark follows.
        p.window->close();
        QVERIFY(!p.window->isVisible());
        QVERIFY(!p.item->isChecked());
        p.item->trigger();
        QVERIFY(p.window->isVisible());
        QVERIFY(p.item->isChecked());
    }
}

void TestMainWindow::minimisedToolWindowLosesItsMarkAndComesBackAtOnce() {
    showMain();
    struct Pair {
        QWidget* window;
        QAction* item;
    };
    const Pair pairs[] = {{&windows->shapeForm(), action("shapeWindowAction")},
                          {&windows->surfaceForm(), action("surfaceWindowAction")}};
    for (const Pair& p : pairs) {
        QVERIFY(p.item->isChecked());
        // Minimised through its native window, as a window manager does: Qt still counts the
        // window visible, but the user no longer sees it.
        p.window->windowHandle()->setWindowState(Qt::WindowMinimized);
        // The state change arrives through window events, so both the minimised state and the
        // cleared mark are polled.
        QTRY_VERIFY(p.window->isMinimized());
        QVERIFY(p.window->isVisible());
        QTRY_VERIFY(!p.item->isChecked());
        // One use of the item brings it back.
        p.item->trigger();
        QVERIFY(!p.window->isMinimized());
        QVERIFY(p.window->isVisible());
        QVERIFY(p.item->isChecked());
        // And the next hides it.
        p.item->trigger();
        QVERIFY(!p.window->isVisible());
        QVERIFY(!p.item->isChecked());
    }
}

// Minimising in the order tool, main, tool checks that the marks survive whichever window goes
// down first.
void TestMainWindow::toolWindowsMinimisedWithTheMainWindowKeepTheirMarks() {
    showMain();
    QWidget* tools[] = {&windows->shapeForm(), &windows->surfaceForm()};
    // The window manager minimises the tool windows with their main window, in any order; they
    // come back with it, so their marks stay.
    tools[0]->windowHandle()->setWindowState(Qt::WindowMinimized);
    form().windowHandle()->setWindowState(Qt::WindowMinimized);
    tools[1]->windowHandle()->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(form().isMinimized() && tools[0]->isMinimized() && tools[1]->isMinimized());
    QVERIFY(action("shapeWindowAction")->isChecked());
    QVERIFY(action("surfaceWindowAction")->isChecked());
    // The main window comes back before the tool windows, and the marks must still be set
    // afterwards.
    form().windowHandle()->setWindowState(Qt::WindowNoState);
    for (QWidget* tool : tools)
        tool->windowHandle()->setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!form().isMinimized() && !tools[0]->isMinimized() && !tools[1]->isMinimized());
    QVERIFY(action("shapeWindowAction")->isChecked());
    QVERIFY(action("surfaceWindowAction")->isChecked());
}

void TestMainWindow::aboutItemRunsTheAboutBox() {
    action("aboutAction")->trigger();
    // The scripted dialogs count runs of the about box instead of showing it.
    QCOMPARE(dialogs->aboutRuns, 1);
}

// The first candidate is the installed path beside the program's folder; the last is the build's
// own guide, found relative to the program's folder.
void TestMainWindow::guideIsLookedForInstalledFirst() {
    // An installed program in <prefix>/bin finds <prefix>/share/doc/quorix/guide.html.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QString bin = prefix.path() + QStringLiteral("/bin");
    const QString installed = prefix.path() + QStringLiteral("/share/doc/quorix/guide.html");
    const QStringList candidates = userGuideCandidates(bin);
    QCOMPARE(candidates.size(), 2);
    QCOMPARE(candidates.front(), installed);
    // Nothing there, and no build beside it: no guide.
    QCOMPARE(findUserGuide(bin), QString());
    // An empty file is enough: only its existence as a regular file is checked here.
    QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
    QFile file(installed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(findUserGuide(bin), installed);
    // A folder of that name is no guide.
    QVERIFY(file.remove());
    // A directory at the same path makes the search come back empty again.
    QVERIFY(QDir().mkdir(installed));
    QCOMPARE(findUserGuide(bin), QString());
    // The program in the build's folder finds the build's own guide, which the tests are built
    // with, by a path relative to its folder.
    const QString program = QStringLiteral(QUORIX_PROGRAM_FOLDER);
    const QString built = userGuideCandidates(program).back();
    QVERIFY(QFileInfo(built).isFile());
    QCOMPARE(QFileInfo(built).canonicalFilePath(),
             QFileInfo(QStringLiteral(QUORIX_BUILT_GUIDE_FILE)).canonicalFilePath());
    QCOMPARE(findUserGuide(program), built);
}

void TestMainWindow::f1OpensTheGuideInTheBrowser() {
    showMain();
    const QString guide = findUserGuide(QCoreApplication::applicationDirPath());
    QVERIFY(!guide.isEmpty());
    // Routes file URLs to the slot above, so both the F1 key and the menu item record one URL each
    // instead of starting a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    QTest::keyClick(&form(), Qt::Key_F1);
    action("userGuideAction")->trigger();
    // Unset before the comparisons, so a failure cannot leave the handler in place for later
    // tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const QList<QUrl> expected(2, QUrl::fromLocalFile(guide));
    QCOMPARE(openedUrls, expected);
    QVERIFY(dialogs->boxes.empty());
}

void TestMainWindow::guideThatCannotBeShownSaysWhereItIs() {
    // The offscreen platform has no browser to hand the guide to.
    const QString guide = findUserGuide(QCoreApplication::applicationDirPath());
    QVERIFY(!guide.isEmpty());
    // The test fails unless Qt emits a warning matching this pattern while the guide is being
    // shown.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("openDocument")));
    form().showUserGuide();
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    QVERIFY2(dialogs->boxes[0].text.contains(guide), qPrintable(dialogs->boxes[0].text));
    // Told as information, under the guide's name rather than the document's.
    QCOMPARE(dialogs->boxes[0].icon, QMessageBox::Information);
    // The box must be an information box titled with the guide's name, and its text must contain
    // the guide's full path.
    QCOMPARE(dialogs->boxes[0].title, QStringLiteral("使用指南"));
}

void TestMainWindow::guideTheOpenerFailsToShowSaysWhereItIs_data() {
    QTest::addColumn<QString>("opener");
    // Two ways the opener can fail: `false` starts and exits with status 1, and a program that
    // does not exist never starts; findExecutable gives an empty path when `false` is not on the
    // path, which the test then rejects.
    QTest::newRow("exits with status 1") << QStandardPaths::findExecutable(QStringLiteral("false"));
    QTest::newRow("cannot start") << QStringLiteral("/nonexistent/quorix-opener");
}

void TestMainWindow::guideTheOpenerFailsToShowSaysWhereItIs() {
    QFETCH(QString, opener);
    QVERIFY(!opener.isEmpty());
    const QString guide = findUserGuide(QCoreApplication::applicationDirPath());
    QVERIFY(!guide.isEmpty());
    form().guideOpener().setOpenerProgram(opener);
    // The call returns before the opener finishes, so the box only appears once the event loop has
    // delivered the opener's result.
    form().showUserGuide();
    // The opener answers after it has run.
    QTRY_COMPARE(dialogs->boxes.size(), std::size_t{1});
    QVERIFY2(dialogs->boxes[0].text.contains(guide), qPrintable(dialogs->boxes[0].text));
    QCOMPARE(dialogs->boxes[0].icon, QMessageBox::Information);
    QCOMPARE(dialogs->boxes[0].title, QStringLiteral("使用指南"));
}

void TestMainWindow::guideTheOpenerShowsNeedsNoMessage() {
    // `true` exits with status 0, the case in which the guide counts as shown.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("true"));
    QVERIFY(!opener.isEmpty());
    form().guideOpener().setOpenerProgram(opener);
    form().showUserGuide();
    // The opener's process exists as a child of the guide opener right after the call, and must be
    // gone once it has finished.
    QVERIFY(!form().guideOpener().findChildren<QProcess*>().isEmpty());
    // The finished opener's process is deleted once its answer has been read.
    QTRY_VERIFY(form().guideOpener().findChildren<QProcess*>().isEmpty());
    // One more turn of the event loop, so a box posted after the deletion would still be seen.
    QCoreApplication::processEvents();
    QVERIFY(dialogs->boxes.empty());
}

void TestMainWindow::standardKeysReachSaveAsAndQuit() {
    showMain();
    // A render first: Save As is disabled on a fresh document, so its keys would reach nothing.
    renderDrag(QPoint(20, 20), QPoint(80, 60));
    QTest::keyClick(&form(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(dialogs->fileDialogs.size(), std::size_t{1});
    QCOMPARE(dialogs->fileDialogs[0].acceptMode, QFileDialog::AcceptSave);
    // Quit asks about the unsaved shape first; Cancel keeps the window, No closes it.
    dialogs->boxAnswers = {QMessageBox::Cancel, QMessageBox::No};
    QTest::keyClick(&form(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(dialogs->boxes.size(), std::size_t{1});
    QVERIFY(form().isVisible());
    QTest::keyClick(&form(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(dialogs->boxes.size(), std::size_t{2});
    QVERIFY(!form().isVisible());
}

// The guide's table of the menus names each item's keys as the window has them, and no keys
// the window does not have.
void TestMainWindow::guideListsEveryShortcut() {
    // The guide's source file, whose path the build supplies.
    QFile file(QStringLiteral(QUORIX_GUIDE_SOURCE));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    // An item as the guide and the menu both name it: its Chinese words alone.
    const auto plainItem = [](QString item) {
        item = item.section(QStringLiteral(" ▸ "), -1);
        item = item.section(QStringLiteral(" ("), 0, 0);
        item.remove(QRegularExpression(QStringLiteral("\\[&.\\]|&|\\.\\.\\.|…")));
        return item.trimmed();
    };
    std::map<QString, QString> guideKeys;  // item -> keys, for rows that list keys
    QStringList guideItems;
    // The table runs from its header row to the first blank line after it.
    const QString table = text.section(QStringLiteral("| Menu | Item | Key |"), 1)
                              .section(QStringLiteral("\n\n"), 0, 0);
    for (const QString& line : table.split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('|'));
        // A row such as "| a | b | c |" splits into five cells, the outer two empty; shorter lines
        // and the "---" separator row, whose item cell starts with a dash, are skipped.
        if (cells.size() < 5 || cells[2].trimmed().startsWith(QLatin1Char('-')))
            continue;
        const QString item = plainItem(cells[2]);
        guideItems << item;
        if (!cells[3].trimmed().isEmpty())
            guideKeys[item] = cells[3].trimmed();
    }
    QVERIFY(guideItems.size() > 15);
    std::map<QString, QString> windowKeys;
    for (QAction* top : form().menuBar()->actions()) {
        // Submenu actions are appended to the list being walked by index, so nested items are
        // visited too, while the submenu entries themselves, like separators, are skipped.
        QList<QAction*> items = top->menu()->actions();
        for (int i = 0; i < items.size(); ++i) {
            if (items[i]->menu() != nullptr)
                items << items[i]->menu()->actions();
            if (items[i]->isSeparator() || items[i]->menu() != nullptr)
                continue;
            const QString item = plainItem(items[i]->text());
            QVERIFY2(guideItems.contains(item), qPrintable(item + " is not in the guide"));
            QStringList keys;
            // Every shortcut of the item is listed, joined by ", ", in the same portable spelling
            // the guide uses.
            for (const QKeySequence& key : items[i]->shortcuts())
                keys << key.toString(QKeySequence::PortableText);
            if (!keys.isEmpty())
                windowKeys[item] = keys.join(QStringLiteral(", "));
        }
    }
    QVERIFY(windowKeys.size() > 10);
    // The item name is appended to both sides so a mismatch names the item; an item with keys in
    // the window but none in the guide compares against an empty string.
    for (const auto& [item, keys] : windowKeys)
        QCOMPARE(guideKeys[item] + QStringLiteral(" for ") + item,
                 keys + QStringLiteral(" for ") + item);
    // The reverse direction: every item that has keys in the guide must also have keys in the
    // window.
    for (const auto& [item, keys] : guideKeys)
        QVERIFY2(windowKeys.count(item) == 1, qPrintable(item + " has keys only in the guide"));
}

// Choosing a type in the save dialog gives the name in its name field that type's extension;
// the picture written is of the type its name says.
void TestMainWindow::choosingASaveTypeChangesTheNamesExtension() {
    QTemporaryDir folder;
    // The dialog is built and shown directly, so its type list and name field can be driven
    // without writing a file.
    const std::unique_ptr<QFileDialog> dialog = form().makeSaveDialog("New.bmp", folder.path());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(types != nullptr && name != nullptr);
    QCOMPARE(name->text(), QStringLiteral("New.bmp"));
    // Picks a type by the start of its caption and steps to it one key press at a time, so each
    // change comes from the keyboard.
    const auto choose = [types](const char* start) {
        const int index = types->findText(QString::fromLatin1(start), Qt::MatchStartsWith);
        QVERIFY(index >= 0);
        // As the keyboard chooses: one step at a time, each one a choice of the user's.
        while (types->currentIndex() != index)
            QTest::keyClick(types, types->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    };
    // Traces: "New.bmp" becomes "New.png"; "logo.v2.png" becomes "logo.v2.bmp", only the last
    // extension being replaced; "button", with none, gains ".webp".
    choose("PNG");
    QCOMPARE(name->text(), QStringLiteral("New.png"));
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("png"));
    name->setText(QStringLiteral("logo.v2.png"));
    choose("Windows");
    QCOMPARE(name->text(), QStringLiteral("logo.v2.bmp"));
    name->setText(QStringLiteral("button"));
    choose("WebP");
    QCOMPARE(name->text(), QStringLiteral("button.webp"));
    dialog->hide();

    // A render gives the document something to write before Save As runs.
    renderDrag(QPoint(20, 20), QPoint(80, 60));
    const QString png = folder.filePath(QStringLiteral("picture.png"));
    dialogs->fileAnswers = {png};
    // Save As writes to the queued path, whose ".png" name decides the format.
    form().saveAs();
    QFile written(png);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file must start with the eight-byte PNG signature.
    QCOMPARE(written.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

void TestMainWindow::scalingIsOffUnlessTheUserAsks() {
    // The two variables are saved so the test can put the process environment back however it was.
    const QByteArray savedEnable = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    const QByteArray savedFactor = qgetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    qunsetenv("QT_SCALE_FACTOR");
    // With neither variable set, scaling is turned off by setting QT_ENABLE_HIGHDPI_SCALING to
    // "0".
    useDevicePixels();
    QCOMPARE(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), QByteArray("0"));
    qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    qputenv("QT_SCALE_FACTOR", "2");
    // A scale factor the user asked for leaves the enable variable unset, so the factor applies.
    useDevicePixels();
    QVERIFY(!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"));
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "1");
    qunsetenv("QT_SCALE_FACTOR");
    // A value the user set for the enable variable is kept as it is.
    useDevicePixels();
    QCOMPARE(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), QByteArray("1"));
    // Back as the test found it.
    if (savedEnable.isNull()) {
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    } else {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", savedEnable);
    }
    if (savedFactor.isNull()) {
        qunsetenv("QT_SCALE_FACTOR");
    } else {
        qputenv("QT_SCALE_FACTOR", savedFactor);
    }
}

QUORIX_QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
