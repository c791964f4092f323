// A long seeded random use of the real main window: drags on the canvas with every mouse button,
// inside and beyond its edges; the shape and surface windows' controls; the options; and every
// command with every kind of answer, file and clipboard content. Every dialog is answered by the
// test without being shown. After each step the document's invariants, the command states of
// the menu items and tool buttons, and what the canvas shows are checked.
//
// QUORIX_RANDOM_SEED runs one seed alone (a failure names its seed and step);
// QUORIX_RANDOM_STEPS sets the number of steps per seed.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "codecs/bmp.h"
#include "render/rasteriser.h"
#include "support/random_use_model.h"
#include "ui/app_windows.h"
#include "ui/canvas.h"
#include "ui/image_convert.h"
#include "ui/main_window.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tool_window_parts.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

namespace {

// Steps run for each seed unless QUORIX_RANDOM_STEPS is set. At 500 the final check that at least
// one render happened applies, since that check needs 100 steps or more.
constexpr int kDefaultStepsPerSeed = 500;
// Each seed becomes one data row of the test. Setting QUORIX_RANDOM_SEED replaces this whole list
// with the single seed it names.
constexpr unsigned kDefaultSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
// The x of the drag's start while no drag is in progress.
constexpr int kNoDrag = -9999;

// runMessageBox compares every Yes/No/Cancel box's text with this string exactly, trailing space
// included. Any other question with those buttons is recorded as a misuse.
const QString kPromptText = QStringLiteral("保存更改吗？ ");
// messagesAre accepts a critical box with this text only under the caption "Wrong File Format",
// and the next text only under "Paste".
const QString kNotValidText = QStringLiteral("Bitmap image is not valid.");
const QString kNoImageText = QStringLiteral("Clipboard contains no image.");

// Answers the main window's dialogs by their kind, never showing one, and counts them.
class RandomDialogs : public DialogRunner {
  public:
    // One recorded one-button box. They are kept in the order shown, so messagesAre can match each
    // one with the expected kind at the same index.
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    // Returned for every save prompt. answerPrompt sets it before each command that may ask, so
    // the default Cancel only matters for steps that never call answerPrompt.
    QMessageBox::StandardButton promptAnswer = QMessageBox::Cancel;
    QString saveAnswer;  // the Save As dialog's choice; empty cancels
    QString openAnswer;  // the open dialog's choice; empty cancels
    // These counters start each step at zero through clear(). The steps then require exactly 0 or
    // 1 of each, depending on what the command is expected to ask.
    int prompts = 0;
    int saveDialogs = 0;
    int openDialogs = 0;
    int aboutRuns = 0;
    std::vector<Message> messages;  // the one-button boxes
    QString misuse;                 // a dialog run as no command runs it

    // The main loop calls this before each step, and commandDuringDrag calls it after the inner
    // command. The prepared answers are left as they are, so each step sets the ones it relies on.
    void clear() {
        prompts = saveDialogs = openDialogs = aboutRuns = 0;
        messages.clear();
        misuse.clear();
    }

    // The box's buttons decide its kind: exactly Yes, No and Cancel is the save prompt, and
    // anything else must be OK alone. A box with other buttons is still recorded and answered OK,
    // with the misuse noted for the main loop to report.
    QMessageBox::StandardButton runMessageBox(QMessageBox& box) override {
        if (box.isVisible())
            misuse = QStringLiteral("a message box was shown");
        if (box.standardButtons() == (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
            ++prompts;
            if (box.text() != kPromptText)
                misuse = QStringLiteral("an unknown question: ") + box.text();
            return promptAnswer;
        }
        if (box.standardButtons() != QMessageBox::Ok)
            misuse = QStringLiteral("a message box with other buttons than OK: ") + box.text();
        messages.push_back({box.icon(), box.windowTitle(), box.text()});
        return QMessageBox::Ok;
    }

    // The accept mode tells a Save As dialog from an open dialog. The prepared path is returned as
    // the choice, and an empty string stands for the user cancelling.
    QString runFileDialog(QFileDialog& dialog) override {
        if (dialog.isVisible())
            misuse = QStringLiteral("a file dialog was shown");
        if (dialog.acceptMode() == QFileDialog::AcceptSave) {
            ++saveDialogs;
            return saveAnswer;
        }
        ++openDialogs;
        return openAnswer;
    }

    // Only counted; about() requires exactly one run per trigger.
    void runAboutBox(AboutBox&) override { ++aboutRuns; }
    // The text tool's dialog is cancelled: random use does not type labels.
    bool runDialog(QDialog& dialog) override {
        if (dialog.isVisible())
            misuse = QStringLiteral("a dialog was shown");
        return false;
    }
};

// What a step may leave unchanged, taken before it.
struct Snapshot {
    // The whole picture is kept, and unchanged() compares it with == together with the used
    // rectangle.
    Image image;
    Rect used;
    ColorWord back = 0;
    bool modified = false;
    int undoCount = 0;
    // unchanged() compares these as a whole; copy() reads the copy flag to learn whether the
    // command was enabled before it ran.
    CommandStates states;
    // save() uses an empty name to expect the Save As dialog even for plain Save.
    std::string fileName;
    // The caption before the step; error reports are expected to carry it as their title.
    QString title;
};

// The kinds of message box a step may show.
enum class Expected { NotValid, NoImage, WriteFailed, TextureFailed };

// Empty when both pictures are equal; otherwise where they first differ.
QString differenceBetween(const Image& expected, const Image& actual) {
    return expected == actual ? QString() : firstDifference(expected, actual);
}

// The four numbers are printed in the field order Left, Top, Right, Bottom, not as a width and
// height.
QString describe(const Rect& r) {
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

QString describe(QPoint p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

// Any button not listed falls to the last name; the drags use only the five buttons here, so that
// name is reached only by the forward button.
QString buttonName(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return QStringLiteral("left");
        case Qt::RightButton:
            return QStringLiteral("right");
        case Qt::MiddleButton:
            return QStringLiteral("middle");
        case Qt::BackButton:
            return QStringLiteral("back");
        default:
            return QStringLiteral("forward");
    }
}

}  // namespace

// One data-driven test whose rows are seeds. Qt Test runs init before each row and cleanup after
// it, so each seed starts from a fresh folder, store, dialog runner and set of windows.
class TestRandomUse : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void randomUseKeepsWindowAndDocumentWhole_data();
    void randomUseKeepsWindowAndDocumentWhole();

  private:
    // One value per kind of random step. nextStep's table gives each one a weight, and runStep
    // sends it to its function.
    enum class Step {
        Drag,
        Hover,
        ReleaseAlone,
        ShapeButton,
        Spinner,
        TrackBar,
        SurfaceColor,
        Texture,
        Colorize,
        Option,
        ToolWindow,
        Resize,
        Undo,
        Redo,
        New,
        Open,
        Drop,
        Paste,
        Save,
        SaveAs,
        Copy,
        Close,
        About,
    };

    MainWindow& form() { return windows_->mainWindow(); }
    Canvas* canvas() { return form().canvas(); }
    Editor& editor() { return form().editor(); }
    const Document& doc() { return form().editor().document(); }
    // Looks the action up by object name. The callers use the result without checking it, so each
    // name passed must belong to an action of the main window.
    QAction* action(const char* name) {
        return form().findChild<QAction*>(QString::fromLatin1(name));
    }
    QToolButton* toolButtonFor(QAction* action);
    // A path inside the temporary folder, which exists only between init and cleanup.
    QString file(const QString& name) const { return folder_->filePath(name); }

    // Both ends are included, so pick(0, 99) has 100 outcomes. chance(30) is then true for the 30
    // rolls from 0 to 29.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(0, 99) < percent; }
    template <class T>
    const T& oneOf(const std::vector<T>& choices) {
        return choices[static_cast<std::size_t>(pick(0, int(choices.size()) - 1))];
    }

    Step nextStep();
    QString runStep(Step step);
    QString checkInvariants();
    QString checkCanvas();
    Snapshot snapshot();
    QString unchanged(const Snapshot& before, const QString& why);
    QString messagesAre(const std::vector<Expected>& expected, const QString& titleBefore);
    // After a command that may ask the save prompt: asked exactly when `asks`, and a message only
    // when the save it started could not be written.
    QString promptProblem(bool asks, const QString& titleBefore);

    // Canvas mouse events, through QTest or as QMouseEvents, with the model of the drag's start.
    void sendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button);
    QPoint anyPoint();
    QPoint insidePoint();

    // The save prompt's answer and the Save As target for a step that may ask it; true when the
    // command will go on past the prompt.
    bool answerPrompt();
    // Runs an action from its menu item, its tool button or its shortcut.
    void invoke(QAction* action);
    // Checks the document and the file after a save to `path`.
    QString checkSaved(const QString& path);
    // Checks an imported picture; `name` is its display name.
    QString checkImported(const Snapshot& before, const Image& picture, const std::string& name,
                          bool keepsBackground = false);
    bool writable(const QString& path) const;
    // The return value is whether the window accepted the drop; drop() expects a refusal exactly
    // when a web address is among the URLs.
    bool dropUrls(const QList<QUrl>& urls) { return dropUrlsOn(form(), urls); }

    QString drag();
    QString commandDuringDrag();
    QString hover();
    // What the read-out shows with no button held over canvas point `p` at actual size: the
    // picture pixel under it, or nothing off the picture.
    QString pointerReadOut(QPoint p);
    QString releaseAlone();
    QString shapeButton();
    QString spinner();
    QString trackBar();
    QString surfaceColor();
    QString texture();
    QString colorize();
    QString option();
    QString toolWindow();
    QString resize();
    QString undo();
    QString redo();
    QString newDocument();
    QString open();
    QString drop();
    QString paste();
    QString save(bool saveAs);
    QString copy();
    QString closeRequest();
    QString about();

