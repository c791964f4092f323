// The canvas in its scrolled view: the zoom steps and their arithmetic, drags and renders in
// picture pixels at every zoom, the pixel grid, the view menu and its keys, the wheel, scrolling
// over large pictures, the zoom kept for the next run, the first window's size, the title's
// unsaved-changes marker, the read-out, and Escape wherever the keyboard focus is.

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <memory>

#include "ui/canvas.h"
#include "ui/canvas_view.h"
#include "ui/canvas_zoom.h"
#include "ui/main_window.h"
#include "ui/shape_form.h"
#include "ui_test_support.h"

using namespace quorix;
using namespace quorix::testing;

// Tests the picture's scrolled view through a running main window and shape window, which
// WindowFixture starts in init and stops in cleanup, so each slot begins with fresh windows and a
// fresh temporary folder. The first slots check the zoom arithmetic alone: CanvasZoom's mapping,
// the step list, stepping in and out, and fit. The later slots send real mouse, key and wheel
// events to the canvas and view, then compare the document's bytes with a reference Editor that
// renders the same drag from picture coordinates. The canvas draws the picture inside a 2-pixel
// frame, which is why points add 2 and sizes add or remove 4. CanvasZoom is declared a metatype so
// it can be a QTest data column.
Q_DECLARE_METATYPE(quorix::CanvasZoom)

class TestCanvasView : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void zoomMapsPicturePixelsToSquares_data();
    void zoomMapsPicturePixelsToSquares();
    void zoomStepsRunFromAnEighthToThirtyTwoTimes();
    void fitChoosesTheLargestStepThatShowsTheWholePicture();

    void sameDragGivesTheSameBytesAtEveryZoom_data();
    void sameDragGivesTheSameBytesAtEveryZoom();
    void viewShowsEveryPixelAtTheZoom_data();
    void viewShowsEveryPixelAtTheZoom();
    void pixelGridShowsFromEightTimesWhenChosen();

    void viewMenuAndKeysZoom();
    void ctrlWheelZoomsAboutThePointer();
    void zoomAndGridAreKeptForTheNextRun();
    void firstStartShowsTheWholePicture();
    void largePictureScrollsAndIsDrawnWhereShown();
    void dragBeyondTheViewScrollsAfterThePointer();

    void titleMarksUnsavedChanges();
    void sizeReadOutGoesWithTheDrag();
    void escapeCancelsThePreviewWhereverTheFocusIs();

  private:
    // These helpers reach through the fixture on every call, so they follow the new windows that
    // rebuildWindows makes.
    CanvasView* view() { return form().canvasView(); }
    const Document& doc() { return form().editor().document(); }
    // The canvas point at the centre of picture pixel `p` at the view's zoom.
    QPoint canvasPointOf(QPoint p) { return canvas()->canvasRectOf(QRect(p, QSize(1, 1))).center(); }
    // The picture pixel under viewport point `p`.
    QPoint pictureUnder(QPoint p) {
        // The canvas is the scrolled child of the viewport, so a viewport point is first mapped
        // into canvas coordinates, which pictureAt takes.
        return canvas()->pictureAt(canvas()->mapFrom(view()->viewport(), p));
    }

    // Gives save-as somewhere to write; it is made fresh for each test.
    std::unique_ptr<QTemporaryDir> folder;
};

// A failed QVERIFY here fails the test before its slot runs.
void TestCanvasView::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(startWindows());
}

// The windows are stopped before the folder they may have saved into is removed.
void TestCanvasView::cleanup() {
    stopWindows();
    folder.reset();
}

