/*
 * Builds the main window's menu bar and its three tool bars from QActions the form owns, and wires
 * each action to its handler or option. Each command has one action, so the menu item and the tool
 * button share its enabled state, shortcut and icon. createMenus must run first: createToolBars
 * reuses the pointers it stores (New, MOpen, MSave, MCopy, MPaste, MUndo, MRedo), and createMenus
 * needs editor_ to exist already. updateActions is where enabled states change after a command,
 * and it touches only save, copy, undo and redo.
 */
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "ui/language.h"
#include "ui/main_form_parts.h"
#include "ui/plain_text.h"
#include "ui/tool_bar_pictures.h"

// The main window's menus and tool bars: one QAction per command, shared by its menu item and
// its tool button, and the enabled states applied from the editor after every command.

namespace quorix {

void TMainForm::createMenus() {
    // Adds a captioned action to the menu and gives it an object name, so it can be found by name
    // later. The default empty QKeySequence means the action has no shortcut.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption,
                             QKeySequence shortcut = QKeySequence()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        // The tool bars later put icons on these same shared actions, so without this line those
        // icons would also show in the menus.
        action->setIconVisibleInMenu(false);
        // Reparents the action from the menu to the form, so the form owns it.
        action->setParent(this);
        return action;
    };
    // Separators get object names too, like the items.
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu* fileMenu = menuBar()->addMenu(tr("文件[&F]"));
    fileMenu->setObjectName(QStringLiteral("FileMenu"));
    QMenu* MNew = fileMenu->addMenu(tr("新建[&N]"));
    MNew->setObjectName(QStringLiteral("MNew"));
    // The submenu and its menu action both carry the name MNew.
    MNew->menuAction()->setObjectName(QStringLiteral("MNew"));
    NewGray = item(MNew, "NewGray", tr("灰色背景[&G]"), Qt::CTRL | Qt::Key_G);
    NewBlack = item(MNew, "NewBlack", tr("黑色背景[&B]"), Qt::CTRL | Qt::Key_B);
    NewWhite = item(MNew, "NewWhite", tr("白色背景[&W]"), Qt::CTRL | Qt::Key_W);
    // Ctrl+N starts a page in the current surface colour; the grey page has Ctrl+G and the New
    // tool button.
    NewSurface = item(MNew, "NewSurface", tr("当前表面颜色背景[&C]"), Qt::CTRL | Qt::Key_N);
    MOpen = item(fileMenu, "MOpen", tr("打开[&O]..."), Qt::CTRL | Qt::Key_O);
    separator(fileMenu, "FileSeparator");
    MSave = item(fileMenu, "MSave", tr("保存[&S]"), Qt::CTRL | Qt::Key_S);
    MSaveAs = item(fileMenu, "MSaveAs", tr("另存为[&A]..."));
    MExportRecipe = item(fileMenu, "MExportRecipe", tr("导出配方…"));
    BackSave = item(fileMenu, "BackSave", tr("背景边框[&B]"));
    BackSave->setCheckable(true);
    // The border option starts checked; FormShow replaces this with the stored choice when there
    // is a stored record.
    BackSave->setChecked(true);
    Transparent = item(fileMenu, "Transparent", tr("透明背景"));
    Transparent->setCheckable(true);