    // The windows hold references to the store and the dialog runner, so cleanup destroys windows_
    // before those two.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<MemoryStore> store_;
    std::unique_ptr<RandomDialogs> dialogs_;
    std::unique_ptr<AppWindows> windows_;
    // Reseeded from the row's seed. Every random choice in the run draws from it, including
    // checkCanvas's sample spots, which is what lets the failure report's rerun with one seed
    // repeat the same steps.
    std::mt19937 rng_;
    QString log_;  // what the current step did

    // The mouse: delivery through QTest for the whole of a drag, or own events; the buttons held.
    bool viaQTest_ = false;
    // sendMouse updates this as it sends each press and release. A step that ends with a button
    // still held fails the invariants, and cleanup releases any buttons that QTest still holds.
    Qt::MouseButtons held_;
    // While a button is held on the canvas only the keyboard reaches the commands.
    bool keyboardOnly_ = false;
    // A drag counts as active while x is non-negative. Only x is tested, so a chord press above
    // the canvas with x at 0 or more still restarts the drag, while one left of the canvas ends
    // it.
    QPoint dragStart_{kNoDrag, 0};
    // The test's own prediction of whether the canvas shows a band. The first move after an active
    // press sets it; a release or a press left of the canvas clears it.
    bool bandShown_ = false;

    // The colour chooser set up in init returns this value instead of showing a dialog; empty
    // means the choice was cancelled.
    std::optional<QColor> nextColor_;
    // The texture chooser returns this path; empty means the choice was cancelled.
    std::optional<QString> nextTexture_;
    // What undo and redo must bring back, and the command states that follow.
    HistoryModel model_;
    // How often each outcome happened in this seed's run, reported at its end.
    std::map<QString, int> tally_;
};

// ---- Set-up ---------------------------------------------------------------------------------

void TestRandomUse::init() {
    // Created first, because every file written below is placed in it.
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    // Documents to open and drop: good ones, damaged ones, a photo under a bitmap's name, a
    // folder and a name that does not exist.
    QVERIFY(writeBmp(file("good.bmp"), patternImage(123, 77)));
    // One colour with a single different pixel in the middle, so all four corners agree and
    // checkImported expects the background to become that colour after it is opened.
    Image plain(40, 30, makeColor(30, 160, 90));
    plain.setPixel(20, 15, makeColor(250, 250, 0));
    QVERIFY(writeBmp(file("plain.bmp"), plain));
    QVERIFY(writeBmp(file("wide.bmp"), patternImage(600, 90)));
    QFile goodFile(file("good.bmp"));
    QVERIFY(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();
    // good.bmp cut to half its bytes, so the header is intact but the pixels it announces are
    // missing.
    QFile damaged(file("damaged.bmp"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(goodBytes.left(goodBytes.size() / 2));
    damaged.close();
    // A header that claims 40000 x 40000 pixels with hardly any behind it.
    QByteArray huge = goodBytes.left(54);
    // In the standard bitmap layout, offsets 18 and 22 hold the width and height as little-endian
    // 32-bit numbers. 40000 is 0x9C40, so the bytes written are 0x40, 0x9C, 0 and 0.
    for (int offset : {18, 22}) {
        const quint32 side = 40000;
        for (int i = 0; i < 4; ++i)
            huge[offset + i] = char((side >> (8 * i)) & 0xff);
    }
    QFile hugeFile(file("huge.bmp"));
    QVERIFY(hugeFile.open(QIODevice::WriteOnly));
    hugeFile.write(huge);
    hugeFile.close();
    // JPEG data under a .bmp name, so the bitmap reader must refuse it. QImage::save returns false
    // when no JPEG writer is available.
    QImage photo(50, 40, QImage::Format_RGB32);
    photo.fill(qRgb(200, 120, 40));
    if (!photo.save(file("photo.bmp"), "JPG")) {
        // Without the picture plug-in: a JPEG's first bytes are enough to be no bitmap.
        QFile start(file("photo.bmp"));
        QVERIFY(start.open(QIODevice::WriteOnly));
        start.write(QByteArray::fromHex("ffd8ffe000104a46494600"));
    }
    // A JPEG texture; without the plug-in the file is missing and the texture step expects the
    // failure.
    photo.save(file("texture.jpg"), "JPG");
    // A tiny texture with one differing pixel, so a load that turned it or mixed up its channels
    // would not leave it uniform.
    Image texture(5, 3, makeColor(200, 100, 50));
    texture.setPixel(2, 1, makeColor(10, 20, 30));
    QVERIFY(writeBmp(file("texture.bmp"), texture));
    // A directory with a bitmap's name. writable() rejects it, so a save there must fail, and
    // opening or dropping it must report an invalid file.
    QVERIFY(QDir().mkpath(file("folder.bmp")));

    // The store and the dialog runner must exist before the windows, which are built on references
    // to both.
    store_ = std::make_unique<MemoryStore>();
    dialogs_ = std::make_unique<RandomDialogs>();
    windows_ = std::make_unique<AppWindows>(*store_, *dialogs_);
    // Both choosers bypass the surface window's own dialogs; they return whatever surfaceColor()
    // or texture() prepared just before clicking the button.
    windows_->surfaceForm().setColorChooser([this](const QColor&) { return nextColor_; });
    windows_->surfaceForm().setTextureChooser([this] { return nextTexture_; });
    // The canvas grab in checkCanvas and the keyboard shortcuts in invoke need a shown and active
    // window.
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    form().activateWindow();
    // Starts the history model as after a new document or an import: no records to undo or redo.
    model_.replaced();
    tally_.clear();
    // Resets the mouse model, since a failed earlier row may have left a drag open.
    held_ = Qt::NoButton;
    dragStart_ = QPoint(kNoDrag, 0);
    bandShown_ = false;
}

void TestRandomUse::cleanup() {
    // A failure in the middle of a drag must not leave a button held for the next seed.
    for (Qt::MouseButton b :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
        // Only presses delivered through QTest are released here; QTest keeps its own record of
        // held buttons from one call to the next.
        if (viaQTest_ && held_.testFlag(b))
            QTest::mouseRelease(canvas(), b, {}, QPoint(1, 1));
    }
    windows_.reset();
    dialogs_.reset();
    store_.reset();
    folder_.reset();
    // Clears the clipboard so the next seed's paste and copy steps do not see this seed's content.
    QGuiApplication::clipboard()->clear();
}

// Searches every toolbar. Null means the action has no tool button; checkInvariants then skips the
// button check, and invoke falls back to the menu.
QToolButton* TestRandomUse::toolButtonFor(QAction* act) {
    for (QToolBar* bar : form().findChildren<QToolBar*>()) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(act)))
            return button;
    }
    return nullptr;
}

// ---- The run --------------------------------------------------------------------------------

void TestRandomUse::randomUseKeepsWindowAndDocumentWhole_data() {
    QTest::addColumn<unsigned>("seed");
    // A value that is not a number gives toUInt's 0, so the single row then runs with seed 0.
    const QByteArray only = qgetenv("QUORIX_RANDOM_SEED");
    if (!only.isEmpty()) {
        QTest::newRow(("seed " + only).constData()) << only.toUInt();
        return;
    }
    for (unsigned seed : kDefaultSeeds)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestRandomUse::randomUseKeepsWindowAndDocumentWhole() {
    QFETCH(unsigned, seed);
    // When the variable is set but not a number, its value reads as 0 and the run has no steps;
    // the render check at the end is then skipped as well.
    const int steps = qEnvironmentVariableIsSet("QUORIX_RANDOM_STEPS")
                          ? qEnvironmentVariableIntValue("QUORIX_RANDOM_STEPS")
                          : kDefaultStepsPerSeed;
    rng_.seed(seed);
    // The fresh window must already pass every check, or a failure in step 0 could not be told
    // from one in set-up.
    QString problem = checkInvariants();
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("at the start: ") + problem));

    // Holds the logs of the last eight steps, the failing one included, for the report.
    std::deque<QString> recent;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < steps; ++i) {
        log_.clear();
        dialogs_->clear();
        problem = runStep(nextStep());
        // The step's own finding comes first and a dialog misuse second; the invariants are
        // checked only when both are empty.
        if (problem.isEmpty() && !dialogs_->misuse.isEmpty())
            problem = dialogs_->misuse;
        if (problem.isEmpty())
            problem = checkInvariants();
        recent.push_back(log_);
        if (recent.size() > 8)
            recent.pop_front();
        if (!problem.isEmpty()) {
            QString report = QStringLiteral("seed %1, step %2: %3\nthe last steps:")
                                 .arg(seed)
                                 .arg(i)
                                 .arg(problem);
            for (const QString& line : recent)
                report += QStringLiteral("\n  ") + line;
            report += QStringLiteral("\nrerun alone with QUORIX_RANDOM_SEED=%1").arg(seed);
            QFAIL(qPrintable(report));
        }
    }
    // The tally is printed in key order, for example "renders 160, saves 12".
    QStringList outcomes;
    for (const auto& [outcome, times] : tally_)
        outcomes << QStringLiteral("%1 %2").arg(outcome).arg(times);
    qInfo("seed %u: %d steps in %lld ms; %s", seed, steps, static_cast<long long>(clock.elapsed()),
          qPrintable(outcomes.join(QStringLiteral(", "))));
    // A run whose drags never reach the canvas would check nothing worth having.
    if (steps >= 100)
        QVERIFY(tally_[QStringLiteral("renders")] > 0);
}

