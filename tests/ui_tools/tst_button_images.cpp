#include <QTest>

#include "tool_test_support.h"
#include "ui/button_images.h"

using namespace quorix;

namespace {

QRgb at(int index, int x, int y) {
    return ImageList1()[static_cast<std::size_t>(index)].pixel(x, y);
}

}  // namespace

class ButtonImagesTest : public QObject {
    Q_OBJECT
  private slots:
    void fourteenPicturesOf24By24();
    void coverage_data();
    void coverage();
    void flatAreasShowExactlyTheirColour_data();
    void flatAreasShowExactlyTheirColour();
    void raisedIsLitFromTheUpperLeftAndSunkenTheOtherWay();
    void bevelHasOneShadeAcrossItsSlopeWhereTheArchChanges();
    void curvedEdgesAreSmoothed();
    void colourWheelAndGreySample();
    void renderingAgainGivesTheSamePictures();
};

void ButtonImagesTest::fourteenPicturesOf24By24() {
    const std::vector<QImage>& images = ImageList1();
    QCOMPARE(images.size(), std::size_t{14});
    for (const QImage& image : images) {
        QCOMPARE(image.size(), QSize(24, 24));
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    }
}

// Alpha at the corner (0, 0) and at the centre (12, 12): discs leave their corners transparent,
// the ring and the hole their middle; the two square surfaces cover their corners.
void ButtonImagesTest::coverage_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("cornerAlpha");
    QTest::addColumn<int>("centreAlpha");
    const struct {
        const char* name;
        int first;
        int corner;
        int centre;
    } pairs[] = {
        {"raised disc", 0, 0, 255},
        {"sunken disc", 2, 0, 255},
        {"ring", 4, 0, 0},
        {"square with hole", 6, 255, 0},
        {"square with disc", 8, 255, 255},
        {"bevelled disc", 10, 0, 255},
    };
    for (const auto& p : pairs) {
        QTest::addRow("%s selected", p.name) << p.first << p.corner << p.centre;
        QTest::addRow("%s not selected", p.name) << p.first + 1 << p.corner << p.centre;
    }
    QTest::newRow("colour wheel") << 12 << 0 << 255;
    QTest::newRow("texture sample") << 13 << 0 << 255;
}

void ButtonImagesTest::coverage() {
    QFETCH(int, index);
    QFETCH(int, cornerAlpha);
    QFETCH(int, centreAlpha);
    QCOMPARE(qAlpha(at(index, 0, 0)), cornerAlpha);
    QCOMPARE(qAlpha(at(index, 23, 23)), cornerAlpha);
    QCOMPARE(qAlpha(at(index, 12, 12)), centreAlpha);
}

// Where the shape is flat (shading exactly 1) the picture holds the surface colour unchanged:
// blue for the selected pictures, tan for the others.
void ButtonImagesTest::flatAreasShowExactlyTheirColour_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("flatPixel");
    QTest::addColumn<QColor>("colour");
    const QColor blue = QColor(redOf(kSelectedButtonColor), greenOf(kSelectedButtonColor),
                               blueOf(kSelectedButtonColor));
    const QColor tan = QColor(redOf(kUnselectedButtonColor), greenOf(kUnselectedButtonColor),
                              blueOf(kUnselectedButtonColor));
    QTest::newRow("0 raised disc, middle") << 0 << QPoint(12, 12) << blue;
    QTest::newRow("1 raised disc, middle") << 1 << QPoint(12, 12) << tan;
    QTest::newRow("2 sunken disc, middle") << 2 << QPoint(12, 12) << blue;
    QTest::newRow("3 sunken disc, middle") << 3 << QPoint(12, 12) << tan;
    QTest::newRow("6 hole, outer corner") << 6 << QPoint(0, 0) << blue;
    QTest::newRow("7 hole, outer corner") << 7 << QPoint(0, 0) << tan;
    QTest::newRow("8 disc in square, middle") << 8 << QPoint(12, 12) << blue;
    QTest::newRow("9 disc in square, corner") << 9 << QPoint(23, 0) << tan;
    QTest::newRow("10 bevelled disc, middle") << 10 << QPoint(12, 12) << blue;
    QTest::newRow("11 bevelled disc, middle") << 11 << QPoint(12, 12) << tan;
}

