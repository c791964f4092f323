// The canvas: what it paints (document, fills, frame), the XOR rubber band and its repaint, the
// read-outs, the busy cursor of a render, and that a drag renders exactly what the core renders
// for the same points.

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>

#include "ui/app_windows.h"
#include "ui/canvas.h"
#include "ui/main_window.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

Q_DECLARE_METATYPE(QList<QPoint>)

namespace {

// The band's outline between two corners, both included: columns left and right over rows top
// to bottom, and rows top and bottom over columns left to right.
bool onBandOutline(QPoint a, QPoint b, int x, int y) {
    const int left = std::min(a.x(), b.x());
    const int right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const int bottom = std::max(a.y(), b.y());
    const bool onRow = (y == top || y == bottom) && x >= left && x <= right;
    const bool onColumn = (x == left || x == right) && y >= top && y <= bottom;
    return onRow || onColumn;
}

// Records the region of every paint of a widget, and the override cursor at the time.
class PaintRecorder : public QObject {
  public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QList<QRegion> regions;
    QList<int> cursorShapes;  // -1: no override cursor

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions << static_cast<QPaintEvent*>(event)->region();
            const QCursor* cursor = QGuiApplication::overrideCursor();
            cursorShapes << (cursor ? int(cursor->shape()) : -1);
        }
        return false;
    }
};

}  // namespace

class TestCanvas : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void paintsDocumentFillsAndFrame_data();
    void paintsDocumentFillsAndFrame();
    void dragDrawsTheBandAndRendersLikeTheCore_data();
    void dragDrawsTheBandAndRendersLikeTheCore();
    void movingTheBandRepaintsOnlyBothOutlines();
    void backingStoreHoldsOnlyTheLatestBand();
    void pointerReadOutIsInPicturePixels();
    void releaseWithoutPressDoesNothing();
    void pressBeyondTheLeftEdgeEndsTheDragAndItsBand();
    void renderRunsUnderTheBusyCursor();
    void undoRepaintsTheRestoredPixels();
    void refreshConvertsOnlyTheChangedRectangle();

  private:
    // The document as the core renders it for the same drags.
    ShapeParameters positions() { return positionsOf(*windows); }
    // The canvas as it must look: frame over document over fills, plus a band when given.
    QImage expectedCanvas(std::optional<std::pair<QPoint, QPoint>> band = std::nullopt);
    QString compareCanvas(const QImage& actual, const QImage& expected);
    void pasteImage(const Image& image);

    FakeUserInterface silent = referenceUser();
};

void TestCanvas::init() {
    QVERIFY(startWindows());
}

void TestCanvas::cleanup() {
    stopWindows();
}

QImage TestCanvas::expectedCanvas(std::optional<std::pair<QPoint, QPoint>> band) {
    const Document& doc = form().editor().document();
    const int cw = canvas()->width();
    const int ch = canvas()->height();
    const QPalette& pal = canvas()->palette();
    const QRgb shadow = pal.color(QPalette::Dark).rgb();
    const QRgb highlight = pal.color(QPalette::Light).rgb();
    const QRgb face = pal.color(QPalette::Button).rgb();
    const QRgb fill = rgbOf(doc.BackColor);
    QImage image(cw, ch, QImage::Format_RGB32);
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            QRgb c;
            if (x == 0 || (y == 0 && x <= cw - 2)) {
                c = shadow;
            } else if (x == cw - 1 || (y == ch - 1 && x >= 1)) {
                c = highlight;
            } else if ((x == 1 && y <= ch - 2) || (y == 1 && x <= cw - 3)) {
                c = qRgb(0, 0, 0);
            } else if ((x == cw - 2 && y <= ch - 2) || (y == ch - 2 && x >= 2)) {
                c = face;
            } else if (x - 2 < doc.WorkBitmap.width() && y - 2 < doc.WorkBitmap.height()) {
                c = rgbOf(doc.WorkBitmap.pixel(x - 2, y - 2));
            } else {
                c = fill;
            }
            if (band && onBandOutline(band->first, band->second, x, y))
                c ^= 0x808080u;
            image.setPixel(x, y, c);
        }
    }
    return image;
}