// Picks a step with probability weight over total. The weights add up to 108, so rolls 0 to 33
// give a drag, 34 to 37 a hover and 38 a lone release; drags are about a third of all steps.
TestRandomUse::Step TestRandomUse::nextStep() {
    struct Weighted {
        Step step;
        int weight;
    };
    static const std::vector<Weighted> table = {
        {Step::Drag, 34},    {Step::Hover, 4},    {Step::ReleaseAlone, 1}, {Step::ShapeButton, 6},
        {Step::Spinner, 6},  {Step::TrackBar, 6}, {Step::SurfaceColor, 2}, {Step::Texture, 2},
        {Step::Colorize, 2}, {Step::Option, 3},   {Step::ToolWindow, 2},   {Step::Resize, 2},
        {Step::Undo, 10},    {Step::Redo, 5},     {Step::New, 3},          {Step::Open, 3},
        {Step::Drop, 3},     {Step::Paste, 4},    {Step::Save, 3},         {Step::SaveAs, 3},
        {Step::Copy, 2},     {Step::Close, 1},    {Step::About, 1},
    };
    int total = 0;
    for (const Weighted& w : table)
        total += w.weight;
    int roll = pick(0, total - 1);
    for (const Weighted& w : table) {
        if (roll < w.weight)
            return w.step;
        roll -= w.weight;
    }
    // Not reached, because the roll is always below the total.
    return Step::Drag;
}

QString TestRandomUse::runStep(Step step) {
    switch (step) {
        case Step::Drag:
            return drag();
        case Step::Hover:
            return hover();
        case Step::ReleaseAlone:
            return releaseAlone();
        case Step::ShapeButton:
            return shapeButton();
        case Step::Spinner:
            return spinner();
        case Step::TrackBar:
            return trackBar();
        case Step::SurfaceColor:
            return surfaceColor();
        case Step::Texture:
            return texture();
        case Step::Colorize:
            return colorize();
        case Step::Option:
            return option();
        case Step::ToolWindow:
            return toolWindow();
        case Step::Resize:
            return resize();
        case Step::Undo:
            return undo();
        case Step::Redo:
            return redo();
        case Step::New:
            return newDocument();
        case Step::Open:
            return open();
        case Step::Drop:
            return drop();
        case Step::Paste:
            return paste();
        case Step::Save:
            return save(false);
        case Step::SaveAs:
            return save(true);
        case Step::Copy:
            return copy();
        case Step::Close:
            return closeRequest();
        case Step::About:
            return about();
    }
    return QString();
}

// ---- Invariants -----------------------------------------------------------------------------

QString TestRandomUse::checkInvariants() {
    const Editor& ed = editor();
    // The document, the texture and the history as the model shared with the core's run has them.
    for (const std::string& problem :
         {documentProblem(ed.document()), textureProblem(ed.settings(), ed.textures()),
          model_.problem(ed)}) {
        if (!problem.empty())
            return QString::fromStdString(problem);
    }
    // The window's drags never end wholly outside the picture, so its used rectangle is either
    // the empty one or has content.
    const Rect& used = ed.document().UsedRect;
    if (!used.hasContent() && used != kEmptyUsedRect) {
        return QStringLiteral("used rectangle %1 is neither empty nor has content")
            .arg(describe(used));
    }

    // The window shows the derived states on every menu item and tool button.
    const CommandStates states = ed.commandStates();
    // Save, Save As and recipe export all follow the save state, while paste, open and the
    // new-document items listed must always be enabled.
    const struct {
        const char* name;
        bool enabled;
    } actions[] = {{"undoAction", states.undo},
                   {"redoAction", states.redo},
                   {"saveAction", states.save},
                   {"saveAsAction", states.save},
                   {"copyAction", states.copy},
                   {"pasteAction", true},
                   {"openAction", true},
                   {"newButtonAction", true},
                   {"newGrayAction", true},
                   {"newSurfaceColorAction", true},
                   {"exportRecipeAction", states.save}};
    for (const auto& a : actions) {
        // Each name in the table must exist as an action; a missing one would be dereferenced
        // here.
        QAction* act = action(a.name);
        if (act->isEnabled() != a.enabled) {
            return QStringLiteral("menu item %1 is %2")
                .arg(QLatin1String(a.name), act->isEnabled() ? "enabled" : "disabled");
        }
        if (QToolButton* button = toolButtonFor(act)) {
            if (button->isEnabled() != a.enabled) {
                return QStringLiteral("the tool button of %1 is %2")
                    .arg(QLatin1String(a.name), button->isEnabled() ? "enabled" : "disabled");
            }
        }
    }

    // Check marks must follow what they show: the border option in the editor and the visibility
    // of both tool windows.
    if (action("backgroundBorderAction")->isChecked() != ed.backgroundBorder())
        return QStringLiteral("the background border option and its menu check mark differ");
    if (action("shapeWindowAction")->isChecked() != windows_->shapeForm().isVisible())
        return QStringLiteral("the shape window's check mark does not follow the window");
    if (action("surfaceWindowAction")->isChecked() != windows_->surfaceForm().isVisible())
        return QStringLiteral("the surface window's check mark does not follow the window");
    // The box is enabled exactly while a texture is in use, and checked exactly while colorizing
    // is on.
    const auto* colorizeBox = windows_->surfaceForm().findChild<QCheckBox*>("colorizeTextureBox");
    const RenderSettings& s = ed.settings();
    if (colorizeBox->isEnabled() != s.UseTexture || colorizeBox->isChecked() != s.ColorizeTexture)
        return QStringLiteral("the colorize box does not show the texture state");

    // Since the runner never shows a dialog, any modal widget left over means one was opened
    // outside it.
    if (QApplication::activeModalWidget() != nullptr)
        return QStringLiteral("a modal window is left open");
    if (QGuiApplication::overrideCursor() != nullptr)
        return QStringLiteral("an override cursor is left set");
    if (held_ != Qt::NoButton)
        return QStringLiteral("the step left a mouse button held");
    if (canvas()->rubberBandShown())
        return QStringLiteral("a rubber band is shown while no drag is in progress");
    return checkCanvas();
}

// The display copy is the document, and the canvas shows it at (2, 2) with the fill beside it.
QString TestRandomUse::checkCanvas() {
    // The display copy must match the document pixel for pixel. Document rows hold three bytes per
    // pixel with blue first, so the bytes 10, 20, 30 must show as qRgb(30, 20, 10).
    const Image& image = doc().WorkBitmap;
    const QImage& display = canvas()->displayCopy();
    if (display.width() != image.width() || display.height() != image.height()) {
        return QStringLiteral("display copy %1 x %2 for a %3 x %4 document")
            .arg(display.width())
            .arg(display.height())
            .arg(image.width())
            .arg(image.height());
    }
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* from = image.row(y);
        const auto* shown = reinterpret_cast<const QRgb*>(display.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, from += 3) {
            if (shown[x] != qRgb(from[2], from[1], from[0])) {
                return QStringLiteral("display copy pixel (%1, %2) is %3, the document's %4")
                    .arg(x)
                    .arg(y)
                    .arg(describe(shown[x]))
                    .arg(describe(qRgb(from[2], from[1], from[0])));
            }
        }
    }
    // Full alpha is ORed in so the value can be compared with canvas pixels, whose alpha is forced
    // the same way below.
    const QRgb fill = rgbOf(doc().BackColor) | 0xff000000u;
    if (canvas()->fillColor() != fill)
        return QStringLiteral("fill colour %1 for background %2")
            .arg(describe(canvas()->fillColor()), describe(fill));

    // A grab renders the canvas as it would be drawn on screen, so this checks the painting and
    // not only the display copy.
    const QImage grabbed = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int cw = grabbed.width();
    const int ch = grabbed.height();
    // The spot ranges need kCanvasOffset up to cw - 3 to be non-empty; at width 5 that range is
    // exactly 2 to 2.
    if (cw < 5 || ch < 5)
        return QStringLiteral("the canvas is %1 x %2").arg(cw).arg(ch);
    // The first picture corner and the spot nearest the far edges are always sampled, and 14 more
    // spots are chosen at random each time.
    std::vector<QPoint> spots = {{kCanvasOffset, kCanvasOffset}, {cw - 3, ch - 3}};
    for (int i = 0; i < 14; ++i)
        spots.emplace_back(pick(kCanvasOffset, cw - 3), pick(kCanvasOffset, ch - 3));
    for (const QPoint& spot : spots) {
        // Spots begin at the offset, so x and y are never negative and only the far edges need
        // testing. For a 40 x 30 document, spot (45, 10) gives x = 43, which is off the picture,
        // so the fill colour is expected there.
        const int x = spot.x() - kCanvasOffset;
        const int y = spot.y() - kCanvasOffset;
        const QRgb expected =
            x < image.width() && y < image.height() ? rgbOf(image.pixel(x, y)) | 0xff000000u : fill;
        const QRgb got = grabbed.pixel(spot) | 0xff000000u;
        if (got != expected) {
            return QStringLiteral("canvas pixel %1 shows %2, expected %3")
                .arg(describe(spot), describe(got), describe(expected));
        }
    }
    return QString();
}

// The values must be listed in Snapshot's field order, because the braces fill the fields by
// position.
Snapshot TestRandomUse::snapshot() {
    const Document& d = doc();
    return {d.WorkBitmap,
            d.UsedRect,
            d.BackColor,
            d.Modified,
            editor().undoHistory().UndoCount(),
            editor().commandStates(),
            d.FileName,
            form().applicationTitle()};
}

// The modified flag and the file name are not compared here; steps that must keep those check them
// themselves. Each report starts with `why`.
QString TestRandomUse::unchanged(const Snapshot& before, const QString& why) {
    const Document& d = doc();
    if (!(d.WorkBitmap == before.image) || d.UsedRect != before.used)
        return why + QStringLiteral(": the document changed");
    if (d.BackColor != before.back || editor().undoHistory().UndoCount() != before.undoCount)
        return why + QStringLiteral(": the background or the undo history changed");
    if (!(editor().commandStates() == before.states))
        return why + QStringLiteral(": the command states changed");
    if (form().applicationTitle() != before.title)
        return why + QStringLiteral(": the caption changed to ") + form().applicationTitle();
    return QString();
}