    QMenu* editMenu = menuBar()->addMenu(tr("编辑[&E]"));
    editMenu->setObjectName(QStringLiteral("EditMenu"));
    MCopy = item(editMenu, "MCopy", tr("复制[&C]"), Qt::CTRL | Qt::Key_C);
    MPaste = item(editMenu, "MPaste", tr("粘贴[&P]"), Qt::CTRL | Qt::Key_V);
    separator(editMenu, "EditSeparator");
    MUndo = item(editMenu, "MUndo", tr("撤消[&U]"), Qt::CTRL | Qt::Key_Z);
    MRedo = item(editMenu, "MRedo", tr("重做[&R]"), Qt::CTRL | Qt::Key_Y);
    // Replaces the single shortcut that item set, so both Ctrl+Y and Ctrl+Shift+Z redo.
    MRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    QMenu* settingsMenu = menuBar()->addMenu(tr("设置[&S]"));
    settingsMenu->setObjectName(QStringLiteral("SettingsMenu"));
    ShapeSettings1 = item(settingsMenu, "ShapeSettings1", tr("外形设置窗口[&H]"));
    ShapeSettings1->setCheckable(true);
    SurfaceSettings1 = item(settingsMenu, "SurfaceSettings1", tr("表面设置窗口[&U]"));
    SurfaceSettings1->setCheckable(true);
    separator(settingsMenu, "SettingsSeparator");
    MAA = item(settingsMenu, "MAA", tr("平滑处理[&A]"));
    MAA->setCheckable(true);
    // Anti-aliasing starts checked; controlPositions reads this mark as AntiAlias 1 or 0 on every
    // preview and render.
    MAA->setChecked(true);
    MLivePreview = item(settingsMenu, "MLivePreview", tr("实时预览"));
    // Live preview starts unchecked; readSettings checks it when the stored LivePreview value is
    // "1", and every canvas press reads it.
    MLivePreview->setCheckable(true);
    separator(settingsMenu, "LanguageSeparator");
    // Labelled in both languages, so that it can be found in either.
    MEnglish = item(settingsMenu, "MEnglish", tr("English / 英文"));
    MEnglish->setCheckable(true);
    // The check mark reflects the language the interface is running in.
    MEnglish->setChecked(currentLanguage() == UiLanguage::English);

    QMenu* helpMenu = menuBar()->addMenu(tr("帮助[&H]"));
    helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    Contents1 = item(helpMenu, "Contents1", tr("使用指南"), Qt::Key_F1);
    AboutQuorix1 = item(helpMenu, "AboutQuorix1", tr("关于..."));

    // The tool button New has its own action; the others share the menu item's.
    New = new QAction(tr("新建"), this);
    New->setObjectName(QStringLiteral("New"));

    // The tool button's New and the menu's grey page run the same command.
    connect(New, &QAction::triggered, this, [this] { NewClick(NewBackground::Gray); });
    connect(NewGray, &QAction::triggered, this, [this] { NewClick(NewBackground::Gray); });
    connect(NewBlack, &QAction::triggered, this, [this] { NewClick(NewBackground::Black); });
    connect(NewWhite, &QAction::triggered, this, [this] { NewClick(NewBackground::White); });
    connect(NewSurface, &QAction::triggered, this, [this] { NewClick(NewBackground::Surface); });
    connect(MOpen, &QAction::triggered, this, &TMainForm::OpenClick);
    connect(MSave, &QAction::triggered, this, &TMainForm::SaveClick);
    connect(MSaveAs, &QAction::triggered, this, &TMainForm::SaveAsClick);
    connect(MExportRecipe, &QAction::triggered, this, &TMainForm::ExportRecipeClick);
    // The check mark is the option: the editor follows it however it changes.
    connect(BackSave, &QAction::toggled, this,
            [this](bool on) { editor_->setBackgroundBorder(on); });
    // setChecked(true) ran before the toggled connection existed, so the editor would never learn
    // the starting state without this explicit push.
    editor_->setBackgroundBorder(BackSave->isChecked());
    // Transparent starts unchecked and is not pushed here. A later setChecked that changes it,
    // such as readSettings, reaches the editor through toggled.
    connect(Transparent, &QAction::toggled, this, [this](bool on) { editor_->setTransparent(on); });
    connect(MCopy, &QAction::triggered, this, &TMainForm::CopyClick);
    connect(MPaste, &QAction::triggered, this, &TMainForm::PasteClick);
    connect(MUndo, &QAction::triggered, this, &TMainForm::UndoClick);
    connect(MRedo, &QAction::triggered, this, &TMainForm::RedoClick);
    connect(ShapeSettings1, &QAction::triggered, this, &TMainForm::ShapeSettings1Click);
    connect(SurfaceSettings1, &QAction::triggered, this, &TMainForm::SurfaceSettings1Click);
    connect(Contents1, &QAction::triggered, this, &TMainForm::HelpClick);
    connect(AboutQuorix1, &QAction::triggered, this, &TMainForm::AboutClick);
    // Connected to triggered rather than toggled, so the setChecked made while building the menu
    // does not run EditorClick... EnglishClick; only a user's choice does.
    connect(MEnglish, &QAction::triggered, this, &TMainForm::EnglishClick);
}

