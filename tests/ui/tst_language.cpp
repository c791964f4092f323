// The windows in Chinese (the default) and in English: every text a user can see, the choice
// on the command line and in the Settings menu.

#include <QAbstractButton>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "support/window_fit.h"
#include "ui/about_box.h"
#include "ui/language.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

// Registering UiLanguage lets it serve as a QTest data column.
Q_DECLARE_METATYPE(quorix::UiLanguage)

namespace {

// These are the Unicode blocks of CJK unified ideographs (0x4e00–0x9fff), CJK symbols and
// punctuation (0x3000–0x303f), and half- and full-width forms (0xff00–0xffef), enough to catch
// Chinese words and their punctuation.
bool isChinese(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3000 && u <= 0x303f) ||
           (u >= 0xff00 && u <= 0xffef);
}

bool hasChinese(const QString& text) {
    // True as soon as one character falls in those blocks.
    return std::any_of(text.begin(), text.end(), isChinese);
}

// Every text `root` shows: its title, tool tips, labels, button captions, list entries, and the
// captions and tool tips of its actions and menus.
QStringList visibleTexts(const QWidget& root) {
    QStringList texts{root.windowTitle(), root.toolTip()};
    // findChildren searches recursively, so widgets nested at any depth in the window are
    // included.
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        texts << w->toolTip() << w->windowTitle();
        if (const auto* label = qobject_cast<const QLabel*>(w))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            texts << button->text();
        if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (const auto* menu = qobject_cast<const QMenu*>(w))
            texts << menu->title();
    }
    for (const QAction* a : root.findChildren<QAction*>()) {
        // The language switch is labelled in both languages on purpose.
        if (a->objectName() == QLatin1String("englishAction"))
            continue;
        texts << a->text() << a->toolTip();
    }
    // Widgets without a tool tip or title add empty strings, which are dropped here.
    texts.removeAll(QString());
    return texts;
}

// Keeps the texts that contain any Chinese character, so a failure message lists exactly the
// offenders.
QStringList chineseAmong(const QStringList& texts) {
    QStringList found;
    for (const QString& t : texts) {
        if (hasChinese(t))
            found << t;
    }
    return found;
}

// A message box of Qt's own with the save prompt's buttons, as the language shows them.
QString yesButtonText() {
    // The box is never shown. Its Yes button takes whatever wording Qt gives the standard button
    // under the language in force.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quorix"), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return box.button(QMessageBox::Yes)->text();
}

}  // namespace

// These tests check the language chosen on the command line and in the settings store, the words
// every window shows in each language, the switch at run time, and that menus and windows suit
// both languages.
class TestLanguage : public QObject {
    Q_OBJECT
  private slots:
    void cleanup();
    void commandLineChoosesTheLanguage_data();
    void commandLineChoosesTheLanguage();
    void storedChoiceIsReadBackAndChineseByDefault();
    void englishWindowsShowNoChinese();
    void chineseWindowsShowTheirOwnCaptions();
    void menuItemSwitchesAtOnceAndKeepsTheChoice();
    void markShowsTheStoredChoice();
    void everyMenuItemHasAMnemonicUniqueInItsMenu_data();
    void everyMenuItemHasAMnemonicUniqueInItsMenu();
    void englishMenusAreInTitleCase();
    void everyWindowFitsItsTexts_data();
    void everyWindowFitsItsTexts();

  private:
    // The application's windows built in `language`.
    void build(UiLanguage language) {
        // The language is set before the windows are built, so every text starts in it.
        useLanguage(language);
        windows = std::make_unique<AppWindows>(store, dialogs);
    }
    QAction* action(const char* name) {
        // Looks up an action by object name among the main window's descendants.
        return windows->mainWindow().findChild<QAction*>(QString::fromLatin1(name));
    }

    // Each test that calls build builds its windows over this store. cleanup replaces it, so a
    // stored language does not carry over.
    MemoryStore store;
    ScriptedDialogs dialogs;
    std::unique_ptr<AppWindows> windows;
};

void TestLanguage::cleanup() {
    // The windows go first, then the store and dialogs are emptied, and Chinese is restored as the
    // default for the next test.
    windows.reset();
    dialogs = ScriptedDialogs();
    store = MemoryStore();
    useLanguage(UiLanguage::Chinese);
}