// Each row gives a picture pixel and the view pixels where it and its right neighbour start; the
// square is the range between them.
void TestCanvasView::zoomMapsPicturePixelsToSquares_data() {
    QTest::addColumn<CanvasZoom>("zoom");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("view");     // where the picture pixel starts
    QTest::addColumn<int>("nextView");  // where the next one starts
    QTest::newRow("actual size") << CanvasZoom{1, 1} << 7 << 7 << 8;
    // At three times, pixel 7 starts at 7 * 3 = 21 and pixel 8 at 24, so its square is view pixels
    // 21 to 23.
    QTest::newRow("three times") << CanvasZoom{3, 1} << 7 << 21 << 24;
    QTest::newRow("sixteen times") << CanvasZoom{16, 1} << 5 << 80 << 96;
    // Negative pixels scale the same way: pixel -1 at sixteen times covers view pixels -16 to -1.
    QTest::newRow("sixteen times, left of the picture") << CanvasZoom{16, 1} << -1 << -16 << 0;
    // Shrunk by two, pixels 8 and 9 both start at view pixel 4, so the square loop below runs zero
    // times and only the rectangle check covers this row.
    QTest::newRow("half") << CanvasZoom{1, 2} << 8 << 4 << 4;
    QTest::newRow("an eighth") << CanvasZoom{1, 8} << 17 << 2 << 2;
    // -1 / 8 must round down to -1, not toward zero, or a pixel just left of the picture would
    // land on the picture's first view column.
    QTest::newRow("an eighth, left of the picture") << CanvasZoom{1, 8} << -1 << -1 << 0;
}

void TestCanvasView::zoomMapsPicturePixelsToSquares() {
    QFETCH(CanvasZoom, zoom);
    QFETCH(int, picture);
    QFETCH(int, view);
    QFETCH(int, nextView);
    // The two starts bound the square; with shrink 1, their difference is the magnification.
    QCOMPARE(zoom.toView(picture), view);
    QCOMPARE(zoom.toView(picture + 1), nextView);
    // Every view pixel of the square maps back to the picture pixel; shrunk, a view pixel
    // stands for `shrink` picture pixels, the picture pixel among them.
    for (int v = view; v < nextView; ++v) {
        // At three times, view pixels 21, 22 and 23 each map back to 7, and with shrink 1 the test
        // reads 7 <= 7 < 8.
        QVERIFY(zoom.toPicture(v) <= picture && picture < zoom.toPicture(v) + zoom.shrink);
        // toPictureEnd is exclusive: the first picture pixel past the group that the view pixel
        // stands for.
        QCOMPARE(zoom.toPictureEnd(v), zoom.toPicture(v) + zoom.shrink);
    }
    // A rectangle of pixels covers at least one view pixel each way.
    QVERIFY(!zoom.toView(QRect(picture, picture, 1, 1)).isEmpty());
}

// Steps are compared by permille, thousandths of actual size, so an eighth is 125 and thirty-two
// times is 32000.
void TestCanvasView::zoomStepsRunFromAnEighthToThirtyTwoTimes() {
    QCOMPARE(kZoomSteps.front().permille(), 125);
    QCOMPARE(kZoomSteps.back().permille(), 32000);
    CanvasZoom zoom = kZoomSteps.front();
    // At the smallest step, zooming out returns the same zoom, as zooming in does at the largest.
    QCOMPARE(zoomedOut(zoom), zoom);
    // In and out walk every step once each way, and each step is found from what it stores.
    for (std::size_t i = 1; i < kZoomSteps.size(); ++i) {
        const CanvasZoom next = zoomedIn(zoom);
        QVERIFY(next.permille() > zoom.permille());
        QCOMPARE(next, kZoomSteps[i]);
        QCOMPARE(zoomedOut(next), zoom);
        // Each step's permille turns back into that exact step; this is the number form stored as
        // View/Zoom in zoomAndGridAreKeptForTheNextRun.
        QCOMPARE(zoomOfPermille(next.permille()), std::optional<CanvasZoom>(next));
        zoom = next;
    }
    QCOMPARE(zoomedIn(zoom), zoom);
    // 1500 lies between steps and 0 is below them all, so neither names a zoom.
    QVERIFY(!zoomOfPermille(1500));
    QVERIFY(!zoomOfPermille(0));
}

