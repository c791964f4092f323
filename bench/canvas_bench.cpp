// Speed of the canvas on a 4032 x 4032 document (the size rule's side for a 4000 x 4000 shape):
// a 300 x 120 button rendered through the mouse release on the canvas, which converts only the
// changed rectangle into the display copy and repaints; the same view refresh alone; and a
// refresh of the whole document for comparison. Each case reports the pixels converted into the
// display copy and its time as a multiple of a memcpy of those converted bytes.
//
// Then the large cases of the window, each next to a memcpy of the 4000 x 4000 document's bytes:
// the release of a 4000 x 4000 shape while the undo history fills (every record fresh memory),
// the undo of such a shape, and one frame of the live preview of a 1000 x 1000 button (the
// rectangle changed by one pixel, shaded, converted and repainted), next to a memcpy of the
// button's bytes.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSpinBox>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "ui/app_windows.h"
#include "ui/application.h"
#include "ui/canvas.h"
#include "ui/dialog_runner.h"
#include "ui/main_window.h"
#include "ui/settings_store.h"
#include "ui/shape_form.h"

namespace quorix {
namespace {

// Relates the time to a memcpy of the display copy's converted bytes (4 per pixel).
template <class Body>
void measure(benchmark::State& state, std::int64_t convertedPixels, Body body) {
    bench::measure(state, convertedPixels, static_cast<std::size_t>(convertedPixels) * 4, body);
    state.counters["converted_px"] = static_cast<double>(convertedPixels);
}

// Settings that are never read from or written to disk.
class NoStore : public SettingsStore {
  public:
    bool keyExists() override { return false; }
    std::optional<std::string> readString(const std::string&) override { return std::nullopt; }
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string&) override {
        return std::nullopt;
    }
    void writeString(const std::string&, const std::string&) override {}
    void writeBinary(const std::string&, std::span<const std::uint8_t>) override {}
    Status flush() override { return Status::success(); }
};

// No dialog comes up in these cases; should one, it is refused at once.
class NoDialogs : public DialogRunner {
  public:
    QMessageBox::StandardButton runMessageBox(QMessageBox&) override { std::abort(); }
    QString runFileDialog(QFileDialog&) override { std::abort(); }
    void runAboutBox(AboutBox&) override {}
    bool runDialog(QDialog&) override { std::abort(); }
};

constexpr int kSide = 4000;

// The application's windows, shown, with a flat 4000 x 4000 shape in the document and the shape
// window set to a rounded button: depth 6, corner radius 12.
struct Scene {
    NoStore store;
    NoDialogs dialogs;
    AppWindows windows{store, dialogs};

    Scene() {
        MainWindow& form = windows.mainWindow();
        form.show();
        for (int i = 0; i < 100 && !(form.windowHandle() && form.windowHandle()->isExposed());
             ++i) {
            QCoreApplication::processEvents();
        }
        setShape(0, 0);
        drag(0, 0, kSide - 1, kSide - 1);
        setShape(6, 12);
        if (form.editor().document().WorkBitmap.width() < kSide)
            std::abort();
    }

    void setShape(int depth, int radius) {
        TShapeForm& shape = windows.shapeForm();
        shape.findChild<QSpinBox*>(QStringLiteral("depthSpinner"))->setValue(depth);
        shape.findChild<QSpinBox*>(QStringLiteral("radiusSpinner"))->setValue(radius);
    }

    // A press and a release on the canvas between two document points, as the mouse gives them.
    void drag(int x1, int y1, int x2, int y2) {
        press(x1, y1);
        release(x2, y2);
    }
    void press(int x, int y) { send(QEvent::MouseButtonPress, x, y, Qt::LeftButton); }
    void move(int x, int y) { send(QEvent::MouseMove, x, y, Qt::LeftButton); }
    void release(int x, int y) { send(QEvent::MouseButtonRelease, x, y, Qt::NoButton); }
    void send(QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        Canvas* canvas = windows.mainWindow().canvas();
        const QPointF at(x + kCanvasOffset, y + kCanvasOffset);
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    }