void TestLanguage::commandLineChoosesTheLanguage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("language");  // -1: none asked for
    QTest::addColumn<bool>("error");
    QTest::newRow("none") << QStringList{"quorix"} << -1 << false;
    // The language column uses 1 for English and 0 for Chinese, compared against the enum's
    // integer value.
    QTest::newRow("en") << QStringList{"quorix", "--lang", "en"} << 1 << false;
    QTest::newRow("zh") << QStringList{"quorix", "--lang", "zh"} << 0 << false;
    QTest::newRow("zh_CN") << QStringList{"quorix", "--lang=zh_CN"} << 0 << false;
    QTest::newRow("equals en") << QStringList{"quorix", "--lang=en"} << 1 << false;
    // When the option is given twice, the later one decides: here en then zh gives Chinese.
    QTest::newRow("last wins") << QStringList{"quorix", "--lang=en", "--lang", "zh"} << 0 << false;
    // Options that are not --lang, and their values, are ignored rather than rejected.
    QTest::newRow("other options pass")
        << QStringList{"quorix", "-style", "x", "--lang", "en"} << 1 << false;
    // An unknown code or a missing value sets the error.
    QTest::newRow("unknown") << QStringList{"quorix", "--lang", "fr"} << -1 << true;
    QTest::newRow("missing value") << QStringList{"quorix", "--lang"} << -1 << true;
}

void TestLanguage::commandLineChoosesTheLanguage() {
    QFETCH(QStringList, arguments);
    QFETCH(int, language);
    QFETCH(bool, error);
    const LanguageArgument asked = languageFromArguments(arguments);
    QCOMPARE(!asked.error.isEmpty(), error);
    if (language < 0) {
        // When an error is set, the language may or may not be present, so it is not checked.
        QVERIFY(!asked.language || error);
    } else {
        QVERIFY(asked.language.has_value());
        QCOMPARE(int(*asked.language), language);
    }
}

void TestLanguage::storedChoiceIsReadBackAndChineseByDefault() {
    // An empty store reads as Chinese.
    QCOMPARE(storedLanguage(store), UiLanguage::Chinese);
    storeLanguage(store, UiLanguage::English);
    // The choice is stored under "Language" as the code "en".
    QCOMPARE(store.strings["Language"], std::string("en"));
    QCOMPARE(storedLanguage(store), UiLanguage::English);
    storeLanguage(store, UiLanguage::Chinese);
    QCOMPARE(storedLanguage(store), UiLanguage::Chinese);
    // An unrecognised stored code falls back to Chinese instead of failing.
    store.strings["Language"] = "klingon";
    QCOMPARE(storedLanguage(store), UiLanguage::Chinese);
}