QString TestCanvas::compareCanvas(const QImage& actualImage, const QImage& expected) {
    const QImage actual = actualImage.convertToFormat(QImage::Format_RGB32);
    if (actual.size() != expected.size())
        return QStringLiteral("canvas size differs");
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if ((actual.pixel(x, y) & 0xffffff) != (expected.pixel(x, y) & 0xffffff)) {
                return QStringLiteral("first difference at canvas (%1, %2): expected %3, got %4")
                    .arg(x)
                    .arg(y)
                    .arg(describe(expected.pixel(x, y)))
                    .arg(describe(actual.pixel(x, y)));
            }
        }
    }
    return QString();
}

void TestCanvas::pasteImage(const Image& image) {
    QGuiApplication::clipboard()->setImage(QImage(image.data(), image.width(), image.height(),
                                                  int(image.rowBytes()), QImage::Format_BGR888)
                                               .copy());
    form().paste();
}

void TestCanvas::paintsDocumentFillsAndFrame_data() {
    QTest::addColumn<QSize>("image");   // pasted image; empty: the new grey document
    QTest::addColumn<QSize>("client");  // window client size after the document is in
    QTest::newRow("new document, default window") << QSize() << QSize();
    QTest::newRow("smaller than the canvas") << QSize(100, 70) << QSize(420, 400);
    QTest::newRow("larger than the canvas") << QSize(300, 290) << QSize(240, 260);
    QTest::newRow("canvas exactly around the document") << QSize(300, 200) << QSize();
}

void TestCanvas::paintsDocumentFillsAndFrame() {
    QFETCH(QSize, image);
    QFETCH(QSize, client);
    if (!image.isEmpty()) {
        Image picture = patternImage(image.width(), image.height());
        picture.setPixel(0, 0, makeColor(9, 9, 9));  // corners disagree: the grey stays
        pasteImage(picture);
    }
    if (!client.isEmpty())
        form().resize(client);
    QTRY_VERIFY(client.isEmpty() || form().size() == client);
    const QString difference = compareCanvas(canvas()->grab().toImage(), expectedCanvas());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCanvas::dragDrawsTheBandAndRendersLikeTheCore_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QString>("sizeReadout");
    using P = QList<QPoint>;
    QTest::newRow("down-right, left button")
        << int(Qt::LeftButton) << QPoint(20, 30) << P{{40, 50}, {60, 70}} << QPoint(60, 70)
        << "41 x 41";
    QTest::newRow("up-left, right button") << int(Qt::RightButton) << QPoint(100, 120)
                                           << P{{80, 90}, {50, 60}} << QPoint(50, 60) << "51 x 61";
    QTest::newRow("middle button")
        << int(Qt::MiddleButton) << QPoint(30, 30) << P{{70, 40}} << QPoint(70, 40) << "41 x 11";
    QTest::newRow("one pixel left")
        << int(Qt::LeftButton) << QPoint(50, 50) << P{{49, 50}} << QPoint(49, 50) << "2 x 1";
    QTest::newRow("degenerate column")
        << int(Qt::LeftButton) << QPoint(40, 20) << P{{40, 25}} << QPoint(40, 25) << "1 x 6";
    QTest::newRow("beyond the top-left edges")
        << int(Qt::LeftButton) << QPoint(30, 40) << P{{10, 10}, {-20, -30}} << QPoint(-20, -30)
        << "51 x 71";
    QTest::newRow("beyond the bottom-right edges")
        << int(Qt::RightButton) << QPoint(200, 150) << P{{400, 380}} << QPoint(400, 380)
        << "201 x 231";
    QTest::newRow("release elsewhere than the last move")
        << int(Qt::LeftButton) << QPoint(60, 60) << P{{70, 70}} << QPoint(90, 100) << "11 x 11";
    QTest::newRow("press and release without a move")
        << int(Qt::LeftButton) << QPoint(60, 60) << P{} << QPoint(80, 90) << "";
}