    // The document rectangle the last render changed, clipped to the image.
    Rect lastChange() {
        const Editor& editor = windows.mainWindow().editor();
        const UndoHistory& history = editor.undoHistory();
        Rect area = history.record(history.UndoCount()).Area;
        const Image& image = editor.document().WorkBitmap;
        area.Left = std::max(area.Left, 0);
        area.Top = std::max(area.Top, 0);
        area.Right = std::min(area.Right, image.width());
        area.Bottom = std::min(area.Bottom, image.height());
        return area;
    }
};

std::int64_t pixelsOf(const Rect& r) {
    return std::int64_t{r.width()} * r.height();
}

// The whole mouse release: render the button, convert its rectangle, repaint the canvas.
void ReleaseRendersAndRepaints(benchmark::State& state) {
    Scene scene;
    // A document pixel outside the button changed behind the canvas's back: a release that
    // converted more than its rectangle would carry it into the display copy.
    MainWindow& form = scene.windows.mainWindow();
    // Only the editor's commands change the document; this check pokes it behind their back
    // on purpose.
    Image& work = const_cast<Image&>(form.editor().document().WorkBitmap);
    const ColorWord original = work.pixel(3000, 3000);
    work.setPixel(3000, 3000, original ^ 0xffffffu);
    scene.drag(1000, 1000, 1299, 1119);
    const QRgb shown = form.canvas()->displayCopy().pixel(3000, 3000);
    work.setPixel(3000, 3000, original);
    if (shown != (qRgb(redOf(original), greenOf(original), blueOf(original)))) {
        state.SkipWithError("the release converted pixels outside the changed rectangle");
        return;
    }
    const std::int64_t converted = pixelsOf(scene.lastChange());
    measure(state, converted, [&] { scene.drag(1000, 1000, 1299, 1119); });
    state.counters["doc_side"] = work.width();
}

// The view's part of it alone: the changed rectangle into the display copy, and the repaint.
void RefreshChangedRectangle(benchmark::State& state) {
    Scene scene;
    scene.drag(1000, 1000, 1299, 1119);
    const Rect changed = scene.lastChange();
    MainWindow& form = scene.windows.mainWindow();
    measure(state, pixelsOf(changed), [&] { form.refreshView(changed); });
}

// What every render would cost if the whole document were converted: the lower bound of a
// canvas that does not keep its display copy.
void RefreshWholeDocument(benchmark::State& state) {
    Scene scene;
    MainWindow& form = scene.windows.mainWindow();
    const Image& image = form.editor().document().WorkBitmap;
    const Rect whole{0, 0, image.width(), image.height()};
    measure(state, pixelsOf(whole), [&] { form.refreshView(whole); });
}

constexpr std::size_t kDocumentBytes = std::size_t{kSide} * kSide * 3;

// The release of a raised, arched 4000 x 4000 shape (depth 6, radius 12) while the undo history
// fills: every round's undo record is memory the process has not used before. A full history is
// emptied by a new picture, grown again to 4000 x 4000 outside the timed rounds.
void ReleaseLargeShapeWhileHistoryFills(benchmark::State& state) {
    Scene scene;
    MainWindow& form = scene.windows.mainWindow();
    const auto restart = [&] {
        form.editor().newDocument(makeColor(128, 128, 128));
        scene.setShape(0, 0);
        scene.drag(0, 0, kSide - 1, kSide - 1);
        scene.setShape(6, 12);
    };
    restart();
    bench::measure(state, std::int64_t{kSide} * kSide, kDocumentBytes, [&] {
        if (form.editor().undoHistory().UndoCount() == UndoHistory::kCapacity)
            restart();
        const auto start = bench::Clock::now();
        scene.drag(0, 0, kSide - 1, kSide - 1);
        return std::chrono::duration<double>(bench::Clock::now() - start).count();
    });
}

// The undo of a 4000 x 4000 shape: the swap of its pixels and the refresh of its rectangle.
void UndoLargeShape(benchmark::State& state) {
    Scene scene;
    MainWindow& form = scene.windows.mainWindow();
    bench::measure(state, std::int64_t{kSide} * kSide, kDocumentBytes, [&] {
        scene.drag(0, 0, kSide - 1, kSide - 1);
        const auto start = bench::Clock::now();
        form.undo();
        return std::chrono::duration<double>(bench::Clock::now() - start).count();
    });
}

// One frame of the live preview of a 1000 x 1000 raised, arched, rounded button on the 4000 x
// 4000 document: a move of the drag's corner by one pixel, then the turn of the event loop that
// shades the preview, converts the part the canvas shows and repaints it.
void PreviewFrame1000(benchmark::State& state) {
    Scene scene;
    MainWindow& form = scene.windows.mainWindow();
    form.findChild<QAction*>(QStringLiteral("livePreviewAction"))->setChecked(true);
    form.resize(1100, 1200);
    QCoreApplication::processEvents();
    const QSize canvas = form.canvas()->size();
    if (canvas.width() < 1000 + 2 * kCanvasOffset + 24 ||
        canvas.height() < 1000 + 2 * kCanvasOffset + 24) {
        state.SkipWithError("the canvas is too small to show the whole preview");
        return;
    }
    constexpr int kLeft = 10;
    constexpr int kTop = 10;
    scene.press(kLeft, kTop);
    int corner = 0;
    bench::measure(state, 1000 * 1000, std::size_t{1000} * 1000 * 3, [&] {
        corner ^= 1;
        const auto start = bench::Clock::now();
        scene.move(kLeft + 999 + corner, kTop + 999);
        QCoreApplication::processEvents();
        return std::chrono::duration<double>(bench::Clock::now() - start).count();
    });
    const auto area = form.canvas()->previewArea();
    scene.release(kLeft + 999, kTop + 999);
    if (!area || area->width() < 1000 || area->height() < 1000)
        state.SkipWithError("the preview was not shown in full");
}

BENCHMARK(ReleaseRendersAndRepaints)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshChangedRectangle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshWholeDocument)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ReleaseLargeShapeWhileHistoryFills)
    ->UseManualTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UndoLargeShape)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewFrame1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorix

int main(int argc, char** argv) {
    // The windows need no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    quorix::useDevicePixels();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
