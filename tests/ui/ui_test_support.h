#pragma once

// Helpers shared by the window tests: scripted answers for the modal dialogs, a settings store
// in memory, the user of a second, reference editor, and pixel comparisons that name the first
// difference.

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "app/editor.h"
#include "codecs/bmp.h"
#include "support/fake_user_interface.h"
#include "support/pattern_image.h"
#include "ui/app_windows.h"
#include "ui/application.h"
#include "ui/canvas.h"
#include "ui/dialog_runner.h"
#include "ui/effects_form.h"
#include "ui/main_window.h"
#include "ui/settings_store.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"

// A test's main: the application object of the program itself (looks, error report), then the
// test object's slots.
#define QUORIX_QTEST_MAIN(TestClass)                    \
    int main(int argc, char** argv) {                   \
        quorix::QuorixApplication app(argc, argv);      \
        QApplication::setQuitOnLastWindowClosed(false); \
        TestClass test;                                 \
        return QTest::qExec(&test, argc, argv);         \
    }

namespace quorix::testing {

// What a message box looked like when it was run.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    // The text beneath the main one (the cause of a refused picture), and its label's format.
    QString informativeText;
    Qt::TextFormat informativeFormat = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// What a file dialog was set up as when it was run.
struct SeenFileDialog {
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QStringList nameFilters;
    QString defaultSuffix;
    QString directory;
    QStringList selectedFiles;
    QFileDialog::Options options;
    bool modal = false;
};

// Answers each dialog from a queue, in order, and records what it was shown. With its queue
// empty, a message box gets its escape answer (Cancel, or OK for one-button boxes) and a file
// dialog is cancelled; tests check the records to catch dialogs they did not expect.
class ScriptedDialogs : public DialogRunner {
  public:
    std::deque<QMessageBox::StandardButton> boxAnswers;
    std::deque<QString> fileAnswers;  // an empty string cancels
    std::vector<SeenBox> boxes;
    std::vector<SeenFileDialog> fileDialogs;
    int aboutRuns = 0;
    // Thrown from the next file dialog instead of answering, when set.
    std::optional<std::string> throwFromFileDialog;

    QMessageBox::StandardButton runMessageBox(QMessageBox& box) override {
        SeenBox seen;
        seen.icon = box.icon();
        seen.title = box.windowTitle();
        seen.text = box.text();
        seen.textFormat = box.textFormat();
        seen.informativeText = box.informativeText();
        if (const auto* label =
                box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            seen.informativeFormat = label->textFormat();
        seen.buttons = box.standardButtons();
        seen.defaultButton =
            box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
        boxes.push_back(seen);
        if (!boxAnswers.empty()) {
            const QMessageBox::StandardButton answer = boxAnswers.front();
            boxAnswers.pop_front();
            return answer;
        }
        return seen.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
    }

    QString runFileDialog(QFileDialog& dialog) override {
        SeenFileDialog seen;
        seen.acceptMode = dialog.acceptMode();
        seen.fileMode = dialog.fileMode();
        seen.nameFilters = dialog.nameFilters();
        seen.defaultSuffix = dialog.defaultSuffix();
        seen.directory = dialog.directory().absolutePath();
        seen.selectedFiles = dialog.selectedFiles();
        seen.options = dialog.options();
        seen.modal = dialog.isModal();
        fileDialogs.push_back(seen);
        if (throwFromFileDialog) {
            const std::string text = *throwFromFileDialog;
            throwFromFileDialog.reset();
            throw std::runtime_error(text);
        }
        if (fileAnswers.empty())
            return QString();
        const QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }

    void runAboutBox(AboutBox&) override { ++aboutRuns; }
    // The window's own dialogs: each script in turn sets the dialog's controls and says whether
    // it is accepted; with none left the dialog is cancelled.
    std::deque<std::function<bool(QDialog&)>> dialogScripts;
    int dialogRuns = 0;
    bool runDialog(QDialog& dialog) override {
        ++dialogRuns;
        if (dialogScripts.empty())
            return false;
        const std::function<bool(QDialog&)> script = std::move(dialogScripts.front());
        dialogScripts.pop_front();
        return script(dialog);
    }
};

// Settings held in memory: strings and byte values by name.
class MemoryStore : public SettingsStore {
  public:
    bool exists = false;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::vector<std::uint8_t>> binaries;
    std::optional<std::string> failFlushWith;
    int flushes = 0;