void TestCanvasView::fitChoosesTheLargestStepThatShowsTheWholePicture() {
    // A picture exactly the size of the room is shown at actual size, so fitting includes
    // equality.
    QCOMPARE(zoomToFit(QSize(256, 256), QSize(256, 256)), (CanvasZoom{1, 1}));
    // At eight times, 64 x 48 becomes 512 x 384, which fits in 600 x 500.
    QCOMPARE(zoomToFit(QSize(64, 48), QSize(600, 500)), (CanvasZoom{8, 1}));
    // A quarter makes 4000 x 3000 into 1000 x 750, exactly the room's width, so shrinking stops
    // there.
    QCOMPARE(zoomToFit(QSize(4000, 3000), QSize(1000, 800)), (CanvasZoom{1, 4}));
    // Even an eighth leaves 100000 columns at 12500, wider than 300, so fit falls back to the
    // smallest step instead of failing.
    QCOMPARE(zoomToFit(QSize(100000, 10), QSize(300, 300)), kZoomSteps.front());
}

// The rows cover magnified and shrunk zooms, with the rubber band and with the live preview.
void TestCanvasView::sameDragGivesTheSameBytesAtEveryZoom_data() {
    QTest::addColumn<CanvasZoom>("zoom");
    QTest::addColumn<bool>("preview");
    QTest::newRow("100 %") << CanvasZoom{1, 1} << false;
    QTest::newRow("300 %") << CanvasZoom{3, 1} << false;
    QTest::newRow("1600 %") << CanvasZoom{16, 1} << false;
    QTest::newRow("1600 %, live preview") << CanvasZoom{16, 1} << true;
    QTest::newRow("50 %, live preview") << CanvasZoom{1, 2} << true;
}

void TestCanvasView::sameDragGivesTheSameBytesAtEveryZoom() {
    QFETCH(CanvasZoom, zoom);
    QFETCH(bool, preview);
    // The checked action decides whether the drag shows the live preview or only the rubber band.
    action("livePreviewAction")->setChecked(preview);
    view()->setZoom(zoom);
    QCOMPARE(canvas()->zoom(), zoom);
    // Even points, which every zoom down to a half can address.
    const QPoint from(30, 26);
    const QPoint to(100, 80);

    // Points pass through canvasPointOf, so the same picture pixels are pressed at every zoom;
    // only their canvas positions differ.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, canvasPointOf(from));
    // A move through a middle point before the end, so the drag follows more than one position.
    QTest::mouseMove(canvas(), canvasPointOf(QPoint(60, 40)));
    QTest::mouseMove(canvas(), canvasPointOf(to));
    // The read-out counts picture pixels, both corners included.
    QCOMPARE(form().sizeReadout()->text(), QStringLiteral("71 x 55"));
    if (preview) {
        QTRY_VERIFY(canvas()->previewShown());
        // The preview covers its block's pixels at the zoom.
        const ShapePreview& shown = form().editor().preview();
        // The block rectangle is in picture pixels: the preview image's size placed at its block's
        // origin.
        const QRect block(shown.block().Left, shown.block().Top, shown.pixels().width(),
                          shown.pixels().height());
        // The preview area is the block's canvas rectangle clipped to the canvas inside its
        // 2-pixel frame.
        QCOMPARE(*canvas()->previewArea(),
                 canvas()->canvasRectOf(block).intersected(canvas()->rect().adjusted(2, 2, -2, -2)));
    } else {
        QVERIFY(canvas()->rubberBandShown());
    }
    // The release is at the same square as the last move, so the drawn rectangle is from to to.
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, canvasPointOf(to));

    FakeUserInterface silent = referenceUser();
    Editor reference(silent);
    // The reference uses the running shape window's controls and only picture coordinates, so
    // equal bytes mean zoom and preview had no effect on the result.
    QVERIFY(reference.renderDrag(positionsOf(*windows), from.x(), from.y(), to.x(), to.y()).ok());
    // firstDifference returns an empty string when the images match and otherwise a description,
    // which becomes the failure message.
    QCOMPARE(doc().UsedRect, reference.document().UsedRect);
    const QString difference =
        firstDifference(reference.document().WorkBitmap, doc().WorkBitmap);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCanvasView::viewShowsEveryPixelAtTheZoom_data() {
    QTest::addColumn<CanvasZoom>("zoom");
    // Two magnified and two shrunk zooms; in the shrunk ones each view pixel stands for a group of
    // picture pixels.
    QTest::newRow("300 %") << CanvasZoom{3, 1};
    QTest::newRow("1600 %") << CanvasZoom{16, 1};
    QTest::newRow("50 %") << CanvasZoom{1, 2};
    QTest::newRow("12.5 %") << CanvasZoom{1, 8};
}