void TestCanvas::dragDrawsTheBandAndRendersLikeTheCore() {
    QFETCH(int, button);
    QFETCH(QPoint, press);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QPoint, release);
    QFETCH(QString, sizeReadout);
    const auto mouseButton = Qt::MouseButton(button);

    // Something drawn first, so that the band runs over a document with content.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(120, 90));
    Editor reference(silent);
    QVERIFY(reference.renderDrag(positions(), 8, 8, 118, 88).ok());

    QTest::mousePress(canvas(), mouseButton, {}, press);
    for (const QPoint& move : moves) {
        QTest::mouseMove(canvas(), move);
        const QString difference =
            compareCanvas(canvas()->grab().toImage(), expectedCanvas(std::make_pair(press, move)));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    QCOMPARE(form().sizeReadout()->text(), sizeReadout);
    QTest::mouseRelease(canvas(), mouseButton, {}, release);

    QVERIFY(
        reference
            .renderDrag(positions(), press.x() - 2, press.y() - 2, release.x() - 2, release.y() - 2)
            .ok());
    const Document& doc = form().editor().document();
    QCOMPARE(doc.UsedRect, reference.document().UsedRect);
    const QString rendered = firstDifference(reference.document().WorkBitmap, doc.WorkBitmap);
    QVERIFY2(rendered.isEmpty(), qPrintable(rendered));
    QVERIFY(doc.Modified);
    // The band and the size are gone with the drag, and the view shows the document.
    QVERIFY(!canvas()->rubberBandShown());
    QCOMPARE(form().sizeReadout()->text(), QString());
    const QString shown = compareCanvas(canvas()->grab().toImage(), expectedCanvas());
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void TestCanvas::movingTheBandRepaintsOnlyBothOutlines() {
    PaintRecorder recorder(canvas());
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(canvas(), QPoint(60, 50));
    QTest::mouseMove(canvas(), QPoint(80, 70));
    QTest::mouseMove(canvas(), QPoint(500, 10));  // partly beyond the canvas
    const QRect first(QPoint(20, 20), QPoint(60, 50));
    const QRect second(QPoint(20, 20), QPoint(80, 70));
    const QRect third(QPoint(20, 10), QPoint(500, 20));
    const QList<QRegion> expected = {
        Canvas::bandOutline(first),
        Canvas::bandOutline(first) + Canvas::bandOutline(second),
        (Canvas::bandOutline(second) + Canvas::bandOutline(third)).intersected(canvas()->rect()),
    };
    QCOMPARE(recorder.regions, expected);
    // A band's outline is thin: four one-pixel spans, each pixel once.
    const QRegion outline = Canvas::bandOutline(second);
    QCOMPARE(outline.rectCount(), 4);
    int pixels = 0;
    for (const QRect& r : outline)
        pixels += r.width() * r.height();
    QCOMPARE(pixels, 2 * 61 + 2 * 49);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(500, 10));
}

void TestCanvas::backingStoreHoldsOnlyTheLatestBand() {
    // What the window shows (not a fresh paint): the old band is restored where the new one
    // does not pass, and nothing else was erased.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(canvas(), QPoint(90, 80));
    QTest::mouseMove(canvas(), QPoint(60, 110));
    QWindow* window = form().windowHandle();
    const QPoint origin = canvas()->mapTo(&form(), QPoint(0, 0));
    const QImage shown = window->screen()
                             ->grabWindow(window->winId(), origin.x(), origin.y(),
                                          canvas()->width(), canvas()->height())
                             .toImage();
    const QString difference =
        compareCanvas(shown, expectedCanvas(std::make_pair(QPoint(20, 20), QPoint(60, 110))));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(60, 110));
}

void TestCanvas::pointerReadOutIsInPicturePixels() {
    const auto hover = [this](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), canvas()->mapToGlobal(QPointF(p)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
        return form().sizeReadout()->text();
    };
    // The picture's own pixel, before and after a drawing moved its content: canvas (2, 2) is
    // pixel (0, 0).
    QCOMPARE(hover(QPoint(50, 60)), QStringLiteral("(48, 58)"));
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(40, 50));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(80, 90));
    QVERIFY(form().editor().document().UsedRect.hasContent());
    QCOMPARE(hover(QPoint(50, 60)), QStringLiteral("(48, 58)"));
    QCOMPARE(hover(QPoint(2, 2)), QStringLiteral("(0, 0)"));
    // Off the picture (its frame, the background beyond it) and out of the canvas: nothing.
    QCOMPARE(hover(QPoint(0, 0)), QString());
    QCOMPARE(hover(QPoint(2 + 256, 40)), QString());
    hover(QPoint(50, 60));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(canvas(), &leave);
    QCOMPARE(form().sizeReadout()->text(), QString());
}

