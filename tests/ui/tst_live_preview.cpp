// The live preview of a drag: off by default and persisted; while on, the left button's drag
// shows the shape as the release will render it, over the document, which stays unchanged until
// the release; the release renders exactly what it renders without the preview; Escape goes back
// to the rubber band; the item speaks both languages.

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <map>
#include <memory>

#include "ui/app_windows.h"
#include "ui/canvas.h"
#include "ui/language.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

namespace {

// Everything a render leaves behind: the document and the newest undo record.
struct RenderResult {
    Image work;
    CoveragePlane coverage;
    Rect used;
    int undoCount = 0;
    Rect undoArea;
    Image undoPixels;
    CoveragePlane undoCoverage;
};

// The record's saved pixels and coverage (BGR and coverage bytes, row by row) of the part of its
// area that lay inside a picture of `width` x `height` when it was saved: the rest of the record
// is never written back, and its memory holds whatever it held.
std::vector<std::uint8_t> savedInside(const RenderResult& r, int width, int height) {
    std::vector<std::uint8_t> bytes;
    for (int y = std::max(r.undoArea.Top, 0); y < std::min(r.undoArea.Bottom, height); ++y) {
        for (int x = std::max(r.undoArea.Left, 0); x < std::min(r.undoArea.Right, width); ++x) {
            const int sx = x - r.undoArea.Left;
            const int sy = y - r.undoArea.Top;
            const std::uint8_t* p = r.undoPixels.row(sy) + 3 * sx;
            bytes.insert(bytes.end(), p, p + 3);
            bytes.push_back(r.undoCoverage.at(sx, sy));
        }
    }
    return bytes;
}

RenderResult resultOf(const Editor& editor) {
    RenderResult r;
    r.work = editor.document().WorkBitmap;
    r.coverage = editor.document().Coverage;
    r.used = editor.document().UsedRect;
    r.undoCount = editor.undoHistory().UndoCount();
    if (r.undoCount > 0) {
        const TUndoRecord& record = editor.undoHistory().record(r.undoCount);
        r.undoArea = record.Area;
        r.undoPixels = record.SavedPixels;
        r.undoCoverage = record.SavedCoverage;
    }
    return r;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

class TestLivePreview : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void offByDefaultAndPersistedInItsOwnKey();
    void dragShowsTheRenderedShapeAndLeavesTheDocument_data();
    void dragShowsTheRenderedShapeAndLeavesTheDocument();
    void releaseRendersAsWithoutThePreview_data();
    void releaseRendersAsWithoutThePreview();
    void movesAreShadedOncePerTurnAndOnlyWhenTheRectangleChanges();
    void escapeGoesBackToTheBand();
    void otherButtonsDragTheBand();
    void itemSpeaksBothLanguages_data();
    void itemSpeaksBothLanguages();

  private:
    QAction* previewItem() {
        return form().findChild<QAction*>(QStringLiteral("livePreviewAction"));
    }
    // Presses at `from` with `button`, then moves through `moves`, letting each be shown.
    void drag(QPoint from, const QList<QPoint>& moves, Qt::MouseButton button = Qt::LeftButton);
    // Empty when the canvas shows, inside the frame, the document's display copy with `block`
    // (document pixels from `topLeft`) laid over it; otherwise the first difference.
    QString compareCanvas(const Image* block, QPoint topLeft);
};

void TestLivePreview::init() {
    QVERIFY(startWindows());
}

void TestLivePreview::cleanup() {
    stopWindows();
    useLanguage(UiLanguage::Chinese);
}

void TestLivePreview::drag(QPoint from, const QList<QPoint>& moves, Qt::MouseButton button) {
    QTest::mousePress(canvas(), button, Qt::NoModifier, from);
    for (const QPoint& p : moves) {
        QTest::mouseMove(canvas(), p);
        // The preview is shaded at the next turn of the event loop.
        QCoreApplication::processEvents();
    }
}

QString TestLivePreview::compareCanvas(const Image* block, QPoint topLeft) {
    const QImage shown = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& display = canvas()->displayCopy();
    for (int y = kCanvasOffset; y < shown.height() - kCanvasOffset; ++y) {
        for (int x = kCanvasOffset; x < shown.width() - kCanvasOffset; ++x) {
            const int dx = x - kCanvasOffset;
            const int dy = y - kCanvasOffset;
            QRgb expected =
                display.rect().contains(dx, dy) ? display.pixel(dx, dy) : canvas()->fillColor();
            const int bx = dx - topLeft.x();
            const int by = dy - topLeft.y();
            if (block && bx >= 0 && by >= 0 && bx < block->width() && by < block->height())
                expected = rgbOf(block->pixel(bx, by)) | 0xff000000u;
            if ((shown.pixel(x, y) | 0xff000000u) != (expected | 0xff000000u)) {
                return QStringLiteral("canvas (%1, %2): expected %3, got %4")
                    .arg(x)
                    .arg(y)
                    .arg(describe(expected))
                    .arg(describe(shown.pixel(x, y)));
            }
        }
    }
    return QString();
}

void TestLivePreview::offByDefaultAndPersistedInItsOwnKey() {
    QVERIFY(previewItem());
    QVERIFY(previewItem()->isCheckable());
    QVERIFY(!previewItem()->isChecked());
    form().writeSession();
    QCOMPARE(store->strings["LivePreview"], std::string("0"));
    std::map<std::string, std::string> valuesWithout = store->strings;
    valuesWithout.erase("LivePreview");
    QVERIFY(valuesWithout.size() > 1);

    QVERIFY(rebuildWindows());
    QVERIFY(!previewItem()->isChecked());
    previewItem()->trigger();
    form().writeSession();
    QCOMPARE(store->strings["LivePreview"], std::string("1"));
    // Every other value is the same with the preview on: the setting is its key alone.
    std::map<std::string, std::string> valuesWith = store->strings;
    valuesWith.erase("LivePreview");
    QVERIFY(valuesWith == valuesWithout);

    QVERIFY(rebuildWindows());
    QVERIFY(previewItem()->isChecked());
    previewItem()->trigger();
    form().writeSession();
    QCOMPARE(store->strings["LivePreview"], std::string("0"));
}

void TestLivePreview::dragShowsTheRenderedShapeAndLeavesTheDocument_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<bool>("texture");
    QTest::addColumn<bool>("looks");
    QTest::newRow("down and right")
        << QPoint(20, 30) << QList<QPoint>{{60, 50}, {150, 110}} << false << false;
    QTest::newRow("up and left, beyond the frame")
        << QPoint(140, 120) << QList<QPoint>{{100, 100}, {-40, -30}} << false << false;
    QTest::newRow("textured, across the canvas's right edge")
        << QPoint(30, 40) << QList<QPoint>{{90, 90}, {400, 130}} << true << false;
    QTest::newRow("outlined, with a shadow, a glow and a ring reaching past the drag")
        << QPoint(40, 40) << QList<QPoint>{{80, 70}, {150, 110}} << false << true;
}