// Builds three fixed tool bars inside toolPanel. Each one is placed by absolute geometry and
// filled with the menus' shared actions, which get their icons and tool tips here.
void TMainForm::createToolBars() {
    // Holds an action shared with its menu item, the picture for its button and the hint. The hint
    // is still untranslated here and is looked up when the bar is built.
    struct Button {
        QAction* action;
        ToolBarPicture picture;
        const char* hint;
    };
    // The bars cannot be moved or floated and have no spacing or margins, so their 23-by-22
    // buttons pack tightly. For example, three buttons take 69 of FileBar's 77 pixels.
    const auto makeBar = [this](const char* name, QRect placement,
                                std::initializer_list<Button> buttons) {
        auto* bar = new QToolBar(toolPanel);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->layout()->setSpacing(0);
        bar->layout()->setContentsMargins(0, 0, 0, 0);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setGeometry(placement);
        for (const Button& b : buttons) {
            // The icon goes on the action itself, which is why item hides icons in menus.
            b.action->setIcon(QIcon(toolBarPicture(b.picture)));
            // The hints are marked with QT_TR_NOOP so they can be collected for translation; tr
            // looks them up here, once, when the bar is built.
            b.action->setToolTip(plainToolTip(tr(b.hint)));
            bar->addAction(b.action);
            // widgetForAction returns the button Qt created for the action; the cast skips any
            // widget that is not a QToolButton.
            if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(b.action))) {
                tool->setFixedSize(23, 22);
                tool->setAutoRaise(true);
            }
        }
        return bar;
    };
    fileBar = makeBar("FileBar", QRect(4, 5, 77, 29),
                      {{New, ToolBarPicture::NewPage, QT_TR_NOOP("新建")},
                       {MOpen, ToolBarPicture::OpenFolder, QT_TR_NOOP("打开文件")},
                       {MSave, ToolBarPicture::Diskette, QT_TR_NOOP("保存")}});
    // EditBar starts at 84, three pixels after FileBar ends at 81 (4 + 77).
    editBar = makeBar("EditBar", QRect(84, 5, 73, 29),
                      {{MCopy, ToolBarPicture::TwoPages, QT_TR_NOOP("复制")},
                       {MPaste, ToolBarPicture::Clipboard, QT_TR_NOOP("粘贴")},
                       {MUndo, ToolBarPicture::CurvedArrow, QT_TR_NOOP("撤消")}});
    // Redo sits beside Undo, in the room left before the read-out.
    redoBar = makeBar("RedoBar", QRect(157, 5, 25, 29),
                      {{MRedo, ToolBarPicture::CurvedArrowForward, QT_TR_NOOP("重做")}});
    // The bars were created after the read-out and would paint over it where they overlap; raising
    // it keeps it visible.
    xy->raise();
}

// Only these six actions change here; New, Open, Paste and the options keep the state they were
// given.
void TMainForm::updateActions(const CommandStates& states) {
    MSave->setEnabled(states.save);
    // Save As follows the same flag as Save.
    MSaveAs->setEnabled(states.save);
    // A recipe describes a picture with content, as a save would write it.
    MExportRecipe->setEnabled(states.save);
    MCopy->setEnabled(states.copy);
    MUndo->setEnabled(states.undo);
    MRedo->setEnabled(states.redo);
}

}  // namespace quorix