QString TestRandomUse::promptProblem(bool asks, const QString& titleBefore) {
    if (dialogs_->prompts != (asks ? 1 : 0))
        return QStringLiteral("%1 save prompts").arg(dialogs_->prompts);
    const bool yes = asks && dialogs_->promptAnswer == QMessageBox::Yes;
    // A Yes starts a Save As. Its answer is either empty, which cancels quietly, or a path that
    // writable() rejects, such as the folder.bmp directory, which gives exactly one error report.
    const bool writeFailed =
        yes && !dialogs_->saveAnswer.isEmpty() && !writable(dialogs_->saveAnswer);
    return messagesAre(
        writeFailed ? std::vector<Expected>{Expected::WriteFailed} : std::vector<Expected>{},
        titleBefore);
}

QString TestRandomUse::messagesAre(const std::vector<Expected>& expected,
                                   const QString& titleBefore) {
    // The counts are compared first, and a mismatch lists every text seen. After that the boxes
    // are matched one by one, in order, and each must be critical.
    const auto& seen = dialogs_->messages;
    if (seen.size() != expected.size()) {
        QString texts;
        for (const auto& m : seen)
            texts += QStringLiteral(" \"") + m.text + QLatin1Char('"');
        return QStringLiteral("%1 message boxes, expected %2:%3")
            .arg(seen.size())
            .arg(expected.size())
            .arg(texts);
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const auto& m = seen[i];
        bool ok = m.icon == QMessageBox::Critical;
        switch (expected[i]) {
            case Expected::NotValid:
                ok =
                    ok && m.text == kNotValidText && m.title == QStringLiteral("Wrong File Format");
                break;
            case Expected::NoImage:
                ok = ok && m.text == kNoImageText && m.title == QStringLiteral("Paste");
                break;
            case Expected::WriteFailed:
            // Both kinds are the general error report: any non-empty text, titled with the caption
            // the window had before the step.
            case Expected::TextureFailed:
                // The general error report, captioned with the application title.
                ok = ok && !m.text.isEmpty() && m.title == titleBefore;
                break;
        }
        if (!ok)
            return QStringLiteral("unexpected message box \"%1\" titled \"%2\"")
                .arg(m.text, m.title);
    }
    return QString();
}

// ---- Mouse ----------------------------------------------------------------------------------

void TestRandomUse::sendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button) {
    // held_ changes before the event is built, so a press's button state includes its own button
    // and a release's excludes it. For example, a right press while left is held reports left and
    // right together.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held_ |= button;
    else if (type == QEvent::MouseButtonRelease)
        held_ &= ~Qt::MouseButtons(button);
    // A double click is never chosen on this path, so press, release and move are the only types
    // that reach it.
    if (viaQTest_) {
        switch (type) {
            case QEvent::MouseButtonPress:
                QTest::mousePress(canvas(), button, {}, pos);
                break;
            case QEvent::MouseButtonRelease:
                QTest::mouseRelease(canvas(), button, {}, pos);
                break;
            default:
                QTest::mouseMove(canvas(), pos);
                break;
        }
        return;
    }
    // A move carries no button of its own but all held buttons in its state, as Qt reports moves.
    QMouseEvent event(type, QPointF(pos), canvas()->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held_, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &event);
}

// Inside the canvas, on or near its frame, or beyond an edge, as a held button reports it.
QPoint TestRandomUse::anyPoint() {
    // Each axis gets one of seven cases: far beyond the start edge, far beyond the end edge, the
    // first four pixels, the last four, or, in three cases of seven, anywhere inside. For a width
    // of 300, case 1 gives 300 to 450.
    const auto coordinate = [this](int side) {
        switch (pick(0, 6)) {
            case 0:
                return pick(-150, -1);
            case 1:
                return pick(side, side + 150);
            case 2:
                return pick(0, 3);
            case 3:
                return pick(side - 4, side - 1);
            default:
                return pick(0, side - 1);
        }
    };
    // The axes are chosen independently, so a point can be off one edge while inside along the
    // other.
    QPoint p(coordinate(canvas()->width()), coordinate(canvas()->height()));
    // QTest takes the point (0, 0) for "the widget's centre".
    if (viaQTest_ && p.isNull())
        p.setY(1);
    return p;
}

// Always on the canvas; every drag's first press uses it, so each drag starts with an active
// press.
QPoint TestRandomUse::insidePoint() {
    QPoint p(pick(0, canvas()->width() - 1), pick(0, canvas()->height() - 1));
    if (viaQTest_ && p.isNull())
        p.setX(1);
    return p;
}

QString TestRandomUse::drag() {
    viaQTest_ = chance(50);
    log_ = viaQTest_ ? QStringLiteral("drag (QTest):") : QStringLiteral("drag (events):");
    // Left appears twice, so it is pressed first in about a third of the drags.
    const std::vector<Qt::MouseButton> buttons = {Qt::LeftButton,  Qt::LeftButton,
                                                  Qt::RightButton, Qt::MiddleButton,
                                                  Qt::BackButton,  Qt::ForwardButton};
    // Only a release while the drag is active renders. The first release clears the drag start, so
    // at most one render happens per drag; from and to keep its two points.
    int renders = 0;
    QPoint from;
    QPoint to;
    std::vector<Qt::MouseButton> pressed;

    const auto press = [&](QPoint p, Qt::MouseButton b) {
        // The second press of a double click arrives as a double-click event; it starts a drag
        // like any press.
        const bool doubleClick = !viaQTest_ && chance(10);
        log_ += QStringLiteral(" %1 %2 %3")
                    .arg(doubleClick ? "double-click" : "press", buttonName(b), describe(p));
        sendMouse(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, p, b);
        pressed.push_back(b);
        dragStart_ = p;
        // A press outside the canvas ends the drag, and its band goes.
        if (p.x() < 0)
            bandShown_ = false;
    };
    const auto moves = [&]() -> QString {
        // Between zero and four moves. With an active drag the read-out shows the band's size,
        // with both ends counted: a start at (10, 10) and a move to (13, 5) give "4 x 6".
        const int count = pick(0, 4);
        for (int i = 0; i < count; ++i) {
            const QPoint p = anyPoint();
            log_ += QStringLiteral(" move %1").arg(describe(p));
            sendMouse(QEvent::MouseMove, p, Qt::NoButton);
            QString expected;
            if (dragStart_.x() >= 0) {
                bandShown_ = true;
                expected = QStringLiteral("%1 x %2")
                               .arg(std::abs(p.x() - dragStart_.x()) + 1)
                               .arg(std::abs(p.y() - dragStart_.y()) + 1);
            } else {
                expected = pointerReadOut(p);
            }
            if (form().sizeReadout()->text() != expected) {
                return QStringLiteral("the read-out shows \"%1\", expected \"%2\"")
                    .arg(form().sizeReadout()->text(), expected);
            }
            if (canvas()->rubberBandShown() != bandShown_)
                return QStringLiteral("the rubber band is %1")
                    .arg(bandShown_ ? "missing" : "shown");
        }
        return QString();
    };

    // The first press always lands inside the canvas and picks any of the six button entries.
    press(insidePoint(), oneOf(buttons));
    QString problem = moves();
    if (!problem.isEmpty())
        return problem;
    // In 8 of 100 drags, a keyboard command runs while the button is held, and more moves follow
    // it.
    if (chance(8)) {
        // A command from the keyboard while the button is held; the drag goes on after it.
        problem = commandDuringDrag();
        if (!problem.isEmpty())
            return problem;
        problem = moves();
        if (!problem.isEmpty())
            return problem;
    }
    if (chance(15)) {
        // A second button while the first is held: its press reaches the canvas wherever the
        // pointer is, and restarts the drag there.
        Qt::MouseButton second = oneOf(buttons);
        // Draws again until the button is not already held. Only one button is held at this point
        // and the list holds five different buttons, so the loop ends.
        while (std::find(pressed.begin(), pressed.end(), second) != pressed.end())
            second = oneOf(buttons);
        ++tally_[QStringLiteral("chords")];
        press(anyPoint(), second);
        problem = moves();
        if (!problem.isEmpty())
            return problem;
    }
    // The render's starting point: the document as the last press and any command left it.
    const Snapshot atRelease = snapshot();
    // The buttons are released in random order; whichever comes first ends the drag and is the
    // only one that can render.
    std::shuffle(pressed.begin(), pressed.end(), rng_);
    for (Qt::MouseButton b : pressed) {
        const QPoint p = anyPoint();
        log_ += QStringLiteral(" release %1 %2").arg(buttonName(b), describe(p));
        if (dragStart_.x() >= 0) {
            ++renders;
            ++tally_[QStringLiteral("renders")];
            from = dragStart_;
            to = p;
            // The model records the state from before the render, which undo must bring back
            // later.
            model_.rendered({atRelease.image, atRelease.used});
        }
        sendMouse(QEvent::MouseButtonRelease, p, b);
        dragStart_ = QPoint(kNoDrag, 0);
        bandShown_ = false;
    }

    if (!dialogs_->messages.empty() || dialogs_->prompts > 0)
        return QStringLiteral("a drag showed a message");
    // Without a render, nothing at all may change, the caption included.
    if (renders == 0)
        return unchanged(atRelease, QStringLiteral("a drag without a render"));
    // The history keeps at most kCapacity records, so a render with a full history leaves the
    // count at kCapacity.
    const int expectedUndo = std::min(atRelease.undoCount + renders, UndoHistory::kCapacity);
    if (editor().undoHistory().UndoCount() != expectedUndo)
        return QStringLiteral("%1 undo records after a render, expected %2")
            .arg(editor().undoHistory().UndoCount())
            .arg(expectedUndo);
    // After a render, undo, save and copy must all be enabled, and the document must be marked
    // modified.
    if (!(editor().commandStates() == CommandStates{true, true, true}) || !doc().Modified)
        return QStringLiteral("a render left a command disabled or the document unmodified");
    // The render took the press and release points less the canvas offset: the core's reference
    // rasteriser gives the same picture from the same document and settings.
    const int x1 = from.x() - kCanvasOffset;
    const int y1 = from.y() - kCanvasOffset;
    const int x2 = to.x() - kCanvasOffset;
    const int y2 = to.y() - kCanvasOffset;
    // The reference starts from the snapshot taken before the releases. Its scratch history takes
    // the undo record that the reference render makes, so the editor's history is not involved.
    Document reference;
    reference.WorkBitmap = atRelease.image;
    reference.UsedRect = atRelease.used;
    reference.BackColor = atRelease.back;
    UndoHistory scratch;
    // The reference uses the editor's current settings and coloured texture, which the render is
    // expected to have used.
    if (!RenderShapeReference(reference, scratch, editor().settings(),
                              &editor().textures().TexColored(), x1, y1, x2, y2)
             .ok())
        return QStringLiteral("the reference render failed");
    if (doc().UsedRect != reference.UsedRect) {
        return QStringLiteral("used rectangle %1 after the render, expected %2")
            .arg(describe(doc().UsedRect), describe(reference.UsedRect));
    }
    const QString difference = differenceBetween(reference.WorkBitmap, doc().WorkBitmap);
    if (!difference.isEmpty())
        return QStringLiteral("the render from %1 to %2 differs from the reference: %3")
            .arg(describe(QPoint(x1, y1)), describe(QPoint(x2, y2)), difference);
    // The render took the controls as they stood.
    ShapeParameters controls;
    // Rebuilds the parameters from both tool windows and the anti-alias check mark, then applies
    // them to a copy of the settings. Only the fields compared below are checked.
    windows_->shapeForm().shapeParametersInto(controls);
    windows_->surfaceForm().shapeParametersInto(controls);
    controls.set(ShapeParameter::AntiAlias, action("antiAliasAction")->isChecked() ? 1 : 0);
    RenderSettings expected = editor().settings();
    captureRenderSettings(expected, controls);
    const RenderSettings& s = editor().settings();
    if (s.Depth != expected.Depth || s.CornerRadius != expected.CornerRadius ||
        s.ContrastFactor != expected.ContrastFactor || s.Gloss != expected.Gloss ||
        s.ShadeNorm != expected.ShadeNorm || s.Opacity != expected.Opacity ||
        s.AntiAlias != expected.AntiAlias) {
        return QStringLiteral("the render did not take the controls' positions");
    }
    return QString();
}

