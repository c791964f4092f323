#pragma once

// Checks that a window shows every text whole: its title beside the close box, its labels and
// check boxes, its controls within it and apart.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

namespace quorix::testing {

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

// What is wrong with the title of a top-level `window`, described, or an empty string: a title
// whose bold text and the close box beside it (at least 40 pixels with the frame's padding)
// need more than the window's width, so that the window manager would cut it.
inline QString titleFault(const QWidget& window) {
    QFont bold = window.font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 40;
    if (window.windowTitle().isEmpty() || needed > window.width())
        return QStringLiteral("the title \"%1\" needs %2 pixels, the window is %3 wide")
            .arg(window.windowTitle())
            .arg(needed)
            .arg(window.width());
    return QString();
}

// What is wrong with the layout of `window`, described, or an empty string: a title that the
// window's width cuts, a label or check box too small for its text or a check box without one,
// a control reaching beyond the window, two controls that overlap, a window larger or smaller
// than its contents ask for.
inline QString layoutFault(QWidget& window, const QStringList& pictures = {}) {
    const auto controls = placedControls(window, pictures);
    if (controls.empty())
        return QStringLiteral("no controls");
    if (const QString fault = titleFault(window); !fault.isEmpty())
        return fault;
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
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            if (box->text().isEmpty())
                return QStringLiteral("check box %1 has no visible label").arg(box->objectName());
            if (box->sizeHint().width() > box->width())
                return QStringLiteral("check box %1 \"%2\" needs %3 pixels, has %4")
                    .arg(box->objectName(), box->text())
                    .arg(box->sizeHint().width())
                    .arg(box->width());
        }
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