void TestCanvasView::viewShowsEveryPixelAtTheZoom() {
    QFETCH(CanvasZoom, zoom);
    form().editor().placeImage(patternImage(256, 256));
    view()->setZoom(zoom);
    // The view is checked against the canvas's copy of the picture, not the document directly.
    const QImage& display = canvas()->displayCopy();
    // The view pixels of the picture's top-left 48 x 40 pixels.
    const QSize shown = zoom.toView(QSize(48, 40));
    // The grab starts at (2, 2), inside the frame, and is converted to RGB32 so its pixels compare
    // with the copy's QRgb values.
    const QImage grabbed =
        canvas()->grab(QRect(QPoint(2, 2), shown)).toImage().convertToFormat(QImage::Format_RGB32);
    // An equal size keeps the loops below within both images.
    QCOMPARE(grabbed.size(), shown);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // toPicture gives the group's first pixel: at an eighth, view (1, 0) gives picture (8,
            // 0), and the search covers columns 8 to 15 and rows 0 to 7.
            const QPoint p = zoom.toPicture(QPoint(x, y));
            const QRgb got = grabbed.pixel(x, y);
            bool found = false;
            // Shrunk, a view pixel shows one of the picture pixels it stands for.
            for (int dy = 0; dy < zoom.shrink && !found; ++dy) {
                for (int dx = 0; dx < zoom.shrink && !found; ++dx)
                    found = display.pixel(p + QPoint(dx, dy)) == got;
            }
            // The message names both the view pixel and the picture pixel it was expected to show.
            if (!found) {
                QFAIL(qPrintable(QStringLiteral("view pixel (%1, %2) shows %3, picture pixel "
                                                "(%4, %5) is %6")
                                     .arg(x)
                                     .arg(y)
                                     .arg(describe(got))
                                     .arg(p.x())
                                     .arg(p.y())
                                     .arg(describe(display.pixel(p)))));
            }
        }
    }
    // The picture's last column and row are shown too.
    const QPoint last(display.width() - 1, display.height() - 1);
    // The last pixel's canvas square locates the view pixel that shows the picture's bottom-right
    // corner.
    const QRect lastSquare = canvas()->canvasRectOf(QRect(last, QSize(1, 1)));
    const QRgb corner = canvas()->grab(QRect(lastSquare.topLeft(), QSize(1, 1))).toImage().pixel(0, 0);
    bool cornerFound = false;
    // 256 is a multiple of every shrink here, so the corner view pixel's group is the shrink
    // pixels ending at the last one, searched backwards.
    for (int dy = 0; dy < zoom.shrink && !cornerFound; ++dy) {
        for (int dx = 0; dx < zoom.shrink && !cornerFound; ++dx)
            cornerFound = display.pixel(last - QPoint(dx, dy)) == corner;
    }
    QVERIFY2(cornerFound, qPrintable(describe(corner)));
}