QString TestRandomUse::commandDuringDrag() {
    // The inner command overwrites log_, so the drag's log is kept and the command's log is nested
    // into it in braces.
    const QString dragLog = log_;
    // Forces invoke to use the shortcut. It still falls back to the menu action when the command
    // has no shortcut or the window cannot be made active.
    keyboardOnly_ = true;
    QString problem;
    switch (pick(0, 3)) {
        case 0:
            problem = undo();
            break;
        case 1:
            problem = newDocument();
            break;
        case 2:
            problem = copy();
            break;
        default:
            problem = paste();
            break;
    }
    keyboardOnly_ = false;
    log_ = dragLog + QStringLiteral(" {") + log_ + QStringLiteral("}");
    ++tally_[QStringLiteral("commands during a drag")];
    // The command's own boxes are checked; the drag's release shows none.
    dialogs_->clear();
    if (!problem.isEmpty())
        return problem;
    // The band must survive the command unchanged, whether or not the drag had shown it yet.
    if (canvas()->rubberBandShown() != bandShown_)
        return QStringLiteral("the command changed the band of the drag");
    return QString();
}

// Canvas point (12, 7) becomes picture point (10, 5) after the offset of 2, and shows as "(10, 5)"
// if that point lies on the picture.
QString TestRandomUse::pointerReadOut(QPoint p) {
    const int x = p.x() - kCanvasOffset;
    const int y = p.y() - kCanvasOffset;
    if (x < 0 || y < 0 || x >= doc().WorkBitmap.width() || y >= doc().WorkBitmap.height())
        return QString();
    return QStringLiteral("(%1, %2)").arg(x).arg(y);
}

QString TestRandomUse::hover() {
    // Hovers always use own events, which carry no button and so leave held_ empty.
    viaQTest_ = false;
    const QPoint p = anyPoint();
    log_ = QStringLiteral("hover %1").arg(describe(p));
    sendMouse(QEvent::MouseMove, p, Qt::NoButton);
    const QString expected = pointerReadOut(p);
    if (form().sizeReadout()->text() != expected) {
        return QStringLiteral("the read-out shows \"%1\", expected \"%2\"")
            .arg(form().sizeReadout()->text(), expected);
    }
    return QString();
}

// Sent directly rather than through sendMouse, so held_ is not touched. The event names the left
// button but reports no button held, as no press came before it.
QString TestRandomUse::releaseAlone() {
    const Snapshot before = snapshot();
    viaQTest_ = false;
    const QPoint p = anyPoint();
    log_ = QStringLiteral("release without a press at %1").arg(describe(p));
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(p), canvas()->mapToGlobal(QPointF(p)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &event);
    return unchanged(before, log_);
}

// ---- Tool windows ---------------------------------------------------------------------------

QString TestRandomUse::shapeButton() {
    TShapeForm& shape = windows_->shapeForm();
    // With the shape window hidden, this step toggles a tool window instead, and that step's own
    // log and checks apply.
    if (!shape.isVisible())
        return toolWindow();
    // Each button sets one group only; the options left unset are skipped by the check below.
    struct Choice {
        const char* name;
        std::optional<bool> inner, outer;
        std::optional<float> relief;
        std::optional<bool> arced;
    };
    static const std::vector<Choice> choices = {
        {"areaFrameButton", false, false, {}, {}}, {"areaInnerButton", true, false, {}, {}},
        {"areaOuterButton", false, true, {}, {}},  {"areaBothButton", true, true, {}, {}},
        {"reliefRaisedButton", {}, {}, 1.0f, {}},  {"reliefSunkenButton", {}, {}, -1.0f, {}},
        {"profileBevelButton", {}, {}, {}, false}, {"profileArchedButton", {}, {}, {}, true},
    };
    const Choice& c = oneOf(choices);
    log_ = QStringLiteral("shape button %1").arg(QLatin1String(c.name));
    QTest::mouseClick(shape.findChild<QToolButton*>(QLatin1String(c.name)), Qt::LeftButton);
    ShapeParameters s;
    shape.shapeParametersInto(s);
    // For the relief, only the sign matters: a positive value expects Raised and a negative one
    // expects any other relief.
    if ((c.inner && s.innerArea() != *c.inner) || (c.outer && s.outerArea() != *c.outer) ||
        (c.relief && (s.relief() == Relief::Raised) != (*c.relief > 0.0f)) ||
        (c.arced && (s.profile() == Profile::Arched) != *c.arced)) {
        return log_ + QStringLiteral(" did not set its choice");
    }
    return QString();
}

QString TestRandomUse::spinner() {
    TShapeForm& shape = windows_->shapeForm();
    if (!shape.isVisible())
        return toolWindow();
    const bool depth = chance(50);
    auto* spin = shape.findChild<QSpinBox*>(depth ? "depthSpinner" : "radiusSpinner");
    // The spin box's line edit takes the typed text, so the text goes through the spin box's own
    // parsing.
    auto* edit = spin->findChild<QLineEdit*>();
    // Mostly small values: a deep or round shape grows the document fast.
    const int limit = depth ? 40 : 60;
    switch (pick(0, 3)) {
        case 0:
            log_ = QStringLiteral("%1 up").arg(spin->objectName());
            // Up is pressed only below the limit, while down is always allowed; a spin box stops
            // at its minimum.
            if (spin->value() < limit)
                QTest::keyClick(spin, Qt::Key_Up);
            break;
        case 1:
            log_ = QStringLiteral("%1 down").arg(spin->objectName());
            QTest::keyClick(spin, chance(30) ? Qt::Key_PageDown : Qt::Key_Down);
            break;
        default: {
            // Mostly a value from 0 to the limit, sometimes up to twice the limit, and in one case
            // in ten a text that is not a plain number, or none at all.
            QString typed = QString::number(chance(95) ? pick(0, limit) : pick(limit, 2 * limit));
            if (chance(10))
                typed = oneOf(std::vector<QString>{"abc", "-4", "", "1e3"});
            log_ = QStringLiteral("%1 typed \"%2\"").arg(spin->objectName(), typed);
            // Selecting everything first makes the typed text replace the old value instead of
            // adding to it.
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        }
    }
    // The next render shows whether the position reached it.
    return QString();
}

QString TestRandomUse::trackBar() {
    TSurfaceForm& surface = windows_->surfaceForm();
    if (!surface.isVisible())
        return toolWindow();
    auto* bar = surface.findChild<QSlider*>(
        oneOf(std::vector<QString>{"contrastTrackBar", "opacityTrackBar", "glossTrackBar"}));
    // Half the time a slider action, half the time a left or middle click at a random point on the
    // bar.
    if (chance(50)) {
        const auto kind = oneOf(std::vector<QAbstractSlider::SliderAction>{
            QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
            QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub,
            QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum});
        log_ = QStringLiteral("%1 action %2").arg(bar->objectName()).arg(int(kind));
        bar->triggerAction(kind);
    } else {
        const QPoint p(pick(0, bar->width() - 1), pick(0, bar->height() - 1));
        const Qt::MouseButton b = chance(70) ? Qt::LeftButton : Qt::MiddleButton;
        log_ = QStringLiteral("%1 clicked %2 at %3")
                   .arg(bar->objectName(), buttonName(b), describe(p));
        // QTest reads the point (0, 0) as the widget's centre, so (0, 1) is used instead.
        QTest::mouseClick(bar, b, {}, p.isNull() ? QPoint(0, 1) : p);
    }
    return QString();
}

