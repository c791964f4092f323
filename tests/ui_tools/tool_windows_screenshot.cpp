// Writes the picture of the two tool windows used in the documentation:
//   tool_windows_screenshot OUTPUT.png
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen). The windows are grabbed as they
// paint themselves; their captions are written above them, since the offscreen platform draws
// no window frames.
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <cstdio>

#include "tool_test_support.h"
#include "ui/application.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"
#include "ui/tool_window_parts.h"

using namespace quorix;

namespace {

// A woven, linen-like grey texture, 32 x 32.
QImage linen() {
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Warp and weft repeat every 8 pixels (x·π/4); in every other 4-column band the weft
            // is shifted by 1.5 radians, which staggers the rows like a weave.
            const double warp = std::sin(x * 3.14159 / 4.0) * 18.0;
            const double weft = std::sin(y * 3.14159 / 4.0 + (x / 4 % 2) * 1.5) * 14.0;
            // The sum stays within 118 (150 − 18 − 14) and 192 (150 + 18 + 14 + 10), so no
            // clamping to 0..255 is needed.
            const int grey = static_cast<int>(150.0 + warp + weft) + ((x * 7 + y * 13) % 11);
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already removed Qt's own options such as -platform from argc and argv, so
    // only the output path may be left.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tool_windows_screenshot OUTPUT.png\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString texture = dir.filePath("linen.bmp");
    // Exit status 1 when the temporary folder or the texture file could not be made.
    if (!dir.isValid() || !linen().save(texture, "BMP"))
        return 1;

    testing::FakeUserInterface ui;
    Editor editor(ui);
    QWidget main;
    TTexDialog texDialog(&main);
    TShapeForm shape(&main, editor);
    TSurfaceForm surface(&main, editor, texDialog);

    // A rounded, raised button with a recoloured texture.
    shape.findChild<QSpinBox*>("depthSpinner")->setValue(8);
    shape.findChild<QSpinBox*>("radiusSpinner")->setValue(12);
    // The chooser returns the saved file, so clicking the button loads it without opening a
    // dialog; `dir` must outlive this call.
    surface.setTextureChooser([&] { return std::optional<QString>(texture); });
    surface.findChild<QToolButton*>("chooseTextureButton")->click();
    surface.findChild<QCheckBox*>("colorizeTextureBox")->click();
    surface.setColorChooser(
        [](const QColor&) { return std::optional<QColor>(QColor(70, 120, 200)); });
    surface.findChild<QToolButton*>("chooseColorButton")->click();
    shape.show();
    surface.show();

    const QImage shapeShot = shape.grab().toImage();
    const QImage surfaceShot = surface.grab().toImage();
    constexpr int kMargin = 12;
    constexpr int kCaption = 20;
    // Three margins: left, between the two shots, and right.
    const int width = kMargin * 3 + shapeShot.width() + surfaceShot.width();
    const int height = kMargin * 2 + kCaption + std::max(shapeShot.height(), surfaceShot.height());
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(96, 104, 116));
    QPainter painter(&sheet);
    painter.setFont(quorixFont());
    painter.setPen(Qt::white);
    const auto place = [&](const QImage& shot, const QString& caption, int left) {
        painter.drawText(QRect(left, kMargin, shot.width(), kCaption),
                         Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.drawImage(left, kMargin + kCaption, shot);
    };
    place(surfaceShot, surface.windowTitle(), kMargin);
    // The surface window goes first; the shape window starts after it plus a second margin, e.g.
    // 12 × 2 + 200 = 224 for a 200-pixel-wide surface shot.
    place(shapeShot, shape.windowTitle(), kMargin * 2 + surfaceShot.width());
    painter.end();
    // Exit status 0 when the sheet was written, otherwise 1.
    return sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
