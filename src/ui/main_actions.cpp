#include "ui/main_actions.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "ui/language.h"
#include "ui/plain_text.h"
#include "ui/tool_bar_pictures.h"

namespace quorix {

MainActions::MainActions(QMainWindow& window) : QObject(&window) {
    const auto item = [&window](QMenu* menu, const char* name, const QString& caption,
                                QKeySequence shortcut = QKeySequence()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setIconVisibleInMenu(false);
        action->setParent(&window);
        return action;
    };
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu* fileMenu = window.menuBar()->addMenu(tr("文件[&F]"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    QMenu* newMenu = fileMenu->addMenu(tr("新建[&N]"));
    newMenu->setObjectName(QStringLiteral("newMenu"));
    newMenu->menuAction()->setObjectName(QStringLiteral("newMenu"));
    newGrayAction = item(newMenu, "newGrayAction", tr("灰色背景[&G]"), Qt::CTRL | Qt::Key_G);
    newBlackAction = item(newMenu, "newBlackAction", tr("黑色背景[&B]"), Qt::CTRL | Qt::Key_B);
    newWhiteAction = item(newMenu, "newWhiteAction", tr("白色背景[&W]"), Qt::CTRL | Qt::Key_W);
    newSurfaceColorAction =
        item(newMenu, "newSurfaceColorAction", tr("当前表面颜色背景[&C]"), Qt::CTRL | Qt::Key_N);
    openAction = item(fileMenu, "openAction", tr("打开[&O]..."), Qt::CTRL | Qt::Key_O);
    separator(fileMenu, "fileSeparator");
    saveAction = item(fileMenu, "saveAction", tr("保存[&S]"), Qt::CTRL | Qt::Key_S);
    saveAsAction = item(fileMenu, "saveAsAction", tr("另存为[&A]..."));
    exportRecipeAction = item(fileMenu, "exportRecipeAction", tr("导出配方…"));
    backgroundBorderAction = item(fileMenu, "backgroundBorderAction", tr("背景边框[&B]"));
    backgroundBorderAction->setCheckable(true);
    backgroundBorderAction->setChecked(true);
    transparentAction = item(fileMenu, "transparentAction", tr("透明背景"));
    transparentAction->setCheckable(true);

    QMenu* editMenu = window.menuBar()->addMenu(tr("编辑[&E]"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    copyAction = item(editMenu, "copyAction", tr("复制[&C]"), Qt::CTRL | Qt::Key_C);
    pasteAction = item(editMenu, "pasteAction", tr("粘贴[&P]"), Qt::CTRL | Qt::Key_V);
    separator(editMenu, "editSeparator");
    undoAction = item(editMenu, "undoAction", tr("撤消[&U]"), Qt::CTRL | Qt::Key_Z);
    redoAction = item(editMenu, "redoAction", tr("重做[&R]"), Qt::CTRL | Qt::Key_Y);
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    QMenu* settingsMenu = window.menuBar()->addMenu(tr("设置[&S]"));
    settingsMenu->setObjectName(QStringLiteral("settingsMenu"));
    shapeWindowAction = item(settingsMenu, "shapeWindowAction", tr("外形设置窗口[&H]"));
    shapeWindowAction->setCheckable(true);
    surfaceWindowAction = item(settingsMenu, "surfaceWindowAction", tr("表面设置窗口[&U]"));
    surfaceWindowAction->setCheckable(true);
    effectsWindowAction = item(settingsMenu, "effectsWindowAction", tr("效果设置窗口[&E]"));
    effectsWindowAction->setCheckable(true);
    separator(settingsMenu, "settingsSeparator");
    antiAliasAction = item(settingsMenu, "antiAliasAction", tr("平滑处理[&A]"));
    antiAliasAction->setCheckable(true);
    antiAliasAction->setChecked(true);
    livePreviewAction = item(settingsMenu, "livePreviewAction", tr("实时预览"));
    livePreviewAction->setCheckable(true);
    separator(settingsMenu, "languageSeparator");
    // Labelled in both languages, so that it can be found in either.
    englishAction = item(settingsMenu, "englishAction", tr("English / 英文"));
    englishAction->setCheckable(true);
    englishAction->setChecked(currentLanguage() == UiLanguage::English);

    QMenu* helpMenu = window.menuBar()->addMenu(tr("帮助[&H]"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    userGuideAction = item(helpMenu, "userGuideAction", tr("使用指南"), Qt::Key_F1);
    aboutAction = item(helpMenu, "aboutAction", tr("关于..."));

    // The tool button has its own action; the other buttons share their menu item's.
    newButtonAction = new QAction(tr("新建"), &window);
    newButtonAction->setObjectName(QStringLiteral("newButtonAction"));
}

void MainActions::addToolBars(QWidget& panel) {
    struct Button {
        QAction* action;
        ToolBarPicture picture;
        const char* hint;
    };
    const auto makeBar = [&panel](const char* name, QRect placement,
                                  std::initializer_list<Button> buttons) {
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
            b.action->setIcon(QIcon(toolBarPicture(b.picture)));
            b.action->setToolTip(plainToolTip(tr(b.hint)));
            bar->addAction(b.action);
            if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(b.action))) {
                tool->setFixedSize(23, 22);
                tool->setAutoRaise(true);
            }
        }
    };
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
    saveAction->setEnabled(states.save);
    saveAsAction->setEnabled(states.save);
    // A recipe describes a picture with content, as a save would write it.
    exportRecipeAction->setEnabled(states.save);
    copyAction->setEnabled(states.copy);
    undoAction->setEnabled(states.undo);
    redoAction->setEnabled(states.redo);
}

}  // namespace quorix