void ButtonImagesTest::flatAreasShowExactlyTheirColour() {
    QFETCH(int, index);
    QFETCH(QPoint, flatPixel);
    QFETCH(QColor, colour);
    const QRgb pixel = at(index, flatPixel.x(), flatPixel.y());
    QCOMPARE(qAlpha(pixel), 255);
    QCOMPARE(testing::describe(pixel), testing::describe(colour.rgb()));
}

// On the diagonal, (6, 6) lies on the upper-left slope and (17, 17) on the lower-right one.
void ButtonImagesTest::raisedIsLitFromTheUpperLeftAndSunkenTheOtherWay() {
    for (int index : {0, 1, 10, 11}) {
        QVERIFY2(qGray(at(index, 6, 6)) > qGray(at(index, 17, 17)) + 30,
                 qPrintable(QString::number(index)));
    }
    for (int index : {2, 3}) {
        QVERIFY2(qGray(at(index, 6, 6)) + 30 < qGray(at(index, 17, 17)),
                 qPrintable(QString::number(index)));
    }
}

// (5, 5) and (6, 6) both lie inside the slope, 9.2 and 7.8 pixels from the centre: a straight
// 45-degree bevel has one normal there, an arch two different ones.
void ButtonImagesTest::bevelHasOneShadeAcrossItsSlopeWhereTheArchChanges() {
    QCOMPARE(testing::describe(at(10, 5, 5)), testing::describe(at(10, 6, 6)));
    QCOMPARE(testing::describe(at(11, 5, 5)), testing::describe(at(11, 6, 6)));
    QVERIFY(at(0, 5, 5) != at(0, 6, 6));
}

// Every picture with a transparent part has partly covered pixels along its curved boundary;
// the square with the disc (8, 9) covers its whole square.
void ButtonImagesTest::curvedEdgesAreSmoothed() {
    for (int index = 0; index < 14; ++index) {
        const bool wholeSquare = index == 8 || index == 9;
        int partial = 0;
        const QImage& image = ImageList1()[static_cast<std::size_t>(index)];
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                if (alpha > 0 && alpha < 255)
                    ++partial;
                // Premultiplied: no channel above the coverage.
                QVERIFY(qRed(image.pixel(x, y)) <= alpha);
                QVERIFY(qGreen(image.pixel(x, y)) <= alpha);
                QVERIFY(qBlue(image.pixel(x, y)) <= alpha);
            }
        }
        const QString counted =
            QStringLiteral("picture %1: %2 partly covered pixels").arg(index).arg(partial);
        QVERIFY2(wholeSquare ? partial == 0 : partial >= 8, qPrintable(counted));
    }
}

void ButtonImagesTest::colourWheelAndGreySample() {
    // Right of the centre the wheel is red, left of it cyan; in the middle nearly white.
    const QRgb right = at(12, 17, 12);
    const QRgb left = at(12, 6, 12);
    QVERIFY2(qRed(right) > qGreen(right) + 60 && qRed(right) > qBlue(right) + 60,
             qPrintable(testing::describe(right)));
    QVERIFY2(qGreen(left) > qRed(left) + 60 && qBlue(left) > qRed(left) + 60,
             qPrintable(testing::describe(left)));
    for (int x = 4; x < 20; ++x) {
        const QRgb grey = at(13, x, 12);
        QCOMPARE(qRed(grey), qGreen(grey));
        QCOMPARE(qGreen(grey), qBlue(grey));
    }
}

void ButtonImagesTest::renderingAgainGivesTheSamePictures() {
    const std::vector<QImage> again = renderButtonImages();
    QCOMPARE(again.size(), ImageList1().size());
    for (std::size_t i = 0; i < again.size(); ++i)
        QCOMPARE(again[i], ImageList1()[i]);
}

QTEST_MAIN(ButtonImagesTest)
#include "tst_button_images.moc"
