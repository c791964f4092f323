#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/editor.h"
#include "support/fake_user_interface.h"
#include "support/pattern_image.h"
#include "support/window_fit.h"
#include "ui/image_convert.h"

namespace quorix::testing {

// Runs `action` on the next modal dialog as soon as it is open, then closes the dialog if the
// action (or a failed check in it) left it open, so that no test waits on a modal loop.
inline void whenModalOpens(std::function<void(QWidget*)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<QWidget> guard(modal);
        action(modal);
        if (guard && guard->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
                dialog->reject();
            } else {
                guard->close();
            }
        }
    });
    poll->start(10);
}

// The test pattern as a QImage: every pixel differs from its neighbours, so a misplaced tile
// shows in any pixel.
inline QImage patternQImage(int width, int height) {
    return toQImage(patternImage(width, height));
}

inline QString describe(QRgb c) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// The first pixel of `area` in `actual` whose colour differs from `expected(x, y)`, described,
// or an empty string.
template <typename Expected>
QString firstDifference(const QImage& actual, const QRect& area, Expected expected) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb want = expected(x, y);
            const QRgb got = actual.pixel(x, y);
            if ((want & 0xFFFFFF) != (got & 0xFFFFFF)) {
                return QStringLiteral("pixel (%1, %2): expected %3, got %4")
                    .arg(x)
                    .arg(y)
                    .arg(describe(want), describe(got));
            }
        }
    }
    return QString();
}

// The expected colour of each pixel of the two-pixel sunken frame around a width x height area,
// or nullopt inside it.
inline std::optional<QRgb> sunkenFrameColor(int x, int y, int w, int h, const QPalette& pal) {
    const QRgb shadow = pal.color(QPalette::Dark).rgb();
    const QRgb highlight = pal.color(QPalette::Light).rgb();
    const QRgb face = pal.color(QPalette::Button).rgb();
    // Outer ring: the left column and the top row (but its last pixel) are shadow; the rest of
    // the right column and of the bottom row highlight.
    if (x == 0 || (y == 0 && x <= w - 2))
        return shadow;
    if (x == w - 1 || y == h - 1)
        return highlight;
    // Inner ring, one pixel in: column 1 and row 1 (up to w - 3) black, the rest face.
    if (x == 1 || (y == 1 && x <= w - 3))
        return qRgb(0, 0, 0);
    if (x == w - 2 || y == h - 2)
        return face;
    return std::nullopt;
}

// A translation that turns every caption of the table's controls into a long one, "caption
// with a much longer translation", installed while it lives.
class LongCaptions : public QTranslator {
  public:
    LongCaptions() { QCoreApplication::installTranslator(this); }
    ~LongCaptions() override { QCoreApplication::removeTranslator(this); }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QByteArray(context) != "ShapeParameter")
            return QString();
        return QString::fromUtf8(source) + QStringLiteral(" with a much longer translation");
    }
    bool isEmpty() const override { return false; }
};

}  // namespace quorix::testing