void TestCanvas::releaseWithoutPressDoesNothing() {
    const Image before = form().editor().document().WorkBitmap;
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(form().editor().document().WorkBitmap == before);
    QCOMPARE(form().editor().undoHistory().UndoCount(), 0);
    QVERIFY(!form().editor().document().Modified);
}

void TestCanvas::pressBeyondTheLeftEdgeEndsTheDragAndItsBand() {
    // A second button pressed while the first drags beyond the left edge reaches the canvas at
    // a negative x: the drag ends there, and its band must not outlive it.
    const Image before = form().editor().document().WorkBitmap;
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseMove(canvas(), QPoint(90, 70));
    QVERIFY(canvas()->rubberBandShown());
    QTest::mouseMove(canvas(), QPoint(-20, 60));
    QTest::mousePress(canvas(), Qt::RightButton, {}, QPoint(-20, 60));
    QVERIFY(!canvas()->rubberBandShown());
    QString shown = compareCanvas(canvas()->grab().toImage(), expectedCanvas());
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    // What the window holds, not only a fresh paint: the old outline was repainted away.
    QWindow* window = form().windowHandle();
    const QPoint origin = canvas()->mapTo(&form(), QPoint(0, 0));
    shown = compareCanvas(window->screen()
                              ->grabWindow(window->winId(), origin.x(), origin.y(),
                                           canvas()->width(), canvas()->height())
                              .toImage(),
                          expectedCanvas());
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    // Neither release renders, and later paints show no band either.
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(-20, 60));
    QTest::mouseRelease(canvas(), Qt::RightButton, {}, QPoint(-20, 60));
    QVERIFY(form().editor().document().WorkBitmap == before);
    QCOMPARE(form().editor().undoHistory().UndoCount(), 0);
    form().newPicture(NewBackground::White);
    shown = compareCanvas(canvas()->grab().toImage(), expectedCanvas());
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void TestCanvas::renderRunsUnderTheBusyCursor() {
    PaintRecorder recorder(canvas());
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(70, 60));
    // The repaint that shows the new shape runs inside the render, under the busy cursor.
    QVERIFY(!recorder.cursorShapes.isEmpty());
    QCOMPARE(recorder.cursorShapes.last(), int(Qt::WaitCursor));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestCanvas::undoRepaintsTheRestoredPixels() {
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(90, 70));
    const Image afterFirst = form().editor().document().WorkBitmap;
    QTest::mousePress(canvas(), Qt::RightButton, {}, QPoint(60, 40));
    QTest::mouseRelease(canvas(), Qt::RightButton, {}, QPoint(150, 130));
    form().undo();
    const QString restored = firstDifference(afterFirst, form().editor().document().WorkBitmap);
    QVERIFY2(restored.isEmpty(), qPrintable(restored));
    const QString shown = compareCanvas(canvas()->grab().toImage(), expectedCanvas());
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void TestCanvas::refreshConvertsOnlyTheChangedRectangle() {
    // A document image that changed in two places, of which only one is reported.
    Image work = form().editor().document().WorkBitmap;
    const ColorWord back = form().editor().document().BackColor;
    work.fillRect(10, 10, 20, 20, makeColor(255, 0, 0));
    work.fillRect(100, 100, 110, 110, makeColor(0, 0, 255));
    canvas()->refreshView(work, back, Rect{5, 5, 25, 25});
    const QImage& display = canvas()->displayCopy();
    QCOMPARE(display.pixel(15, 15), qRgb(255, 0, 0));
    // Outside the changed rectangle the display copy keeps what it had.
    QCOMPARE(display.pixel(105, 105), qRgb(128, 128, 128));
    // A rectangle partly outside the document is clipped.
    canvas()->refreshView(work, back, Rect{-50, -50, 400, 400});
    QCOMPARE(display.pixel(105, 105), qRgb(0, 0, 255));
}

QUORIX_QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
