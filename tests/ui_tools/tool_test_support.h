#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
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

// The controls of a window whose place the user sees: labels, buttons, spinners, track bars and
// the widgets named in `pictures`, by their rectangles in the window's coordinates.
inline std::vector<std::pair<QWidget*, QRect>> placedControls(QWidget& window,
                                                              const QStringList& pictures = {}) {
    std::vector<std::pair<QWidget*, QRect>> controls;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLabel*>(child) != nullptr ||
                             qobject_cast<QAbstractButton*>(child) != nullptr ||
                             qobject_cast<QAbstractSpinBox*>(child) != nullptr ||
                             qobject_cast<QAbstractSlider*>(child) != nullptr ||
                             pictures.contains(child->objectName());
        if (control && !child->isHidden())
            controls.emplace_back(child, QRect(child->mapTo(&window, QPoint(0, 0)), child->size()));
    }
    return controls;
}

// What is wrong with the layout of `window`, described, or an empty string: a label too small
// for its text, a control reaching beyond the window, two controls that overlap, a window
// larger or smaller than its contents ask for.
inline QString layoutFault(QWidget& window, const QStringList& pictures = {}) {
    const auto controls = placedControls(window, pictures);
    if (controls.empty())
        return QStringLiteral("no controls");
    const QRect inside(QPoint(0, 0), window.size());
    for (const auto& [widget, rect] : controls) {
        if (!inside.contains(rect))
            return QStringLiteral("%1 at (%2, %3, %4 x %5) reaches beyond the %6 x %7 window")
                .arg(widget->objectName())
                .arg(rect.x())
                .arg(rect.y())
                .arg(rect.width())
                .arg(rect.height())
                .arg(window.width())
                .arg(window.height());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QFontMetrics metrics(label->font());
            const QSize needed(metrics.horizontalAdvance(label->text()), metrics.height());
            const QSize room = label->contentsRect().size();
            if (needed.width() > room.width() || needed.height() > room.height())
                return QStringLiteral("label %1 \"%2\" needs %3 x %4, has %5 x %6")
                    .arg(label->objectName(), label->text())
                    .arg(needed.width())
                    .arg(needed.height())
                    .arg(room.width())
                    .arg(room.height());
        }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const auto& [a, ra] = controls[i];
            const auto& [b, rb] = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (ra.intersects(rb))
                return QStringLiteral("%1 and %2 overlap").arg(a->objectName(), b->objectName());
        }
    }
    if (window.layout() != nullptr && window.size() != window.layout()->totalSizeHint())
        return QStringLiteral("the window is %1 x %2, its contents ask for %3 x %4")
            .arg(window.width())
            .arg(window.height())
            .arg(window.layout()->totalSizeHint().width())
            .arg(window.layout()->totalSizeHint().height());
    return QString();
}

}  // namespace quorix::testing
