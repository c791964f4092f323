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
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "ui/about_box.h"
#include "ui/language.h"
#include "ui/tex_dialog.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

namespace {

bool isChinese(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3000 && u <= 0x303f) ||
           (u >= 0xff00 && u <= 0xffef);
}

bool hasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(), isChinese);
}

// Every text `root` shows: its title, tool tips, labels, button captions, list entries, and the
// captions and tool tips of its actions and menus.
QStringList visibleTexts(const QWidget& root) {
    QStringList texts{root.windowTitle(), root.toolTip()};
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
    texts.removeAll(QString());
    return texts;
}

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
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quorix"), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return box.button(QMessageBox::Yes)->text();
}

}  // namespace

class TestLanguage : public QObject {
    Q_OBJECT
  private slots:
    void cleanup();
    void commandLineChoosesTheLanguage_data();
    void commandLineChoosesTheLanguage();
    void storedChoiceIsReadBackAndChineseByDefault();
    void englishWindowsShowNoChinese();
    void chineseWindowsShowTheirOwnCaptions();
    void menuItemKeepsTheChoiceForTheNextStart();

  private:
    // The application's windows built in `language`.
    void build(UiLanguage language) {
        useLanguage(language);
        windows = std::make_unique<AppWindows>(store, dialogs);
    }
    QAction* action(const char* name) {
        return windows->mainWindow().findChild<QAction*>(QString::fromLatin1(name));
    }

    MemoryStore store;
    ScriptedDialogs dialogs;
    std::unique_ptr<AppWindows> windows;
};

void TestLanguage::cleanup() {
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
    QTest::newRow("en") << QStringList{"quorix", "--lang", "en"} << 1 << false;
    QTest::newRow("zh") << QStringList{"quorix", "--lang", "zh"} << 0 << false;
    QTest::newRow("zh_CN") << QStringList{"quorix", "--lang=zh_CN"} << 0 << false;
    QTest::newRow("equals en") << QStringList{"quorix", "--lang=en"} << 1 << false;
    QTest::newRow("last wins") << QStringList{"quorix", "--lang=en", "--lang", "zh"} << 0 << false;
    QTest::newRow("other options pass")
        << QStringList{"quorix", "-style", "x", "--lang", "en"} << 1 << false;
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
        QVERIFY(!asked.language || error);
    } else {
        QVERIFY(asked.language.has_value());
        QCOMPARE(int(*asked.language), language);
    }
}

void TestLanguage::storedChoiceIsReadBackAndChineseByDefault() {
    QCOMPARE(storedLanguage(store), UiLanguage::Chinese);
    storeLanguage(store, UiLanguage::English);
    QCOMPARE(store.strings["Language"], std::string("en"));
    QCOMPARE(storedLanguage(store), UiLanguage::English);
    storeLanguage(store, UiLanguage::Chinese);
    QCOMPARE(storedLanguage(store), UiLanguage::Chinese);
    store.strings["Language"] = "klingon";
    QCOMPARE(storedLanguage(store), UiLanguage::Chinese);
}

void TestLanguage::englishWindowsShowNoChinese() {
    build(UiLanguage::English);
    MainWindow& form = windows->mainWindow();
    QStringList texts = visibleTexts(form);
    texts << visibleTexts(windows->shapeForm()) << visibleTexts(windows->surfaceForm())
          << visibleTexts(windows->texDialog()) << visibleTexts(windows->aboutBox());
    QVERIFY(texts.contains(QStringLiteral("&Open...")));
    QVERIFY(texts.contains(QStringLiteral("&Redo")));
    QVERIFY(texts.contains(QStringLiteral("Shape")));
    QVERIFY(texts.contains(QStringLiteral("Export recipe…")));
    QVERIFY(texts.contains(QStringLiteral("3-D Contrast: 45")));
    QVERIFY(texts.contains(QStringLiteral("Opacity: 100%")));

    // The dialogs the commands open: the save prompt, the notices, the document dialogs, and
    // Qt's own colour dialog and buttons.
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("damaged.bmp"));
    QFile(damaged).open(QIODevice::WriteOnly);
    QGuiApplication::clipboard()->clear();
    action("pasteAction")->trigger();
    form.dropFiles({damaged.toStdString()});
    QVERIFY(form.editor().renderDrag(ShapeParameters(), 10, 10, 40, 40).ok());
    action("newGrayAction")->trigger();
    form.editor().undo();
    form.save();
    QCOMPARE(dialogs.boxes.size(), std::size_t{4});
    for (const SeenBox& box : dialogs.boxes)
        texts << box.title << box.text;
    QCOMPARE(dialogs.boxes[2].text, QStringLiteral("Save changes?"));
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
    QColorDialog colours;
    texts << visibleTexts(colours);
    texts << yesButtonText();

    const QStringList chinese = chineseAmong(texts);
    QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QStringLiteral(" | "))));
    QCOMPARE(yesButtonText(), QStringLiteral("&Yes"));
}