void TestLanguage::englishWindowsShowNoChinese() {
    build(UiLanguage::English);
    MainWindow& form = windows->mainWindow();
    QStringList texts = visibleTexts(form);
    texts << visibleTexts(windows->shapeForm()) << visibleTexts(windows->surfaceForm())
          << visibleTexts(windows->texDialog()) << visibleTexts(windows->aboutBox());
    // Spot checks first, so an empty list of texts cannot pass the Chinese check below.
    QVERIFY(texts.contains(QStringLiteral("&Open...")));
    QVERIFY(texts.contains(QStringLiteral("&Redo")));
    QVERIFY(texts.contains(QStringLiteral("Shape")));
    QVERIFY(texts.contains(QStringLiteral("&Export Recipe...")));
    QVERIFY(texts.contains(QStringLiteral("&Live Preview")));
    QVERIFY(texts.contains(QStringLiteral("Colorize Texture")));
    QVERIFY(texts.contains(QStringLiteral("Choose Color")));
    QVERIFY(texts.contains(QStringLiteral("About Quorix")));
    QVERIFY(texts.contains(QStringLiteral("Choose Texture")));
    QVERIFY(texts.contains(QStringLiteral("3-D Contrast: 45")));
    QVERIFY(texts.contains(QStringLiteral("Opacity: 100%")));

    // The dialogs the commands open: the save prompt, the notices, the document dialogs, and
    // Qt's own colour dialog and buttons.
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("damaged.bmp"));
    // The QFile is a temporary that is closed at once, leaving an empty file that cannot be read
    // as a picture.
    QFile(damaged).open(QIODevice::WriteOnly);
    QGuiApplication::clipboard()->clear();
    // With the clipboard cleared, pasting raises a notice.
    action("pasteAction")->trigger();
    // Dropping the empty file raises another notice.
    form.dropFiles({damaged.toStdString()});
    QVERIFY(form.editor().renderDrag(ShapeParameters(), 10, 10, 40, 40).ok());
    // Starting a new document over the drawn shape raises the save prompt, the third box.
    action("newGrayAction")->trigger();
    form.editor().undo();
    form.save();
    // The four boxes come from paste, drop, the save prompt and save, in that order.
    QCOMPARE(dialogs.boxes.size(), std::size_t{4});
    for (const SeenBox& box : dialogs.boxes)
        texts << box.title << box.text;
    QCOMPARE(dialogs.boxes[2].text, QStringLiteral("Save changes?"));
    // The dialogs are only built, not shown, so their texts can be read without user input.
    const std::unique_ptr<QFileDialog> open = form.makeOpenDialog(QString());
    const std::unique_ptr<QFileDialog> save = form.makeSaveDialog("x.bmp", QString());
    texts << visibleTexts(*open) << open->nameFilters() << visibleTexts(*save);
    const std::unique_ptr<QFileDialog> recipe = form.makeRecipeDialog("x.json", QString());
    texts << visibleTexts(*recipe) << recipe->nameFilters();
    QCOMPARE(recipe->nameFilters(), QStringList{QStringLiteral("Recipes (*.json)")});
    // A refusal to export is worded in English too.
    form.editor().placeTexture(Image(2, 2, makeColor(1, 2, 3)));
    QVERIFY(form.editor().renderDrag(ShapeParameters(), 10, 10, 40, 40).ok());
    form.editor().exportRecipe(folder.filePath(QStringLiteral("r.json")).toStdString());
    QVERIFY(dialogs.boxes.back().text.startsWith(QStringLiteral("Cannot export the recipe")));
    texts << dialogs.boxes.back().text;
    // Qt's own colour dialog, which the application does not word itself.
    QColorDialog colours;
    texts << visibleTexts(colours);
    texts << yesButtonText();

    const QStringList chinese = chineseAmong(texts);
    QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QStringLiteral(" | "))));
    // This also confirms that Qt's standard buttons follow English, not just the application's own
    // texts.
    QCOMPARE(yesButtonText(), QStringLiteral("&Yes"));
}