QString TestRandomUse::surfaceColor() {
    TSurfaceForm& surface = windows_->surfaceForm();
    if (!surface.isVisible())
        return toolWindow();
    nextColor_.reset();
    // In 80 of 100 tries a random colour is chosen; otherwise the chooser is cancelled and the old
    // colour must stay.
    if (chance(80))
        nextColor_ = QColor(pick(0, 255), pick(0, 255), pick(0, 255));
    log_ = QStringLiteral("surface colour %1")
               .arg(nextColor_ ? nextColor_->name() : QStringLiteral("cancelled"));
    const ColorWord previous = editor().settings().SurfaceColor;
    QTest::mouseClick(surface.findChild<QToolButton*>("chooseColorButton"), Qt::LeftButton);
    const ColorWord expected = nextColor_ ? toColorWord(*nextColor_) : previous;
    if (editor().settings().SurfaceColor != expected)
        return QStringLiteral("the surface colour is not the chosen one");
    return messagesAre({}, form().applicationTitle());
}

QString TestRandomUse::texture() {
    TSurfaceForm& surface = windows_->surfaceForm();
    if (!surface.isVisible())
        return toolWindow();
    // texture.bmp appears twice so that successful loads are more frequent. The empty name stands
    // for a cancelled chooser.
    const QString name = oneOf(std::vector<QString>{"texture.bmp", "texture.bmp", "texture.jpg",
                                                    "damaged.bmp", "photo.bmp", "folder.bmp", ""});
    nextTexture_.reset();
    if (!name.isEmpty())
        nextTexture_ = file(name);
    log_ = QStringLiteral("texture %1").arg(name.isEmpty() ? QStringLiteral("cancelled") : name);
    const bool usedBefore = editor().settings().UseTexture;
    // Taken before the click, because an error report is titled with the caption as it stood when
    // the step began.
    const QString title = form().applicationTitle();
    QTest::mouseClick(surface.findChild<QToolButton*>("chooseTextureButton"), Qt::LeftButton);
    if (name.isEmpty())
        return messagesAre({}, title);
    // Only the two texture files can load, and texture.jpg exists only if the JPEG writer saved it
    // in init.
    const bool loads = name.startsWith(QLatin1String("texture.")) && QFile::exists(file(name));
    if (loads) {
        if (!editor().settings().UseTexture)
            return QStringLiteral("a good texture is not in use");
        ++tally_[QStringLiteral("textures")];
        return messagesAre({}, title);
    }
    // A failed load must leave the texture on or off as it was, and show exactly one error report.
    if (editor().settings().UseTexture != usedBefore)
        return QStringLiteral("a texture that cannot be read changed the texture state");
    return messagesAre({Expected::TextureFailed}, title);
}

QString TestRandomUse::colorize() {
    TSurfaceForm& surface = windows_->surfaceForm();
    auto* box = surface.findChild<QCheckBox*>("colorizeTextureBox");
    // Without a visible window or a texture in use, the texture step runs instead; it may load a
    // texture and so enable the box.
    if (!surface.isVisible() || !box->isEnabled())
        return texture();
    log_ = QStringLiteral("colorize box clicked");
    QTest::mouseClick(box, Qt::LeftButton);
    return QString();
}

QString TestRandomUse::option() {
    QAction* act = action(chance(50) ? "antiAliasAction" : "backgroundBorderAction");
    const bool was = act->isChecked();
    log_ = QStringLiteral("option %1").arg(act->objectName());
    // Both options are checkable actions, so each trigger must flip the check mark.
    act->trigger();
    if (act->isChecked() == was)
        return log_ + QStringLiteral(" did not change its check mark");
    return QString();
}

QString TestRandomUse::toolWindow() {
    const bool shapeWindow = chance(50);
    QWidget* window = shapeWindow ? static_cast<QWidget*>(&windows_->shapeForm())
                                  : static_cast<QWidget*>(&windows_->surfaceForm());
    const bool was = window->isVisible();
    // A visible window is closed by its close box half the time. A hidden one is always shown from
    // the menu, since it has no close box to click.
    if (was && chance(50)) {
        log_ = QStringLiteral("%1 closed by its close box").arg(window->objectName());
        window->close();
    } else {
        log_ = QStringLiteral("%1 toggled from the menu").arg(window->objectName());
        action(shapeWindow ? "shapeWindowAction" : "surfaceWindowAction")->trigger();
    }
    if (window->isVisible() == was)
        return log_ + QStringLiteral(" did not change its visibility");
    return QString();
}

QString TestRandomUse::resize() {
    const QSize size(pick(100, 900), pick(100, 800));
    log_ = QStringLiteral("resize to %1 x %2").arg(size.width()).arg(size.height());
    // The window may keep a size of its own, so the check below uses the actual width, not the
    // requested one.
    form().resize(size);
    QCoreApplication::processEvents();
    // The read-out's right edge stays 8 pixels from the window's right edge.
    const int gap = form().width() - 1 - form().sizeReadout()->geometry().right();
    if (gap != 8)
        return QStringLiteral("the read-out ends %1 pixels from the window's edge").arg(gap);
    return QString();
}

// ---- Commands -------------------------------------------------------------------------------