    bool keyExists() override { return exists; }
    std::optional<std::string> readString(const std::string& name) override {
        const auto found = strings.find(name);
        if (found == strings.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string& name) override {
        const auto found = binaries.find(name);
        if (found == binaries.end())
            return std::nullopt;
        return found->second;
    }
    void writeString(const std::string& name, const std::string& value) override {
        exists = true;
        strings[name] = value;
    }
    void writeBinary(const std::string& name, std::span<const std::uint8_t> value) override {
        exists = true;
        binaries[name].assign(value.begin(), value.end());
    }
    Status flush() override {
        ++flushes;
        if (failFlushWith)
            return Status::failure(*failFlushWith);
        return Status::success();
    }
};

// The user of a reference editor: answers No to the save prompt, so that every command goes on.
inline FakeUserInterface referenceUser() {
    FakeUserInterface user;
    user.unansweredSave = SaveAnswer::No;
    return user;
}

// The program's windows over a settings store in memory and scripted dialogs, with the main
// window shown: where most window tests start. A test object derives from it and calls
// QVERIFY(startWindows()) in its init() and stopWindows() in its cleanup().
class WindowFixture {
  public:
    // Creates the store, the dialogs and the windows; false when the main window was not shown.
    bool startWindows() {
        store = std::make_unique<MemoryStore>();
        dialogs = std::make_unique<ScriptedDialogs>();
        return rebuildWindows();
    }
    // New windows over the same store and dialogs, as the next run of the program would have.
    bool rebuildWindows() {
        windows.reset();
        windows = std::make_unique<AppWindows>(*store, *dialogs);
        form().show();
        return QTest::qWaitForWindowExposed(&form());
    }
    // Lets go of any button a failed test left held, then destroys everything in the reverse
    // order and empties the clipboard.
    void stopWindows() {
        if (windows) {
            for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
                if (QGuiApplication::mouseButtons() & b)
                    QTest::mouseRelease(canvas(), b);
            }
        }
        windows.reset();
        dialogs.reset();
        store.reset();
        QGuiApplication::clipboard()->clear();
    }

    MainWindow& form() { return windows->mainWindow(); }
    Canvas* canvas() { return form().canvas(); }
    QAction* action(const char* name) {
        return form().findChild<QAction*>(QString::fromLatin1(name));
    }
    // A left-button drag on the canvas from (20, 20) to (80, 60): a shape in the picture.
    void drawShape() {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(80, 60));
    }

    std::unique_ptr<MemoryStore> store;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<AppWindows> windows;
};

inline QString describe(QRgb c) {
    return QStringLiteral("#%1").arg(c & 0xffffffu, 6, 16, QLatin1Char('0'));
}

inline QRgb rgbOf(ColorWord c) {
    return qRgb(redOf(c), greenOf(c), blueOf(c));
}

// Empty when both images are equal byte for byte; otherwise where and how they first differ.
inline QString firstDifference(const Image& expected, const Image& actual) {
    if (expected.width() != actual.width() || expected.height() != actual.height()) {
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                return QStringLiteral("first difference at (%1, %2): expected %3, got %4")
                    .arg(x)
                    .arg(y)
                    .arg(describe(rgbOf(expected.pixel(x, y))))
                    .arg(describe(rgbOf(actual.pixel(x, y))));
            }
        }
    }
    return QString();
}

// Writes `image` as a BMP file; fails the test on error.
inline bool writeBmp(const QString& path, const Image& image) {
    return writeBmpFile(path.toStdString(), image).ok();
}

// The controls' positions as a render would capture them, read from the windows themselves.
inline ShapeParameters positionsOf(AppWindows& windows) {
    ShapeParameters p;
    windows.shapeForm().shapeParametersInto(p);
    windows.surfaceForm().shapeParametersInto(p);
    windows.effectsForm().shapeParametersInto(p);
    const QAction* antiAlias =
        windows.mainWindow().findChild<QAction*>(QStringLiteral("antiAliasAction"));
    p.set(ShapeParameter::AntiAlias, antiAlias->isChecked() ? 1 : 0);
    return p;
}

// Drags `urls` onto `target` and drops them there; true when the drop was taken.
inline bool dropUrlsOn(QWidget& target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(QPoint(50, 80), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(50, 80), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &dropped);
    return dropped.isAccepted();
}

}  // namespace quorix::testing