void TestLanguage::chineseWindowsShowTheirOwnCaptions() {
    // After English, so that the switch back is seen too.
    useLanguage(UiLanguage::English);
    // Building in Chinese after English shows that the language switches back and no English text
    // is left over.
    build(UiLanguage::Chinese);
    // Each caption is read once, when the array is built, and compared with the UTF-8 text
    // expected.
    struct Caption {
        QString seen;
        const char* expected;
    };
    const auto tip = [this](const char* name) { return action(name)->toolTip(); };
    const auto text = [this](const char* name) { return action(name)->text(); };
    const auto widget = [](QWidget& root, const char* name) {
        return root.findChild<QWidget*>(QString::fromLatin1(name));
    };
    // The texture dialog's title and filter carry their trailing spaces and spacing exactly, so
    // these two comparisons are exact.
    const Caption captions[] = {
        {text("openAction"), "打开[&O]..."},
        {text("undoAction"), "撤消[&U]"},
        {text("redoAction"), "重做[&R]"},
        {text("newSurfaceColorAction"), "当前表面颜色背景[&C]"},
        {text("englishAction"), "&English / 英文"},
        {tip("openAction"), "打开文件"},
        {tip("redoAction"), "重做"},
        {windows->shapeForm().windowTitle(), "外形"},
        {windows->surfaceForm().windowTitle(), "表面"},
        {widget(windows->shapeForm(), "areaBothButton")->toolTip(), "内部及外部区域"},
        {widget(windows->surfaceForm(), "chooseTextureButton")->toolTip(), "选择纹理"},
        {widget(windows->surfaceForm(), "colorizeTextureBox")->toolTip(), "纹理着色"},
        {qobject_cast<QLabel*>(widget(windows->surfaceForm(), "contrastLabel"))->text(),
         "3D 对比度"},
        {windows->texDialog().windowTitle(), "选择纹理      "},
        {TTexDialog::filterLabel(), "纹理文件      (*.bmp, *.jpg, *.jpeg, *.png)"},
        {qobject_cast<QLabel*>(widget(windows->aboutBox(), "HintLine"))->text(),
         "拖出矩形，按钮即成"},
        {windows->mainWindow().applicationTitle(), "New.bmp - Quorix"},
        {windows->mainWindow().menuBar()->actions().value(3)->text(), "设置[&S]"},
    };
    // QString::fromUtf8 is needed because the expected texts are plain char literals holding
    // Chinese.
    for (const Caption& c : captions)
        QCOMPARE(c.seen, QString::fromUtf8(c.expected));

    // The messages worded in English stay English, with Qt's buttons in Chinese.
    QGuiApplication::clipboard()->clear();
    // The clipboard notice keeps its English words even with Chinese windows.
    action("pasteAction")->trigger();
    QCOMPARE(dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(dialogs.boxes[0].text, QStringLiteral("Clipboard contains no image."));
    QCOMPARE(dialogs.boxes[0].title, QStringLiteral("Paste"));
    // Qt's Yes button follows Chinese; only the one character is checked, so Qt's exact wording
    // around it does not matter.
    QVERIFY2(yesButtonText().contains(QChar(0x662f)), qPrintable(yesButtonText()));  // 是
    const std::unique_ptr<QFileDialog> open = windows->mainWindow().makeOpenDialog(QString());
    // The first open filter lists all readable picture types, with the file type in Chinese.
    QCOMPARE(open->nameFilters().value(0),
             QStringLiteral("图片文件 (*.bmp *.png *.jpg *.jpeg *.webp)"));
    QVERIFY(open->nameFilters().contains(QStringLiteral("Windows 位图 (*.bmp)")));
}

// The menu item switches every window at once, without building any anew: the document, the
// tool windows' places and values stay; the choice is stored for the next start.
void TestLanguage::menuItemSwitchesAtOnceAndKeepsTheChoice() {
    build(UiLanguage::Chinese);
    MainWindow& form = windows->mainWindow();
    // The window is shown and exposed, so the switch is tested on live windows.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.editor().renderDrag(ShapeParameters(), 10, 10, 60, 50).ok());
    // A copy of the drawing, compared after the switch to show that the document survived.
    const Image picture = form.editor().document().WorkBitmap;
    TShapeForm* shape = &windows->shapeForm();
    TSurfaceForm* surface = &windows->surfaceForm();
    // Positions and values away from the defaults, so keeping them is not a coincidence.
    shape->move(300, 40);
    surface->move(20, 300);
    shape->showParameters(ShapeParameters::with({{ShapeParameter::Depth, 7}}));
    surface->showParameters(ShapeParameters::with({{ShapeParameter::Contrast, 30}}));
    // The spinner's address is kept to prove that the same widget, not a rebuilt one, is still
    // there.
    QWidget* depthSpinner = shape->findChild<QWidget*>(QStringLiteral("depthSpinner"));
    const QPoint shapePlace = shape->pos();
    const QPoint surfacePlace = surface->pos();

    QAction* english = action("englishAction");
    QVERIFY(english->isCheckable());
    QVERIFY(!english->isChecked());
    // The switch stores "en" at once and raises no dialog.
    english->trigger();
    QCOMPARE(store.strings["Language"], std::string("en"));
    QVERIFY(dialogs.boxes.empty());
    // The windows have their LanguageChange once the posted events are delivered.
    QTRY_COMPARE(action("openAction")->text(), QStringLiteral("&Open..."));
    QCOMPARE(form.menuBar()->actions().value(0)->text(), QStringLiteral("&File"));
    QCOMPARE(action("openAction")->toolTip(), QStringLiteral("Open File"));
    QCOMPARE(shape->windowTitle(), QStringLiteral("Shape"));
    QCOMPARE(shape->findChild<QLabel*>(QStringLiteral("depthLabel"))->text(),
             QStringLiteral("Depth"));
    QCOMPARE(surface->windowTitle(), QStringLiteral("Surface"));
    QCOMPARE(surface->findChild<QLabel*>(QStringLiteral("contrastLabel"))->text(),
             QStringLiteral("3-D Contrast"));
    QCOMPARE(surface->findChild<QWidget*>(QStringLiteral("contrastTrackBar"))->toolTip(),
             QStringLiteral("3-D Contrast: 30"));
    QCOMPARE(windows->aboutBox().windowTitle(), QStringLiteral("About Quorix"));
    QCOMPARE(windows->texDialog().windowTitle(), QStringLiteral("Choose Texture"));
    QCOMPARE(form.applicationTitle(), QStringLiteral("New.bmp - Quorix"));
    QStringList texts = visibleTexts(form);
    texts << visibleTexts(*shape) << visibleTexts(*surface) << visibleTexts(windows->aboutBox());
    const QStringList chinese = chineseAmong(texts);
    QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QStringLiteral(" | "))));
    // Nothing was built anew or lost.
    QCOMPARE(&windows->shapeForm(), shape);
    QCOMPARE(shape->findChild<QWidget*>(QStringLiteral("depthSpinner")), depthSpinner);
    QCOMPARE(shape->depthPosition(), 7);
    QCOMPARE(surface->contrastPosition(), 30);
    QCOMPARE(shape->pos(), shapePlace);
    QCOMPARE(surface->pos(), surfacePlace);
    QVERIFY(form.editor().document().WorkBitmap == picture);
    QVERIFY(english->isChecked());

    // And back.
    english->trigger();
    QCOMPARE(store.strings["Language"], std::string("zh"));
    QTRY_COMPARE(action("openAction")->text(), QStringLiteral("打开[&O]..."));
    QCOMPARE(surface->windowTitle(), QStringLiteral("表面"));
    QCOMPARE(windows->texDialog().windowTitle(), QStringLiteral("选择纹理      "));

    // The next start reads the choice.
    windows.reset();
    store.strings["Language"] = "en";
    build(storedLanguage(store));
    QVERIFY(action("englishAction")->isChecked());
    QCOMPARE(action("openAction")->text(), QStringLiteral("&Open..."));
}