void TestRandomUse::invoke(QAction* act) {
    // 0 means the menu, 1 the tool button, 2 the shortcut. A way that the action cannot use falls
    // through to triggering it from the menu.
    const int way = keyboardOnly_ ? 2 : pick(0, 2);
    if (way == 1) {
        if (QToolButton* button = toolButtonFor(act)) {
            log_ += QStringLiteral(" (tool button)");
            ++tally_[QStringLiteral("tool buttons")];
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    if (way == 2 && !act->shortcut().isEmpty()) {
        // Activation may be refused, and a shortcut only reaches an active window, so the menu is
        // used whenever the window is still not active.
        form().activateWindow();
        if (QApplication::activeWindow() == &form()) {
            log_ += QStringLiteral(" (shortcut)");
            ++tally_[QStringLiteral("shortcuts")];
            QTest::keySequence(&form(), act->shortcut());
            return;
        }
    }
    log_ += QStringLiteral(" (menu)");
    act->trigger();
}

bool TestRandomUse::writable(const QString& path) const {
    const QFileInfo info(path);
    // Predicts whether a save to `path` succeeds: the path is not a directory and its folder
    // exists. "missing/x.bmp" fails the second test, "folder.bmp" the first.
    return !info.isDir() && info.absoluteDir().exists();
}

bool TestRandomUse::answerPrompt() {
    // Escape answers like Cancel, and both stop the command. The save target is prepared for the
    // Save As that a Yes starts.
    dialogs_->promptAnswer = oneOf(std::vector<QMessageBox::StandardButton>{
        QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Escape});
    const QString target =
        oneOf(std::vector<QString>{"saved.bmp", "保存 的.bmp", "folder.bmp", "missing/x.bmp", ""});
    dialogs_->saveAnswer = target.isEmpty() ? QString() : file(target);
    log_ +=
        QStringLiteral(" [prompt %1, save as \"%2\"]").arg(int(dialogs_->promptAnswer)).arg(target);
    // The window asks only when the document is modified and its used rectangle is not empty,
    // which shows as Right being 0 or more.
    const bool asks = doc().Modified && doc().UsedRect.Right >= 0;
    if (!asks)
        return true;
    switch (dialogs_->promptAnswer) {
        case QMessageBox::No:
            return true;
        case QMessageBox::Yes:
            // After a Yes, the command goes on only if the Save As chose a name and the file could
            // be written; a cancelled or failed save stops it.
            return !target.isEmpty() && writable(dialogs_->saveAnswer);
        default:
            return false;
    }
}

QString TestRandomUse::checkSaved(const QString& path) {
    if (doc().Modified)
        return QStringLiteral("still modified after saving to ") + path;
    if (doc().FileName != path.toStdString())
        return QStringLiteral("the document's file is not ") + path;
    // The caption is the saved file's name followed by " - Quorix".
    if (form().applicationTitle() != QFileInfo(path).fileName() + QStringLiteral(" - Quorix"))
        return QStringLiteral("caption \"%1\" after saving to %2").arg(form().applicationTitle(), path);
    Image written;
    // The file is read back and compared with the editor's export, so the check covers both the
    // write and the bitmap format.
    if (!readBmpFile(path.toStdString(), written).ok())
        return QStringLiteral("the saved file cannot be read back");
    const QString difference = differenceBetween(editor().exportBitmap(), written);
    if (!difference.isEmpty())
        return QStringLiteral("the saved file differs from the export: ") + difference;
    return QString();
}

QString TestRandomUse::checkImported(const Snapshot& before, const Image& picture,
                                     const std::string& name, bool keepsBackground) {
    const Document& d = doc();
    const Rect& used = d.UsedRect;
    // The used rectangle must be exactly the picture's size; its top-left corner is where the
    // picture is copied out for comparison.
    if (used.width() != picture.width() || used.height() != picture.height())
        return QStringLiteral("imported into used rectangle %1").arg(describe(used));
    Image placed(picture.width(), picture.height(), 0);
    placed.copyFrom(d.WorkBitmap, used.Left, used.Top, 0, 0, picture.width(), picture.height());
    const QString difference = differenceBetween(picture, placed);
    if (!difference.isEmpty())
        return QStringLiteral("the imported picture differs: ") + difference;
    const int w = picture.width();
    const int h = picture.height();
    // When all four corners share a colour, that colour becomes the background, unless
    // keepsBackground holds. plain.bmp gives its green; a picture with differing corners keeps the
    // earlier background.
    const ColorWord corner = picture.pixel(0, 0);
    const bool cornersAgree = picture.pixel(w - 1, 0) == corner &&
                              picture.pixel(0, h - 1) == corner &&
                              picture.pixel(w - 1, h - 1) == corner;
    if (d.BackColor != (cornersAgree && !keepsBackground ? corner : before.back))
        return QStringLiteral("the background does not follow the picture's corners");
    // An import starts a clean document: unmodified, with no undo records, undo disabled, save and
    // copy enabled.
    if (d.Modified || editor().undoHistory().UndoCount() != 0 ||
        !(editor().commandStates() == CommandStates{false, true, true}))
        return QStringLiteral("an import left the document modified or the commands wrong");
    if (form().applicationTitle() != QString::fromStdString(name) + QStringLiteral(" - Quorix"))
        return QStringLiteral("caption \"%1\" after an import").arg(form().applicationTitle());
    // The imported picture replaces the history, so the model starts again from no records.
    model_.replaced();
    ++tally_[QStringLiteral("imports")];
    return QString();
}

QString TestRandomUse::undo() {
    const Snapshot before = snapshot();
    log_ = QStringLiteral("undo");
    invoke(action("undoAction"));
    // With nothing to undo, the command must change nothing at all.
    if (before.undoCount == 0)
        return unchanged(before, QStringLiteral("undo with nothing to take back"));
    if (editor().undoHistory().UndoCount() != before.undoCount - 1)
        return QStringLiteral("undo took back %1 steps")
            .arg(before.undoCount - editor().undoHistory().UndoCount());
    if (!model_.canUndo())
        return QStringLiteral("undo took back a step that no render made");
    // The expected picture is read before undone() runs, so it is still at hand for the difference
    // report if the model's check fails.
    const Image expected = model_.nextUndo().image;
    const std::string problem = model_.undone({before.image, before.used}, doc());
    if (!problem.empty()) {
        return QString::fromStdString(problem) + QStringLiteral(": ") +
               differenceBetween(expected, doc().WorkBitmap);
    }
    if (!dialogs_->messages.empty() || dialogs_->prompts > 0)
        return QStringLiteral("undo showed a message");
    ++tally_[QStringLiteral("undos")];
    return QString();
}

QString TestRandomUse::redo() {
    const Snapshot before = snapshot();
    log_ = QStringLiteral("redo");
    invoke(action("redoAction"));
    // The model, not the snapshot, decides whether a redo is due; with nothing to redo, the
    // command must change nothing.
    if (!model_.canRedo())
        return unchanged(before, QStringLiteral("redo with nothing to do again"));
    if (editor().undoHistory().UndoCount() != before.undoCount + 1)
        return QStringLiteral("redo did %1 steps again")
            .arg(editor().undoHistory().UndoCount() - before.undoCount);
    const Image expected = model_.nextRedo().image;
    const std::string problem = model_.redone({before.image, before.used}, doc());
    if (!problem.empty()) {
        return QString::fromStdString(problem) + QStringLiteral(": ") +
               differenceBetween(expected, doc().WorkBitmap);
    }
    // Doing a render again marks the document as changed, just as the render first did.
    if (!doc().Modified)
        return QStringLiteral("redo left the document unmodified");
    if (!dialogs_->messages.empty() || dialogs_->prompts > 0)
        return QStringLiteral("redo showed a message");
    ++tally_[QStringLiteral("redos")];
    return QString();
}

QString TestRandomUse::newDocument() {
    const Snapshot before = snapshot();
    const struct {
        const char* name;
        NewBackground which;
    } items[] = {{"newButtonAction", NewBackground::Gray},
                 {"newGrayAction", NewBackground::Gray},
                 {"newBlackAction", NewBackground::Black},
                 {"newWhiteAction", NewBackground::White},
                 {"newSurfaceColorAction", NewBackground::Surface}};
    // The toolbar item and the gray menu item both expect a gray background.
    const auto& item = items[pick(0, 4)];
    log_ = QStringLiteral("new %1").arg(QLatin1String(item.name));
    // The expected background is read before the command, since it may depend on settings that the
    // command itself does not change.
    const ColorWord color = editor().newBackgroundColor(item.which);
    const bool asks = doc().Modified && doc().UsedRect.Right >= 0;
    const bool goesOn = answerPrompt();
    invoke(action(item.name));
    QString problem = promptProblem(asks, before.title);
    if (!problem.isEmpty())
        return problem;
    // A Yes whose save succeeded may have cleared the modified flag and changed the caption, so
    // only the picture and the history are compared here.
    if (!goesOn) {
        const Document& d = doc();
        if (!(d.WorkBitmap == before.image) ||
            editor().undoHistory().UndoCount() != before.undoCount)
            return QStringLiteral("a cancelled new document changed the picture");
        return QString();
    }
    const Document& d = doc();
    // A new document is 256 pixels wide, with an empty used rectangle, no history, all three
    // commands disabled and the caption "New.bmp - Quorix".
    if (d.BackColor != color || d.UsedRect != kEmptyUsedRect || d.Modified ||
        editor().undoHistory().UndoCount() != 0 ||
        !(editor().commandStates() == CommandStates{false, false, false}) ||
        form().applicationTitle() != QStringLiteral("New.bmp - Quorix") || d.WorkBitmap.width() != 256)
        return QStringLiteral("the new document is not empty on its background");
    model_.replaced();
    ++tally_[QStringLiteral("new documents")];
    return QString();
}

QString TestRandomUse::open() {
    const Snapshot before = snapshot();
    const QString name =
        oneOf(std::vector<QString>{"good.bmp", "plain.bmp", "wide.bmp", "saved.bmp", "damaged.bmp",
                                   "huge.bmp", "photo.bmp", "folder.bmp", "missing.bmp", ""});
    // saved.bmp exists only once a save has written it; until then, opening it is a missing file.
    dialogs_->openAnswer = name.isEmpty() ? QString() : file(name);
    log_ = QStringLiteral("open \"%1\"").arg(name);
    const bool asks = doc().Modified && doc().UsedRect.Right >= 0;
    const bool goesOn = answerPrompt();
    invoke(action("openAction"));
    // Read after the command: a Yes to the prompt may have just written the file.
    Image picture;
    const bool readable =
        !name.isEmpty() && readBmpFile(dialogs_->openAnswer.toStdString(), picture).ok();
    if (dialogs_->prompts != (asks ? 1 : 0))
        return QStringLiteral("%1 save prompts").arg(dialogs_->prompts);
    const bool yes = asks && dialogs_->promptAnswer == QMessageBox::Yes;
    const bool writeFailed =
        yes && !dialogs_->saveAnswer.isEmpty() && !writable(dialogs_->saveAnswer);
    // When the prompt stops the command, the open dialog must not appear; a failed Yes save still
    // shows its one error report.
    if (!goesOn) {
        if (dialogs_->openDialogs != 0)
            return QStringLiteral("the open dialog came after a cancelled prompt");
        return messagesAre(
            writeFailed ? std::vector<Expected>{Expected::WriteFailed} : std::vector<Expected>{},
            before.title);
    }
    if (dialogs_->openDialogs != 1)
        return QStringLiteral("%1 open dialogs").arg(dialogs_->openDialogs);
    if (name.isEmpty())
        return messagesAre({}, before.title);
    // Once a file is chosen, the editor's data folder is that file's folder, written as an
    // absolute path with a trailing slash, even when the file cannot be read.
    if (editor().dataFolder() != QDir(folder_->path()).absolutePath().toStdString() + "/")
        return QStringLiteral("the document folder is \"%1\"")
            .arg(QString::fromStdString(editor().dataFolder()));
    if (!readable) {
        ++tally_[QStringLiteral("invalid files")];
        return messagesAre({Expected::NotValid}, before.title);
    }
    const QString problem = messagesAre({}, before.title);
    if (!problem.isEmpty())
        return problem;
    return checkImported(before, picture, name.toStdString());
}

QString TestRandomUse::drop() {
    const Snapshot before = snapshot();
    const std::vector<QString> names = {"good.bmp", "plain.bmp", "wide.bmp",   "damaged.bmp",
                                        "huge.bmp", "photo.bmp", "folder.bmp", "missing.bmp"};
    QList<QUrl> urls;
    // In 10 of 100 drops a web address comes first, and the whole drop must then be refused.
    const bool web = chance(10);
    if (web)
        urls << QUrl(QStringLiteral("http://example.invalid/a.bmp"));
    const int count = pick(1, 3);
    for (int i = 0; i < count; ++i)
        urls << QUrl::fromLocalFile(file(oneOf(names)));
    QStringList shown;
    for (const QUrl& url : urls)
        shown << url.fileName();
    log_ = QStringLiteral("drop %1").arg(shown.join(QLatin1Char(' ')));
    const bool asks = doc().Modified && doc().UsedRect.Right >= 0;
    const bool goesOn = answerPrompt();
    const bool accepted = dropUrls(urls);
    // The file is opened once the drop has ended.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    Image picture;
    // Only the first URL is opened. In a refused drop it is the web address, which has no local
    // path; that case returns before the read result is used.
    const QString first = urls.first().toLocalFile();
    const bool readable = !web && readBmpFile(first.toStdString(), picture).ok();
    if (accepted == web)
        return QStringLiteral("the drop was %1").arg(accepted ? "accepted" : "refused");
    if (web) {
        if (dialogs_->prompts != 0)
            return QStringLiteral("a refused drop asked to save");
        return unchanged(before, QStringLiteral("a refused drop"));
    }
    if (dialogs_->prompts != (asks ? 1 : 0))
        return QStringLiteral("%1 save prompts").arg(dialogs_->prompts);
    const bool yes = asks && dialogs_->promptAnswer == QMessageBox::Yes;
    const bool writeFailed =
        yes && !dialogs_->saveAnswer.isEmpty() && !writable(dialogs_->saveAnswer);
    if (!goesOn)
        return messagesAre(
            writeFailed ? std::vector<Expected>{Expected::WriteFailed} : std::vector<Expected>{},
            before.title);
    if (!readable) {
        ++tally_[QStringLiteral("invalid files")];
        return messagesAre({Expected::NotValid}, before.title);
    }
    const QString problem = messagesAre({}, before.title);
    if (!problem.isEmpty())
        return problem;
    return checkImported(before, picture, QFileInfo(first).fileName().toStdString());
}

QString TestRandomUse::paste() {
    const Snapshot before = snapshot();
    QClipboard* clipboard = QGuiApplication::clipboard();
    QImage image;
    // Kinds 0 to 2 leave `image` null and put no picture on the clipboard; kinds 3 to 16 pick one
    // of the 14 cases below as kind - 3.
    const int kind = pick(0, 16);
    // Most pixels take one opaque random colour. Each pixel where x + y is a multiple of 5 gets a
    // varying colour with alpha (x * 9) % 256; at (0, 0) that alpha is 0, so the pattern has
    // translucent pixels before any conversion.
    const auto pattern = [this](int w, int h, QImage::Format format) {
        QImage source(w, h, QImage::Format_ARGB32);
        const QRgb a = qRgba(pick(0, 255), pick(0, 255), pick(0, 255), 255);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                source.setPixel(x, y,
                                (x + y) % 5 == 0 ? qRgba(x % 256, y % 256, 77, (x * 9) % 256) : a);
        }
        return source.convertToFormat(format);
    };
    switch (kind) {
        case 0:
            log_ = QStringLiteral("paste with an empty clipboard");
            clipboard->clear();
            break;
        case 1:
            log_ = QStringLiteral("paste with text on the clipboard");
            clipboard->setText(QStringLiteral("no picture"));
            break;
        case 2:
            log_ = QStringLiteral("paste of a null image");
            clipboard->setImage(QImage());
            break;
        default: {
            const struct {
                QSize size;
                QImage::Format format;
                const char* what;
            } cases[] = {
                {{1, 1}, QImage::Format_RGB32, "1 x 1"},
                {{1, 700}, QImage::Format_RGB32, "1 x 700"},
                {{800, 1}, QImage::Format_RGB888, "800 x 1"},
                {{3, 260}, QImage::Format_BGR888, "3 x 260"},
                {{40, 30}, QImage::Format_ARGB32, "alpha"},
                {{41, 29}, QImage::Format_ARGB32_Premultiplied, "premultiplied alpha"},
                {{33, 20}, QImage::Format_Indexed8, "indexed"},
                {{35, 21}, QImage::Format_Mono, "one bit"},
                {{30, 30}, QImage::Format_RGB16, "RGB16"},
                {{31, 17}, QImage::Format_RGB555, "RGB555"},
                {{29, 19}, QImage::Format_ARGB4444_Premultiplied, "ARGB4444"},
                {{27, 40}, QImage::Format_Grayscale16, "grey 16"},
                {{45, 22}, QImage::Format_RGBA64, "RGBA64"},
                {{20, 20}, QImage::Format_RGBA16FPx4, "half float"},
            };
            const auto& c = cases[kind - 3];
            image = pattern(c.size.width(), c.size.height(), c.format);
            // In 30 of 100 pastes the image is filled with one opaque colour, so its corners agree
            // and the background must follow it.
            if (chance(30))
                image.fill(QColor(pick(0, 255), pick(0, 255), pick(0, 255)));
            log_ = QStringLiteral("paste %1").arg(QLatin1String(c.what));
            clipboard->setImage(image);
            break;
        }
    }
    const bool hasImage = !image.isNull();
    // The prompt is expected only for a real image; a paste with nothing to paste must fail before
    // asking.
    const bool asks = hasImage && doc().Modified && doc().UsedRect.Right >= 0;
    const bool goesOn = answerPrompt();
    invoke(action("pasteAction"));
    if (!hasImage) {
        if (dialogs_->prompts != 0)
            return QStringLiteral("a paste without an image asked to save");
        const QString problem = messagesAre({Expected::NoImage}, before.title);
        if (!problem.isEmpty())
            return problem;
        return unchanged(before, log_);
    }
    QString problem = promptProblem(asks, before.title);
    // When the prompt stopped the command, `problem` is empty and the step passes with the
    // prompt's checks alone.
    if (!problem.isEmpty() || !goesOn)
        return problem;
    if (!doc().FileName.empty())
        return QStringLiteral("a pasted picture has a file name");
    // A picture with translucent pixels is laid over the background, which stays.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    bool translucent = false;
    // Only formats with an alpha channel are scanned. An RGB32 image is never translucent, even
    // though its pattern had alpha before conversion.
    for (int y = 0; y < argb.height() && image.hasAlphaChannel(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            translucent = translucent || qAlpha(argb.pixel(x, y)) != 255;
    if (!translucent)
        return checkImported(before, fromQImage(image), "New.bmp");
    const Rect& used = doc().UsedRect;
    if (used.width() != argb.width() || used.height() != argb.height())
        return QStringLiteral("imported into used rectangle %1").arg(describe(used));
    Image over(argb.width(), argb.height(), 0);
    // Blends the colour over the background with rounding. For c = 200, b = 100 and a = 128:
    // (25600 + 12700) / 255 = 150.2, plus 0.5, truncated to 150.
    const auto mix = [](int c, int b, int a) {
        return static_cast<int>((c * a + b * (255.0 - a)) / 255.0 + 0.5);
    };
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            const int a = qAlpha(p);
            over.setPixel(x, y,
                          makeColor(mix(qRed(p), redOf(before.back), a),
                                    mix(qGreen(p), greenOf(before.back), a),
                                    mix(qBlue(p), blueOf(before.back), a)));
            // Each pasted pixel's coverage in the document must equal its alpha.
            if (doc().Coverage.at(used.Left + x, used.Top + y) != a)
                return QStringLiteral("a pasted pixel's coverage is not its alpha");
        }
    }
    return checkImported(before, over, "New.bmp", true);
}

QString TestRandomUse::save(bool saveAs) {
    const Snapshot before = snapshot();
    const QString target =
        oneOf(std::vector<QString>{"saved.bmp", "保存 的.bmp", "folder.bmp", "missing/x.bmp", ""});
    dialogs_->saveAnswer = target.isEmpty() ? QString() : file(target);
    log_ = QStringLiteral("%1 \"%2\"").arg(saveAs ? "save as" : "save", target);
    QAction* act = action(saveAs ? "saveAsAction" : "saveAction");
    const bool enabled = act->isEnabled();
    invoke(act);
    if (!enabled)
        return unchanged(before, QStringLiteral("a disabled save"));
    // Save As always asks for a name; a plain Save asks only while the document has no file name.
    const bool dialog = saveAs || before.fileName.empty();
    if (dialogs_->saveDialogs != (dialog ? 1 : 0))
        return QStringLiteral("%1 save dialogs").arg(dialogs_->saveDialogs);
    const QString path = dialog ? dialogs_->saveAnswer : QString::fromStdString(before.fileName);
    // An empty path means the dialog was cancelled: no box appears and the modified flag stays as
    // it was.
    if (path.isEmpty()) {
        if (doc().Modified != before.modified)
            return QStringLiteral("a cancelled save changed the modified flag");
        return messagesAre({}, before.title);
    }
    // writable() predicts the outcome: a writable path expects no box, any other path exactly one
    // error report.
    const bool saved = writable(path);
    QString problem =
        messagesAre(saved ? std::vector<Expected>{} : std::vector<Expected>{Expected::WriteFailed},
                    before.title);
    if (!problem.isEmpty())
        return problem;
    if (!saved) {
        ++tally_[QStringLiteral("failed saves")];
        // A failed save must leave the modified flag and the caption as they were.
        if (doc().Modified != before.modified || form().applicationTitle() != before.title)
            return QStringLiteral("a failed save changed the modified flag or the caption");
        return QString();
    }
    ++tally_[QStringLiteral("saves")];
    return checkSaved(path);
}

QString TestRandomUse::copy() {
    const Snapshot before = snapshot();
    log_ = QStringLiteral("copy");
    // Marker text makes a disabled copy detectable, because it must leave this text on the
    // clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before the copy"));
    invoke(action("copyAction"));
    if (!before.states.copy) {
        if (QGuiApplication::clipboard()->text() != QStringLiteral("before the copy"))
            return QStringLiteral("a disabled copy changed the clipboard");
        return unchanged(before, QStringLiteral("a disabled copy"));
    }
    const QImage copied = QGuiApplication::clipboard()->image();
    if (copied.isNull())
        return QStringLiteral("nothing was copied");
    // The clipboard image must match the editor's export pixel for pixel.
    const QString difference = differenceBetween(editor().exportBitmap(), fromQImage(copied));
    if (!difference.isEmpty())
        return QStringLiteral("the copy differs from the export: ") + difference;
    if (doc().Modified != before.modified)
        return QStringLiteral("copying changed the modified flag");
    return messagesAre({}, before.title);
}

QString TestRandomUse::closeRequest() {
    const Snapshot before = snapshot();
    log_ = QStringLiteral("close the window");
    const bool goesOn = answerPrompt();
    // close() returns whether the window closed, and that must equal answerPrompt's prediction.
    const bool closed = form().close();
    if (closed != goesOn)
        return QStringLiteral("the window %1").arg(closed ? "closed" : "stayed open");
    if (closed) {
        ++tally_[QStringLiteral("closes")];
        // A closed window is shown and activated again, so the following steps still have a window
        // to work with.
        form().show();
        if (!QTest::qWaitForWindowExposed(&form()))
            return QStringLiteral("the window did not come back");
        form().activateWindow();
    }
    // The snapshot's values are used here, since a Yes save may already have cleared the modified
    // flag.
    const bool yes =
        before.modified && before.used.Right >= 0 && dialogs_->promptAnswer == QMessageBox::Yes;
    const bool writeFailed =
        yes && !dialogs_->saveAnswer.isEmpty() && !writable(dialogs_->saveAnswer);
    return messagesAre(
        writeFailed ? std::vector<Expected>{Expected::WriteFailed} : std::vector<Expected>{},
        before.title);
}

QString TestRandomUse::about() {
    const Snapshot before = snapshot();
    log_ = QStringLiteral("about");
    // Triggered directly, because the about box is expected to run once whichever way the command
    // is invoked, and to change nothing.
    action("aboutAction")->trigger();
    if (dialogs_->aboutRuns != 1)
        return QStringLiteral("the about box ran %1 times").arg(dialogs_->aboutRuns);
    return unchanged(before, log_);
}

QUORIX_QTEST_MAIN(TestRandomUse)
#include "tst_random_use.moc"