void TestLanguage::chineseWindowsShowTheirOwnCaptions() {
    // After English, so that the switch back is seen too.
    useLanguage(UiLanguage::English);
    build(UiLanguage::Chinese);
    struct Caption {
        QString seen;
        const char* expected;
    };
    const auto tip = [this](const char* name) { return action(name)->toolTip(); };
    const auto text = [this](const char* name) { return action(name)->text(); };
    const auto widget = [](QWidget& root, const char* name) {
        return root.findChild<QWidget*>(QString::fromLatin1(name));
    };
    const Caption captions[] = {
        {text("openAction"), "打开[&O]..."},
        {text("undoAction"), "撤消[&U]"},
        {text("redoAction"), "重做[&R]"},
        {text("newSurfaceColorAction"), "当前表面颜色背景[&C]"},
        {text("englishAction"), "English / 英文"},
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
        {windows->mainWindow().windowTitle(), "New.bmp - Quorix"},
        {windows->mainWindow().menuBar()->actions().value(2)->text(), "设置[&S]"},
    };
    for (const Caption& c : captions)
        QCOMPARE(c.seen, QString::fromUtf8(c.expected));

    // The messages worded in English stay English, with Qt's buttons in Chinese.
    QGuiApplication::clipboard()->clear();
    action("pasteAction")->trigger();
    QCOMPARE(dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(dialogs.boxes[0].text, QStringLiteral("Clipboard contains no image."));
    QCOMPARE(dialogs.boxes[0].title, QStringLiteral("Paste"));
    QVERIFY2(yesButtonText().contains(QChar(0x662f)), qPrintable(yesButtonText()));  // 是
    const std::unique_ptr<QFileDialog> open = windows->mainWindow().makeOpenDialog(QString());
    QCOMPARE(open->nameFilters().value(0),
             QStringLiteral("图片文件 (*.bmp *.png *.jpg *.jpeg *.webp)"));
    QVERIFY(open->nameFilters().contains(QStringLiteral("Windows 位图 (*.bmp)")));
}

void TestLanguage::menuItemKeepsTheChoiceForTheNextStart() {
    build(UiLanguage::Chinese);
    QAction* english = action("englishAction");
    QVERIFY(english->isCheckable());
    QVERIFY(!english->isChecked());
    english->trigger();
    QCOMPARE(store.strings["Language"], std::string("en"));
    QCOMPARE(dialogs.boxes.size(), std::size_t{1});
    QVERIFY(hasChinese(dialogs.boxes[0].text));  // told in the language the window speaks
    // The windows keep their language until the next start.
    QCOMPARE(action("openAction")->text(), QStringLiteral("打开[&O]..."));
    english->trigger();
    QCOMPARE(store.strings["Language"], std::string("zh"));

    // The next start reads the choice.
    windows.reset();
    store.strings["Language"] = "en";
    build(storedLanguage(store));
    QVERIFY(action("englishAction")->isChecked());
    QCOMPARE(action("openAction")->text(), QStringLiteral("&Open..."));
}

QUORIX_QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