// "--lang zh" with English stored: the windows speak Chinese for this start, and the mark
// shows the stored choice, which the next plain start uses.
void TestLanguage::markShowsTheStoredChoice() {
    store.strings["Language"] = "en";
    // Chinese is chosen for this start while the store says English: the texts follow the start,
    // but the check mark follows the store, which this build leaves untouched.
    build(UiLanguage::Chinese);
    QCOMPARE(action("openAction")->text(), QStringLiteral("打开[&O]..."));
    QVERIFY(action("englishAction")->isChecked());
    QCOMPARE(store.strings["Language"], std::string("en"));
    windows.reset();
    store.strings["Language"] = "zh";
    // The reverse case: English for this start with Chinese stored leaves the mark unchecked.
    build(UiLanguage::English);
    QVERIFY(!action("englishAction")->isChecked());
}

void TestLanguage::everyMenuItemHasAMnemonicUniqueInItsMenu_data() {
    QTest::addColumn<UiLanguage>("language");
    QTest::newRow("Chinese") << UiLanguage::Chinese;
    QTest::newRow("English") << UiLanguage::English;
}

void TestLanguage::everyMenuItemHasAMnemonicUniqueInItsMenu() {
    QFETCH(UiLanguage, language);
    build(language);
    // menus starts with the menu bar's own items, so the menu titles must be unique among
    // themselves too.
    std::vector<QList<QAction*>> menus{windows->mainWindow().menuBar()->actions()};
    // Walks by index because push_back below can reallocate the vector; submenus are queued and
    // checked after their parent.
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QStringList letters;
        for (QAction* item : menus[m]) {
            if (item->isSeparator())
                continue;
            // A submenu's items are queued while its title is still checked here as an item of its
            // parent.
            if (item->menu() != nullptr)
                menus.push_back(item->menu()->actions());
            // QKeySequence::mnemonic finds the letter after '&'. The Chinese "[&O]" form yields O
            // the same way.
            const QString letter = QKeySequence::mnemonic(item->text()).toString();
            QVERIFY2(!letter.isEmpty(), qPrintable(item->text() + " has no mnemonic"));
            QVERIFY2(!letters.contains(letter), qPrintable(item->text() + " repeats " + letter));
            letters << letter;
        }
    }
    // The menu bar plus at least four submenus must have been walked, so the check cannot pass on
    // an empty bar.
    QVERIFY(menus.size() >= 5);
}

