// The drag on the canvas as a tool of its own, driven through press, move, release and cancel
// with no main window around it: the band and the read-out follow the pointer, the release
// renders once through the window's command runner with the bytes the editor gives for the same
// rectangle, and cancel leaves a live preview for the band.

#include <QAction>
#include <QLabel>
#include <QTest>
#include <memory>

#include "ui/canvas.h"
#include "ui/canvas_drag.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

class TestCanvasDrag : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void bandAndReadOutFollowTheDrag();
    void releaseRendersOnceThroughTheCommandRunner_data();
    void releaseRendersOnceThroughTheCommandRunner();
    void releaseWithoutAPressRunsNothing();
    void cancelLeavesThePreviewForTheBand_data();
    void cancelLeavesThePreviewForTheBand();
    void documentChangeShadesThePreviewAgain();

  private:
    // The canvas point of document pixel (x, y) at actual size; the drag itself takes document
    // pixels.
    static QPoint at(int x, int y) { return QPoint(x + kCanvasOffset, y + kCanvasOffset); }

    FakeUserInterface ui;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<QWidget> host;
    Canvas* canvas = nullptr;
    QLabel* readOut = nullptr;
    QAction* antiAlias = nullptr;
    QAction* livePreview = nullptr;
    CanvasDrag* drag = nullptr;
    int commandsRun = 0;
};

void TestCanvasDrag::init() {
    ui = FakeUserInterface();
    editor = std::make_unique<Editor>(ui);
    host = std::make_unique<QWidget>();
    host->resize(320, 260);
    canvas = new Canvas(host.get());
    canvas->setGeometry(0, 30, 320, 230);
    readOut = new QLabel(host.get());
    antiAlias = new QAction(host.get());
    antiAlias->setCheckable(true);
    antiAlias->setChecked(true);
    livePreview = new QAction(host.get());
    livePreview->setCheckable(true);
    commandsRun = 0;
    drag = new CanvasDrag(
        *editor, *canvas, *readOut, *antiAlias, *livePreview,
        [this](const std::function<void()>& command) {
            ++commandsRun;
            command();
        },
        host.get());
    connect(canvas, &Canvas::pressed, drag, &CanvasDrag::press);
    connect(canvas, &Canvas::moved, drag, &CanvasDrag::move);
    connect(canvas, &Canvas::released, drag, &CanvasDrag::release);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
}

void TestCanvasDrag::cleanup() {
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        QTest::mouseRelease(canvas, Qt::LeftButton);
    host.reset();
    editor.reset();
}

void TestCanvasDrag::bandAndReadOutFollowTheDrag() {
    QVERIFY(!drag->dragging());
    drag->press(QPoint(10, 12));
    QVERIFY(drag->dragging());
    QVERIFY(!canvas->rubberBandShown());
    drag->move(QPoint(40, 5));
    QVERIFY(canvas->rubberBandShown());
    // Both corners are inside the rectangle: 31 columns, 8 rows.
    QCOMPARE(readOut->text(), QStringLiteral("31 x 8"));
    drag->move(QPoint(10, 12));
    QCOMPARE(readOut->text(), QStringLiteral("1 x 1"));
    QCOMPARE(commandsRun, 0);
    QCOMPARE(editor->undoHistory().UndoCount(), 0);
}

void TestCanvasDrag::releaseRendersOnceThroughTheCommandRunner_data() {
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("smoothed, down and right") << true << QPoint(10, 10) << QPoint(70, 50);
    QTest::newRow("jagged, up and left") << false << QPoint(90, 60) << QPoint(20, 15);
    QTest::newRow("beyond the left edge") << true << QPoint(30, 20) << QPoint(-15, 40);
}

void TestCanvasDrag::releaseRendersOnceThroughTheCommandRunner() {
    QFETCH(bool, smooth);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    antiAlias->setChecked(smooth);
    drag->press(from);
    drag->move(to);
    drag->release(to);
    QCOMPARE(commandsRun, 1);
    QVERIFY(!drag->dragging());
    QVERIFY(!canvas->rubberBandShown());
    QVERIFY(ui.failures.empty());

    FakeUserInterface referenceUi = referenceUser();
    Editor reference(referenceUi);
    ShapeParameters controls;
    controls.set(ShapeParameter::AntiAlias, smooth ? 1 : 0);
    QVERIFY(reference.renderDrag(controls, from.x(), from.y(), to.x(), to.y()).ok());
    const QString difference =
        firstDifference(reference.document().WorkBitmap, editor->document().WorkBitmap);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(editor->document().UsedRect, reference.document().UsedRect);
    QCOMPARE(editor->undoHistory().UndoCount(), 1);
}

void TestCanvasDrag::releaseWithoutAPressRunsNothing() {
    drag->release(QPoint(50, 50));
    // A press beyond the left edge (a second button during a drag) is no drag either.
    drag->press(QPoint(-3, 20), false);
    drag->release(QPoint(50, 50));
    QCOMPARE(commandsRun, 0);
    QCOMPARE(editor->undoHistory().UndoCount(), 0);
}

void TestCanvasDrag::cancelLeavesThePreviewForTheBand_data() {
    QTest::addColumn<bool>("preview");
    QTest::newRow("live preview") << true;
    QTest::newRow("rubber band") << false;
}

void TestCanvasDrag::cancelLeavesThePreviewForTheBand() {
    QFETCH(bool, preview);
    livePreview->setChecked(preview);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(10, 10));
    QTest::mouseMove(canvas, at(60, 40));
    QTRY_COMPARE(canvas->previewShown(), preview);
    QCOMPARE(canvas->rubberBandShown(), !preview);
    QCOMPARE(drag->cancel(), preview);
    // Either way the drag goes on as a band, and the document is as it was.
    QVERIFY(!canvas->previewShown());
    QVERIFY(canvas->rubberBandShown());
    QVERIFY(!drag->previewing());
    QVERIFY(drag->dragging());
    QCOMPARE(editor->undoHistory().UndoCount(), 0);
    QCOMPARE(drag->cancel(), false);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(60, 40));
    QCOMPARE(commandsRun, 1);
}

void TestCanvasDrag::documentChangeShadesThePreviewAgain() {
    livePreview->setChecked(true);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(10, 10));
    QTest::mouseMove(canvas, at(60, 40));
    QTRY_VERIFY(canvas->previewShown());
    const Image before = editor->preview().pixels();
    // A command changes what the release would draw and drops the stale preview; without a new
    // move it comes back only because the window says the document changed.
    editor->setSurfaceColor(makeColor(200, 40, 40));
    QVERIFY(!editor->preview().shown());
    QTest::qWait(20);
    QVERIFY(!editor->preview().shown());
    drag->documentChanged();
    QTRY_VERIFY(editor->preview().shown());
    QVERIFY(!firstDifference(before, editor->preview().pixels()).isEmpty());
    QVERIFY(canvas->previewShown());
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(60, 40));
    QCOMPARE(editor->undoHistory().UndoCount(), 1);
}

QUORIX_QTEST_MAIN(TestCanvasDrag)
#include "tst_canvas_drag.moc"
