/*
 * Builds the main window's menus and their actions, the three tool bars that reuse some of those
 * actions, and the enabled states of the commands. Actions and menus are created with empty text,
 * and each records its QT_TR_NOOP source. retranslateUi turns those sources into texts through tr,
 * in this class's translation context. addToolBars records its tool tip sources the same way, so a
 * later retranslateUi also redoes the tips. The constructor must run before addToolBars, which
 * uses the actions it creates.
 */
#include "ui/main_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "ui/plain_text.h"
#include "ui/tool_bar_pictures.h"

namespace quorix {

namespace {

// The desktop's own key for a command, or `fallback` on a platform whose key scheme has none
// for it (the offscreen platform and Windows have no Save As or Quit key).
QKeySequence standardOr(QKeySequence::StandardKey key, const QKeySequence& fallback) {
    // A QKeySequence built from a standard key holds the platform's first binding for it, or is
    // empty when the platform defines none.
    const QKeySequence standard(key);
    return standard.isEmpty() ? fallback : standard;
}

}  // namespace

// The window is the parent, so this object is deleted together with the window.
MainActions::MainActions(QMainWindow& window) : QObject(&window) {
    // Texts are given by retranslateUi, from the sources recorded here.
    const auto item = [this, &window](QMenu* menu, const char* name, const char* caption,
                                      QKeySequence shortcut = QKeySequence()) {
        // The text starts empty; retranslateUi at the end of the constructor fills it in.
        QAction* action = menu->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        // Tool bar icons are later set on these same actions, and this keeps them out of the
        // menus.
        action->setIconVisibleInMenu(false);
        // addAction makes the menu the new action's parent; reparenting makes the window its owner
        // instead.
        action->setParent(&window);
        // QT_TR_NOOP yields the string literal itself, so the stored pointer stays valid for the
        // whole run.
        captions_.push_back({action, caption});
        return action;
    };
    const auto menuOf = [this](QMenu* menu, const char* name, const char* caption) {
        menu->setObjectName(QString::fromLatin1(name));
        // The menu and the action that opens it get the same object name, so both can be found by
        // it.
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        menus_.push_back({menu, caption});
        return menu;
    };
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu* fileMenu =
        menuOf(window.menuBar()->addMenu(QString()), "fileMenu", QT_TR_NOOP("文件[&F]"));
    QMenu* newMenu = menuOf(fileMenu->addMenu(QString()), "newMenu", QT_TR_NOOP("新建[&N]"));
    newGrayAction =
        item(newMenu, "newGrayAction", QT_TR_NOOP("灰色背景[&G]"), Qt::CTRL | Qt::Key_G);
    newBlackAction =
        item(newMenu, "newBlackAction", QT_TR_NOOP("黑色背景[&B]"), Qt::CTRL | Qt::Key_B);
    newWhiteAction =
        item(newMenu, "newWhiteAction", QT_TR_NOOP("白色背景[&W]"), Qt::CTRL | Qt::Key_W);
    // Ctrl+N makes a picture on the current surface colour, not on grey; grey has Ctrl+G.
    newSurfaceColorAction = item(newMenu, "newSurfaceColorAction",
                                 QT_TR_NOOP("当前表面颜色背景[&C]"), Qt::CTRL | Qt::Key_N);
    openAction = item(fileMenu, "openAction", QT_TR_NOOP("打开[&O]..."), Qt::CTRL | Qt::Key_O);
    separator(fileMenu, "fileSeparator");
    saveAction = item(fileMenu, "saveAction", QT_TR_NOOP("保存[&S]"), Qt::CTRL | Qt::Key_S);
    // Where the platform has no Save As key, Ctrl+Shift+S is used.
    saveAsAction = item(fileMenu, "saveAsAction", QT_TR_NOOP("另存为[&A]..."),
                        standardOr(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    exportRecipeAction = item(fileMenu, "exportRecipeAction", QT_TR_NOOP("导出配方[&E]…"));
    backgroundBorderAction = item(fileMenu, "backgroundBorderAction", QT_TR_NOOP("背景边框[&B]"));
    backgroundBorderAction->setCheckable(true);
    backgroundBorderAction->setChecked(true);
    transparentAction = item(fileMenu, "transparentAction", QT_TR_NOOP("透明背景[&T]"));
    transparentAction->setCheckable(true);
    separator(fileMenu, "quitSeparator");
    quitAction = item(fileMenu, "quitAction", QT_TR_NOOP("退出[&Q]"),
                      standardOr(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));

    QMenu* editMenu =
        menuOf(window.menuBar()->addMenu(QString()), "editMenu", QT_TR_NOOP("编辑[&E]"));
    copyAction = item(editMenu, "copyAction", QT_TR_NOOP("复制[&C]"), Qt::CTRL | Qt::Key_C);
    pasteAction = item(editMenu, "pasteAction", QT_TR_NOOP("粘贴[&P]"), Qt::CTRL | Qt::Key_V);
    separator(editMenu, "editSeparator");
    undoAction = item(editMenu, "undoAction", QT_TR_NOOP("撤消[&U]"), Qt::CTRL | Qt::Key_Z);
    redoAction = item(editMenu, "redoAction", QT_TR_NOOP("重做[&R]"), Qt::CTRL | Qt::Key_Y);
    // The single Ctrl+Y given above is replaced by two keys; Ctrl+Y comes first, so it is the one
    // the menu shows.
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    separator(editMenu, "outlineSeparator");
    insertTextAction = item(editMenu, "insertTextAction", QT_TR_NOOP("插入文字[&T]…"));
    openIconAction = item(editMenu, "openIconAction", QT_TR_NOOP("打开图标[&I]…"));
    openMaskAction = item(editMenu, "openMaskAction", QT_TR_NOOP("打开遮罩[&M]…"));

    QMenu* viewMenu =
        menuOf(window.menuBar()->addMenu(QString()), "viewMenu", QT_TR_NOOP("视图[&V]"));
    zoomInAction = item(viewMenu, "zoomInAction", QT_TR_NOOP("放大[&I]"), QKeySequence::ZoomIn);
    // Ctrl+= as well: on many keyboards + is = with Shift.
    zoomInAction->setShortcuts(
        {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction = item(viewMenu, "zoomOutAction", QT_TR_NOOP("缩小[&O]"), QKeySequence::ZoomOut);
    // Ctrl+0 returns to actual size; fitToWindowAction below has no key.
    actualSizeAction =
        item(viewMenu, "actualSizeAction", QT_TR_NOOP("实际大小[&A]"), Qt::CTRL | Qt::Key_0);
    fitToWindowAction = item(viewMenu, "fitToWindowAction", QT_TR_NOOP("适合窗口[&F]"));
    separator(viewMenu, "viewSeparator");
    pixelGridAction = item(viewMenu, "pixelGridAction", QT_TR_NOOP("像素网格[&G]"));
    pixelGridAction->setCheckable(true);

    QMenu* settingsMenu =
        menuOf(window.menuBar()->addMenu(QString()), "settingsMenu", QT_TR_NOOP("设置[&S]"));
    shapeWindowAction = item(settingsMenu, "shapeWindowAction", QT_TR_NOOP("外形设置窗口[&H]"));
    shapeWindowAction->setCheckable(true);
    surfaceWindowAction = item(settingsMenu, "surfaceWindowAction", QT_TR_NOOP("表面设置窗口[&U]"));
    surfaceWindowAction->setCheckable(true);
    effectsWindowAction = item(settingsMenu, "effectsWindowAction", QT_TR_NOOP("效果设置窗口[&F]"));
    effectsWindowAction->setCheckable(true);
    separator(settingsMenu, "settingsSeparator");
    antiAliasAction = item(settingsMenu, "antiAliasAction", QT_TR_NOOP("平滑处理[&A]"));
    antiAliasAction->setCheckable(true);
    antiAliasAction->setChecked(true);
    livePreviewAction = item(settingsMenu, "livePreviewAction", QT_TR_NOOP("实时预览[&L]"));
    livePreviewAction->setCheckable(true);
    separator(settingsMenu, "languageSeparator");
    // Labelled in both languages, so that it can be found in either. The window sets its check
    // mark from the stored choice.
    englishAction = item(settingsMenu, "englishAction", QT_TR_NOOP("&English / 英文"));
    englishAction->setCheckable(true);

    QMenu* helpMenu =
        menuOf(window.menuBar()->addMenu(QString()), "helpMenu", QT_TR_NOOP("帮助[&H]"));
    // F1 is used only where the platform has no help key of its own.
    userGuideAction = item(helpMenu, "userGuideAction", QT_TR_NOOP("使用指南[&U]"),
                           standardOr(QKeySequence::HelpContents, Qt::Key_F1));
    aboutAction = item(helpMenu, "aboutAction", QT_TR_NOOP("关于[&A]..."));

    // The tool button has its own action; the other buttons share their menu item's.
    newButtonAction = new QAction(&window);
    // This action is not added to any menu. Its caption, and from addToolBars its tip, are still
    // recorded, so retranslateUi covers it.
    newButtonAction->setObjectName(QStringLiteral("newButtonAction"));
    captions_.push_back({newButtonAction, QT_TR_NOOP("新建")});
    // Runs last, so every caption has been recorded by now. toolTips_ is still empty at this
    // point; addToolBars fills it.
    retranslateUi();
}

void MainActions::retranslateUi() {
    // tr looks each source up in the installed translators under this class's context; with none
    // installed, the source text itself is shown.
    for (const MenuCaption& menu : menus_)
        menu.menu->setTitle(tr(menu.source));
    for (const Caption& caption : captions_)
        caption.action->setText(tr(caption.source));
    for (const Caption& tip : toolTips_)
        tip.action->setToolTip(plainToolTip(tr(tip.source)));
}

void MainActions::addToolBars(QWidget& panel) {
    // One tool button: the action it triggers, its picture and the untranslated source of its tip.
    struct Button {
        QAction* action;
        ToolBarPicture picture;
        const char* hint;
    };
    const auto makeBar = [this, &panel](const char* name, QRect placement,
                                        std::initializer_list<Button> buttons) {
        // The bar is a child of panel and sits at a fixed geometry rather than in a layout. It can
        // neither be moved nor floated, so it stays there.
        auto* bar = new QToolBar(&panel);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->layout()->setSpacing(0);
        bar->layout()->setContentsMargins(0, 0, 0, 0);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setGeometry(placement);
        for (const Button& b : buttons) {
            // The icon goes on the shared action, so the menu item gets it too;
            // setIconVisibleInMenu(false) hides it there.
            b.action->setIcon(QIcon(toolBarPicture(b.picture)));
            b.action->setToolTip(plainToolTip(tr(b.hint)));
            // Recorded so that retranslateUi can translate the tip again.
            toolTips_.push_back({b.action, b.hint});
            bar->addAction(b.action);
            // widgetForAction returns the button the bar made for the action; the cast skips any
            // other kind of widget.
            if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(b.action))) {
                // Each button is a fixed 23 by 22 around the 16 by 16 icon size set on the bar.
                tool->setFixedSize(23, 22);
                tool->setAutoRaise(true);
            }
        }
    };
    // The placements are fixed: the file bar spans x 4 to 81, the edit bar x 84 to 157 and the
    // redo bar x 157 to 182, so the redo bar touches the edit bar.
    makeBar("fileBar", QRect(4, 5, 77, 29),
            {{newButtonAction, ToolBarPicture::NewPage, QT_TR_NOOP("新建")},
             {openAction, ToolBarPicture::OpenFolder, QT_TR_NOOP("打开文件")},
             {saveAction, ToolBarPicture::Diskette, QT_TR_NOOP("保存")}});
    makeBar("editBar", QRect(84, 5, 73, 29),
            {{copyAction, ToolBarPicture::TwoPages, QT_TR_NOOP("复制")},
             {pasteAction, ToolBarPicture::Clipboard, QT_TR_NOOP("粘贴")},
             {undoAction, ToolBarPicture::CurvedArrow, QT_TR_NOOP("撤消")}});
    // Redo sits beside Undo, in the room left before the read-out.
    makeBar("redoBar", QRect(157, 5, 25, 29),
            {{redoAction, ToolBarPicture::CurvedArrowForward, QT_TR_NOOP("重做")}});
}

void MainActions::updateActions(const CommandStates& states) {
    // The one flag states.save governs Save, Save As and Export Recipe alike.
    saveAction->setEnabled(states.save);
    saveAsAction->setEnabled(states.save);
    // A recipe describes a picture with content, as a save would write it.
    exportRecipeAction->setEnabled(states.save);
    // Paste and the other actions not named here keep whatever enabled state they already have.
    copyAction->setEnabled(states.copy);
    undoAction->setEnabled(states.undo);
    redoAction->setEnabled(states.redo);
}

void MainActions::updateZoomActions(CanvasZoom zoom) {
    // The zoom is compared with the ends of kZoomSteps: at the largest step Zoom In is disabled,
    // and at the smallest step Zoom Out is.
    zoomInAction->setEnabled(zoom != kZoomSteps.back());
    zoomOutAction->setEnabled(zoom != kZoomSteps.front());
    // CanvasZoom{} is the default-constructed zoom; while the canvas is at it, Actual Size is
    // disabled.
    actualSizeAction->setEnabled(zoom != CanvasZoom{});
}

}  // namespace quorix