void TestCanvasView::pixelGridShowsFromEightTimesWhenChosen() {
    // A white picture makes any grid line appear as a view pixel that differs from the picture.
    action("newWhiteAction")->trigger();
    // True when one view pixel shows exactly the colour of the given picture pixel.
    const auto shows = [this](QPoint viewPoint, QPoint picturePixel) {
        const QImage grabbed = canvas()->grab(QRect(viewPoint, QSize(1, 1))).toImage();
        return grabbed.pixel(0, 0) == canvas()->displayCopy().pixel(picturePixel);
    };
    // Pixel (5, 6) at 8 times: its square's top-left edge carries the grid, its inside not.
    const QPoint edge(2 + 5 * 8, 2 + 6 * 8 + 3);
    const QPoint inside(2 + 5 * 8 + 3, 2 + 6 * 8 + 3);
    view()->setZoom(CanvasZoom{8, 1});
    // The grid starts off, so at eight times the border pixel still shows the picture.
    QVERIFY(!action("pixelGridAction")->isChecked());
    QVERIFY(shows(edge, QPoint(5, 6)));
    // Checking the action alone reaches the canvas; no zoom change is needed.
    action("pixelGridAction")->setChecked(true);
    QVERIFY(canvas()->pixelGrid());
    QVERIFY(!shows(edge, QPoint(5, 6)));
    QVERIFY(shows(inside, QPoint(5, 6)));
    // Below 8 times the grid stays away.
    view()->setZoom(CanvasZoom{6, 1});
    QVERIFY(shows(QPoint(2 + 5 * 6, 2 + 6 * 6 + 3), QPoint(5, 6)));
}