void TestLivePreview::dragShowsTheRenderedShapeAndLeavesTheDocument() {
    QFETCH(QPoint, from);
    QFETCH(QList<QPoint>, moves);
    QFETCH(bool, texture);
    QFETCH(bool, looks);
    previewItem()->trigger();
    form().editor().placeImage(patternImage(180, 150));
    if (texture)
        form().editor().placeTexture(patternImage(37, 23));
    if (looks) {
        using enum ShapeParameter;
        windows->effectsForm().showParameters(ShapeParameters::with(
            {{OutlineWidth, 2}, {OutlineColor, static_cast<int>(makeColor(20, 40, 160))},
             {RadiusTopLeft, 12}, {ShadowOpacity, 60}, {ShadowBlur, 5}, {GlowOpacity, 50},
             {RingWidth, 2}, {RingGap, 3}}));
    }
    const RenderResult before = resultOf(form().editor());

    drag(from, moves);
    QVERIFY(canvas()->previewShown());
    QVERIFY(!canvas()->rubberBandShown());
    const RenderResult during = resultOf(form().editor());
    QVERIFY(firstDifference(before.work, during.work).isEmpty());
    QVERIFY(before.coverage == during.coverage);
    QCOMPARE(during.used, before.used);
    QCOMPARE(during.undoCount, before.undoCount);

    // What the same release renders, on a second editor of the same document and settings.
    FakeUserInterface silent = referenceUser();
    Editor reference(silent);
    reference.placeImage(patternImage(180, 150));
    if (texture)
        reference.placeTexture(patternImage(37, 23));
    const QPoint to = moves.last();
    QVERIFY(reference
                .renderDrag(positionsOf(*windows), from.x() - kCanvasOffset,
                            from.y() - kCanvasOffset, to.x() - kCanvasOffset,
                            to.y() - kCanvasOffset)
                .ok());
    const Rect area = reference.undoHistory().record(1).Area;
    const QPoint topLeft(std::max(area.Left, 0), std::max(area.Top, 0));
    Image block(area.Right - topLeft.x(), area.Bottom - topLeft.y(), 0);
    block.copyFrom(reference.document().WorkBitmap, topLeft.x(), topLeft.y(), 0, 0, block.width(),
                   block.height());
    const QString difference = compareCanvas(&block, topLeft);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(!canvas()->previewShown());
    QVERIFY(firstDifference(reference.document().WorkBitmap, form().editor().document().WorkBitmap)
                .isEmpty());
    const QString after = compareCanvas(nullptr, QPoint());
    QVERIFY2(after.isEmpty(), qPrintable(after));
}

void TestLivePreview::releaseRendersAsWithoutThePreview_data() {
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("texture");
    QTest::newRow("without the preview") << false << false;
    QTest::newRow("with the preview") << true << false;
    QTest::newRow("without the preview, textured") << false << true;
    QTest::newRow("with the preview, textured") << true << true;
}