// The English menus follow one style, the desktop's: every word capitalised but the short
// joining ones.
void TestLanguage::englishMenusAreInTitleCase() {
    build(UiLanguage::English);
    const QStringList joining = {"a",  "an", "and", "as", "at",  "by", "for",
                                 "in", "of", "on",  "or", "the", "to"};
    // The same breadth-first walk over the bar and its submenus as the mnemonic test.
    std::vector<QList<QAction*>> menus{windows->mainWindow().menuBar()->actions()};
    int words = 0;
    for (std::size_t m = 0; m < menus.size(); ++m) {
        for (QAction* item : menus[m]) {
            if (item->menu() != nullptr)
                menus.push_back(item->menu()->actions());
            QString text = item->text();
            // '&' is removed first, so "E&xport" reads as "Export".
            text.remove(QLatin1Char('&'));
            static const QRegularExpression separators(QStringLiteral("[ /.-]+"));
            // Splitting on space, slash, dot and hyphen turns "3-D Contrast" into "3", "D" and
            // "Contrast", and "Open..." into "Open".
            const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                const QString& word = parts[i];
                // Words that start with a digit, and the Chinese half of "&English / 英文", are
                // skipped and not counted.
                if (!word.front().isLetter() || hasChinese(word))
                    continue;
                ++words;
                // A joining word is exempt only after the first word, so a caption must always
                // start with a capital.
                if (i > 0 && joining.contains(word))
                    continue;
                QVERIFY2(word.front().isUpper(), qPrintable(item->text()));
            }
        }
    }
    // More than 30 words checked shows the walk reached the real menus.
    QVERIFY(words > 30);
}

// Every window shows its texts whole in either language: titles beside the close box, labels,
// check boxes, menu titles and the texture dialog's type.
void TestLanguage::everyWindowFitsItsTexts_data() {
    QTest::addColumn<UiLanguage>("language");
    QTest::newRow("Chinese") << UiLanguage::Chinese;
    QTest::newRow("English") << UiLanguage::English;
}

void TestLanguage::everyWindowFitsItsTexts() {
    QFETCH(UiLanguage, language);
    build(language);
    MainWindow& form = windows->mainWindow();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The shape and surface tool windows are shown so their layouts have real sizes.
    for (QWidget* tool : {static_cast<QWidget*>(&windows->shapeForm()),
                          static_cast<QWidget*>(&windows->surfaceForm())}) {
        tool->show();
        QVERIFY(QTest::qWaitForWindowExposed(tool));
        // The surface preview is left out of the check for these tool windows.
        const QString fault = layoutFault(*tool, {QStringLiteral("surfacePreview")});
        QVERIFY2(fault.isEmpty(), qPrintable(tool->objectName() + ": " + fault));
    }
    const QString aboutFault = layoutFault(windows->aboutBox());
    QVERIFY2(aboutFault.isEmpty(), qPrintable(aboutFault));
    const QString mainFault = titleFault(form);
    QVERIFY2(mainFault.isEmpty(), qPrintable(mainFault));
    // Every menu's title on the menu bar, none behind an extension arrow.
    for (QAction* menu : form.menuBar()->actions()) {
        const QRect placed = form.menuBar()->actionGeometry(menu);
        QVERIFY2(!placed.isEmpty() && placed.right() < form.menuBar()->width(),
                 qPrintable(menu->text()));
    }
    TTexDialog& texDialog = windows->texDialog();
    // Laid out as it is shown.
    texDialog.show();
    // The dialog must be shown and exposed before its title and combo box have their final sizes.
    QVERIFY(QTest::qWaitForWindowExposed(&texDialog));
    const QString texFault = titleFault(texDialog);
    QVERIFY2(texFault.isEmpty(), qPrintable(texFault));
    auto* types = texDialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // The combo box must be wide enough for its text plus 24 pixels for the arrow. For example, a
    // text 300 pixels wide needs a box at least 324 wide.
    QVERIFY(types != nullptr);
    // The text beside the drop-down arrow.
    QVERIFY2(types->width() >= types->fontMetrics().horizontalAdvance(types->currentText()) + 24,
             qPrintable(types->currentText()));
    // In English the exact title and type text are also checked; the Chinese ones are checked in
    // chineseWindowsShowTheirOwnCaptions.
    if (language == UiLanguage::English) {
        QCOMPARE(texDialog.windowTitle(), QStringLiteral("Choose Texture"));
        QCOMPARE(types->currentText(),
                 QStringLiteral("Texture files (*.bmp *.jpg *.jpeg *.png *.webp)"));
    }
    // The dialog is hidden again so it does not stay open after the test.
    texDialog.hide();
}

// This project's macro stands in for QTEST_MAIN as the entry point that runs these tests.
QUORIX_QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