// The view menu is found by its object name; its text is then checked with its V mnemonic.
void TestCanvasView::viewMenuAndKeysZoom() {
    const QList<QAction*> menus = form().menuBar()->actions();
    const auto viewMenu = std::find_if(menus.begin(), menus.end(), [](QAction* a) {
        return a->menu() && a->menu()->objectName() == QStringLiteral("viewMenu");
    });
    QVERIFY(viewMenu != menus.end());
    QCOMPARE((*viewMenu)->text(), QStringLiteral("视图[&V]"));
    for (const char* name :
         {"zoomInAction", "zoomOutAction", "actualSizeAction", "fitToWindowAction", "pixelGridAction"})
        QVERIFY2((*viewMenu)->menu()->actions().contains(action(name)), name);
    // The zoom actions use the platform's standard zoom key sequences.
    QCOMPARE(action("zoomInAction")->shortcut(), QKeySequence(QKeySequence::ZoomIn));
    QCOMPARE(action("zoomOutAction")->shortcut(), QKeySequence(QKeySequence::ZoomOut));
    // The window starts at actual size, so actual size has nothing to do.
    QVERIFY(!action("actualSizeAction")->isEnabled());

    // Ctrl+Plus and Ctrl+= both step in, 1000 to 2000 to 3000 permille; Ctrl+Minus steps back and
    // Ctrl+0 returns to actual size.
    QTest::keyClick(&form(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view()->zoom().permille(), 2000);
    QTest::keyClick(&form(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(view()->zoom().permille(), 3000);
    QVERIFY(action("actualSizeAction")->isEnabled());
    QTest::keyClick(&form(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view()->zoom().permille(), 2000);
    QTest::keyClick(&form(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view()->zoom().permille(), 1000);
    // Twenty triggers are more than the steps below actual size, so the zoom must end at the
    // smallest step.
    for (int i = 0; i < 20; ++i)
        action("zoomOutAction")->trigger();
    QCOMPARE(view()->zoom(), kZoomSteps.front());
    QVERIFY(!action("zoomOutAction")->isEnabled());
    QVERIFY(action("zoomInAction")->isEnabled());

    // Fit to window: the picture is magnified as far as the view holds it whole.
    form().resize(700, 650);
    QTRY_VERIFY(view()->maximumViewportSize().height() > 2 * 256 + 4);
    action("fitToWindowAction")->trigger();
    // The room fit uses is the viewport less the frame, so the expected step is computed the same
    // way.
    const QSize room = view()->maximumViewportSize() - QSize(4, 4);
    QCOMPARE(view()->zoom(), zoomToFit(QSize(256, 256), room));
    // Fit must magnify here, not only shrink pictures larger than the view.
    QVERIFY(view()->zoom().permille() > 1000);
    // With no scroll range left, the whole picture is visible.
    QCOMPARE(view()->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(view()->verticalScrollBar()->maximum(), 0);
}

void TestCanvasView::ctrlWheelZoomsAboutThePointer() {
    // A 900 x 700 picture can scroll, so keeping the point under the pointer requires moving the
    // scroll bars.
    form().editor().placeImage(patternImage(900, 700));
    view()->horizontalScrollBar()->setValue(150);
    view()->verticalScrollBar()->setValue(120);
    const QPoint anchor(view()->viewport()->width() / 2 + 7, view()->viewport()->height() / 2 - 5);
    // The picture pixel under the anchor before zooming; each zoom must keep it there.
    const QPoint before = pictureUnder(anchor);
    // To the view's viewport, where a wheel turned over the canvas arrives: the canvas leaves
    // the wheel to its parents.
    const auto wheel = [this, anchor](int notch, Qt::KeyboardModifiers modifiers) {
        // The position is in viewport coordinates; an angle delta of 120 is one wheel notch.
        QWheelEvent event(anchor, view()->viewport()->mapToGlobal(anchor), QPoint(),
                          QPoint(0, notch), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // Sent straight to the viewport, where the wheel arrives when the canvas passes it on.
        QCoreApplication::sendEvent(view()->viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(view()->zoom().permille(), 2000);
    QCOMPARE(pictureUnder(anchor), before);
    wheel(120, Qt::ControlModifier);
    QCOMPARE(view()->zoom().permille(), 3000);
    QCOMPARE(pictureUnder(anchor), before);
    // Two notches out walk back through 2000 to 1000.
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(view()->zoom().permille(), 1000);
    QCOMPARE(pictureUnder(anchor), before);
    // Without Ctrl the wheel leaves the zoom.
    wheel(-120, Qt::NoModifier);
    // The plain wheel may scroll the view, but the zoom stays at actual size.
    QCOMPARE(view()->zoom().permille(), 1000);
}

void TestCanvasView::zoomAndGridAreKeptForTheNextRun() {
    // A fresh run starts at actual size.
    QCOMPARE(view()->zoom().permille(), 1000);
    view()->setZoom(CanvasZoom{4, 1});
    action("pixelGridAction")->setChecked(true);
    // The old windows write their settings and new windows are built that read them.
    QVERIFY(rebuildWindows());
    // The zoom is stored as its permille, the form zoomOfPermille reads back.
    QCOMPARE(store->strings["View/Zoom"], std::string("4000"));
    QCOMPARE(store->strings["View/PixelGrid"], std::string("1"));
    QCOMPARE(view()->zoom(), (CanvasZoom{4, 1}));
    QVERIFY(action("pixelGridAction")->isChecked());
    QVERIFY(canvas()->pixelGrid());
    // A value that is no zoom step leaves actual size.
    windows.reset();
    // 1234 names no step, so zoomOfPermille gives nothing and the window falls back to actual
    // size.
    store->strings["View/Zoom"] = "1234";
    QVERIFY(rebuildWindows());
    QCOMPARE(view()->zoom(), (CanvasZoom{1, 1}));
}

void TestCanvasView::firstStartShowsTheWholePicture() {
    // A run without stored bounds: the new 256 x 256 picture and its frame fit in the view.
    QVERIFY(!store->strings.count("MainWindow/Width"));
    QCOMPARE(doc().WorkBitmap.width(), 256);
    QCOMPARE(doc().WorkBitmap.height(), 256);
    // 256 plus the 2-pixel frame on each side needs at least 260 view pixels each way.
    QVERIFY(view()->viewport()->width() >= 260);
    QVERIFY(view()->viewport()->height() >= 260);
    QCOMPARE(view()->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(view()->verticalScrollBar()->maximum(), 0);
}

void TestCanvasView::largePictureScrollsAndIsDrawnWhereShown() {
    // At actual size, a 2000 x 2000 picture is far larger than the view, so both scroll bars get a
    // range.
    form().editor().placeImage(patternImage(2000, 2000));
    const QSize picture(doc().WorkBitmap.width(), doc().WorkBitmap.height());
    QVERIFY(picture.width() >= 2000 && picture.height() >= 2000);
    QVERIFY(view()->horizontalScrollBar()->maximum() > 0);
    QVERIFY(view()->verticalScrollBar()->maximum() > 0);
    // At actual size the canvas is the picture plus its 4-pixel frame.
    QCOMPARE(canvas()->size(), picture + QSize(4, 4));
    // Scrolled to the end, a drag in the view's bottom-right corner draws there.
    view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->maximum());
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
    // Points 20 in from the viewport's bottom-right corner, and 90 x 70 above and left of it, stay
    // within the shown part.
    const QPoint corner(view()->viewport()->width() - 20, view()->viewport()->height() - 20);
    // The picture pixels are read before the drag, so the reference can render the same rectangle.
    const QPoint from = pictureUnder(corner - QPoint(90, 70));
    const QPoint to = pictureUnder(corner);
    // The start lies in the picture's last 300 columns and rows, proving the scroll reached the
    // end.
    QVERIFY(from.x() > picture.width() - 300 && from.y() > picture.height() - 300);
    // QTest sends events to the canvas in its own coordinates, so each viewport point is mapped
    // first.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, canvas()->mapFrom(view()->viewport(), corner - QPoint(90, 70)));
    QTest::mouseMove(canvas(), canvas()->mapFrom(view()->viewport(), corner));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, canvas()->mapFrom(view()->viewport(), corner));
    // The drawn area reaches into the last 100 columns and rows, where the view shows.
    QVERIFY(doc().UsedRect.Right > picture.width() - 100);
    QVERIFY(doc().UsedRect.Bottom > picture.height() - 100);

    FakeUserInterface silent = referenceUser();
    Editor reference(silent);
    // The reference starts from the same image, so the bytes can match outside the drawn rectangle
    // too.
    reference.placeImage(patternImage(2000, 2000));
    QVERIFY(reference.renderDrag(positionsOf(*windows), from.x(), from.y(), to.x(), to.y()).ok());
    const QString difference =
        firstDifference(reference.document().WorkBitmap, doc().WorkBitmap);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCanvasView::dragBeyondTheViewScrollsAfterThePointer() {
    form().editor().placeImage(patternImage(1500, 1200));
    // At two times, the 1500 x 1200 picture is about 3000 x 2400 view pixels, far larger than the
    // viewport.
    view()->setZoom(CanvasZoom{2, 1});
    view()->horizontalScrollBar()->setValue(0);
    view()->verticalScrollBar()->setValue(0);
    // Scrolled to the origin, canvas (40, 40) is also where the viewport shows it.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(40, 40));
    // Below and right of what the view shows, as a drag out of the window gives it.
    const QPoint beyond(view()->viewport()->width() + 60, view()->viewport()->height() + 50);
    // A move past the viewport's right and bottom edges makes the view scroll after the pointer.
    QTest::mouseMove(canvas(), beyond);
    QVERIFY(view()->horizontalScrollBar()->value() > 0);
    QVERIFY(view()->verticalScrollBar()->value() > 0);
    // After scrolling, the pointer's canvas point is inside what the viewport shows.
    QVERIFY(view()->viewport()->rect().contains(canvas()->mapTo(view()->viewport(), beyond)));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, beyond);
    // At two times, the picture pixel is about half the canvas point less the 2-pixel frame.
    const QPoint end = canvas()->pictureAt(beyond);
    // The drawn area must reach the release pixel, within 2 picture pixels.
    QVERIFY(doc().UsedRect.Right >= end.x() - 2 && doc().UsedRect.Bottom >= end.y() - 2);
}

void TestCanvasView::titleMarksUnsavedChanges() {
    // Qt replaces the [*] placeholder with an asterisk when the window is modified, and removes it
    // otherwise.
    QVERIFY(form().windowTitle().contains(QStringLiteral("[*]")));
    QVERIFY(!form().isWindowModified());
    // The native window's title is what the platform shows, with the placeholder already resolved.
    QCOMPARE(form().windowHandle()->title(), QStringLiteral("New.bmp - Quorix"));
    drawShape();
    QVERIFY(doc().Modified);
    QVERIFY(form().isWindowModified());
    QCOMPARE(form().windowHandle()->title(), QStringLiteral("New.bmp* - Quorix"));
    // Saving clears it; undo follows what the document says.
    dialogs->fileAnswers.push_back(folder->filePath(QStringLiteral("drawn.bmp")));
    action("saveAsAction")->trigger();
    QVERIFY(!doc().Modified);
    QVERIFY(!form().isWindowModified());
    QCOMPARE(form().windowHandle()->title(), QStringLiteral("drawn.bmp - Quorix"));
    // After undo and a new picture the marker is not fixed; it must only agree with the document's
    // flag.
    action("undoAction")->trigger();
    QCOMPARE(form().isWindowModified(), doc().Modified);
    action("newGrayAction")->trigger();
    QCOMPARE(form().isWindowModified(), doc().Modified);
}

void TestCanvasView::sizeReadOutGoesWithTheDrag() {
    // At actual size, canvas (20, 20) to (80, 60) spans 61 x 41 pixels, corners included; the
    // frame offset shifts both corners alike.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(canvas(), QPoint(80, 60));
    QCOMPARE(form().sizeReadout()->text(), QStringLiteral("61 x 41"));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(80, 60));
    // After the release the read-out is empty until the next drag or hover.
    QCOMPARE(form().sizeReadout()->text(), QString());
    // The queued No answers a message box if the new-picture command shows one.
    dialogs->boxAnswers.push_back(QMessageBox::No);
    action("newGrayAction")->trigger();
    QCOMPARE(form().sizeReadout()->text(), QString());
    // At a zoom the pointer's place is the picture pixel under it.
    view()->setZoom(CanvasZoom{4, 1});
    // At four times, canvas (43, 33) less the frame is (41, 31), and 41 / 4 = 10 and 31 / 4 = 7.
    QMouseEvent hover(QEvent::MouseMove, QPointF(2 + 4 * 10 + 1, 2 + 4 * 7 + 3),
                      canvas()->mapToGlobal(QPointF(2 + 4 * 10 + 1, 2 + 4 * 7 + 3)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // A move with no buttons held is a hover, so the read-out shows a position instead of a size.
    QCoreApplication::sendEvent(canvas(), &hover);
    QCOMPARE(form().sizeReadout()->text(), QStringLiteral("(10, 7)"));
}

void TestCanvasView::escapeCancelsThePreviewWhereverTheFocusIs() {
    action("livePreviewAction")->setChecked(true);
    // The keyboard focus is in the shape window, as after working its controls.
    windows->shapeForm().activateWindow();
    // Escape goes to the shape window's focused widget, or to the window itself when nothing in it
    // has focus.
    QWidget* elsewhere = windows->shapeForm().focusWidget() ? windows->shapeForm().focusWidget()
                                                            : &windows->shapeForm();
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(canvas(), QPoint(90, 70));
    QTRY_VERIFY(canvas()->previewShown());
    // Escape typed in another window still ends the preview, and the drag goes on as a band.
    QTest::keyClick(elsewhere, Qt::Key_Escape);
    QVERIFY(!canvas()->previewShown());
    QVERIFY(canvas()->rubberBandShown());
    // The menu bar, as a mnemonic leaves it.
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(90, 70));
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseMove(canvas(), QPoint(100, 80));
    QTRY_VERIFY(canvas()->previewShown());
    // The second drag checks the menu bar as the place holding the keyboard.
    QTest::keyClick(form().menuBar(), Qt::Key_Escape);
    QVERIFY(!canvas()->previewShown());
    QVERIFY(canvas()->rubberBandShown());
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(100, 80));
    // Both releases drew their shape from the band.
    QCOMPARE(form().editor().undoHistory().UndoCount(), 2);
    QVERIFY(!canvas()->rubberBandShown());
}

QUORIX_QTEST_MAIN(TestCanvasView)
#include "tst_canvas_view.moc"