void TestLivePreview::releaseRendersAsWithoutThePreview() {
    QFETCH(bool, preview);
    QFETCH(bool, texture);
    if (preview)
        previewItem()->trigger();
    form().editor().placeImage(patternImage(180, 150));
    if (texture)
        form().editor().placeTexture(patternImage(37, 23));
    // Two drags, the second over the first and beyond the picture (which grows), so that the
    // preview reads a picture that an earlier release changed.
    drag(QPoint(20, 30), {{60, 40}, {150, 110}});
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(140, 100));
    const int widthBefore = form().editor().document().WorkBitmap.width();
    const int heightBefore = form().editor().document().WorkBitmap.height();
    drag(QPoint(100, 80), {{160, 200}, {300, 260}});
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(290, 270));
    const RenderResult result = resultOf(form().editor());

    FakeUserInterface silent = referenceUser();
    Editor reference(silent);
    reference.placeImage(patternImage(180, 150));
    if (texture)
        reference.placeTexture(patternImage(37, 23));
    const ShapeParameters controls = positionsOf(*windows);
    QVERIFY(reference.renderDrag(controls, 18, 28, 138, 98).ok());
    QVERIFY(reference.renderDrag(controls, 98, 78, 288, 268).ok());
    const RenderResult expected = resultOf(reference);

    QVERIFY2(firstDifference(expected.work, result.work).isEmpty(),
             qPrintable(firstDifference(expected.work, result.work)));
    QVERIFY(expected.coverage == result.coverage);
    QCOMPARE(result.used, expected.used);
    QCOMPARE(result.undoCount, expected.undoCount);
    QCOMPARE(result.undoArea, expected.undoArea);
    QVERIFY(savedInside(expected, widthBefore, heightBefore) ==
            savedInside(result, widthBefore, heightBefore));
    QVERIFY(!savedInside(result, widthBefore, heightBefore).empty());
    QVERIFY(!form().editor().preview().shown());
    const QString difference = compareCanvas(nullptr, QPoint());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestLivePreview::movesAreShadedOncePerTurnAndOnlyWhenTheRectangleChanges() {
    previewItem()->trigger();
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    PaintCounter counter(canvas());
    // Moves that arrive within one turn of the event loop are shaded once, at its end.
    for (int x = 40; x <= 120; x += 20)
        QTest::mouseMove(canvas(), QPoint(x, 90));
    QCOMPARE(counter.paints, 0);
    QVERIFY(!form().editor().preview().shown());
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
    QCOMPARE(canvas()->previewArea()->bottomRight(), QPoint(120, 90));
    // A move back to the corner already shown shades nothing.
    QTest::mouseMove(canvas(), QPoint(110, 90));
    QTest::mouseMove(canvas(), QPoint(120, 90));
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
    QTest::mouseMove(canvas(), QPoint(121, 90));
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 2);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(121, 90));
}

void TestLivePreview::escapeGoesBackToTheBand() {
    previewItem()->trigger();
    form().editor().placeImage(patternImage(180, 150));
    const RenderResult before = resultOf(form().editor());
    drag(QPoint(20, 30), {{60, 50}, {150, 110}});
    QVERIFY(canvas()->previewShown());

    QTest::keyClick(&form(), Qt::Key_Escape);
    QVERIFY(!canvas()->previewShown());
    QVERIFY(!form().editor().preview().shown());
    QVERIFY(canvas()->rubberBandShown());
    // The band is XOR over the document as it was: drawn once more, it leaves the document.
    canvas()->removeRubberBand();
    const QString restored = compareCanvas(nullptr, QPoint());
    QVERIFY2(restored.isEmpty(), qPrintable(restored));
    QVERIFY(firstDifference(before.work, form().editor().document().WorkBitmap).isEmpty());

    // The rest of the drag bands as without the preview, and the release renders.
    QTest::mouseMove(canvas(), QPoint(120, 100));
    QCoreApplication::processEvents();
    QVERIFY(!canvas()->previewShown());
    QVERIFY(canvas()->rubberBandShown());
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 100));
    QCOMPARE(form().editor().undoHistory().UndoCount(), 1);
    QVERIFY(!canvas()->rubberBandShown());
}

void TestLivePreview::otherButtonsDragTheBand() {
    previewItem()->trigger();
    drag(QPoint(20, 30), {{60, 50}, {150, 110}}, Qt::RightButton);
    QVERIFY(!canvas()->previewShown());
    QVERIFY(canvas()->rubberBandShown());
    QTest::mouseRelease(canvas(), Qt::RightButton, Qt::NoModifier, QPoint(150, 110));
    QCOMPARE(form().editor().undoHistory().UndoCount(), 1);
}

void TestLivePreview::itemSpeaksBothLanguages_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese") << false << QStringLiteral("实时预览[&L]");
    QTest::newRow("English") << true << QStringLiteral("&Live Preview");
}

void TestLivePreview::itemSpeaksBothLanguages() {
    QFETCH(bool, english);
    QFETCH(QString, text);
    windows.reset();
    useLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
    QVERIFY(rebuildWindows());
    QCOMPARE(previewItem()->text(), text);
}

QUORIX_QTEST_MAIN(TestLivePreview)
#include "tst_live_preview.moc"
