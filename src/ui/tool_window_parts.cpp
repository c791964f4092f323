#include "ui/tool_window_parts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "ui/plain_text.h"

namespace quorix {

QColor toolPanelColor() {
    return QColor(204, 187, 170);
}

void declareToolWindowType(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // The type reaches the window manager through the native window, which must exist first.
    (void)window.winId();
    window.setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
}

Qt::WindowFlags toolWindowFlags() {
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

ToolWindow::ToolWindow(QWidget* mainWindow) : QWidget(mainWindow, toolWindowFlags()) {
    if (mainWindow != nullptr)
        mainWindow->installEventFilter(this);
}

void ToolWindow::bringBack() {
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    followState();
}

void ToolWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followState();
}

void ToolWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    followState();
}

void ToolWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        followState();
}

bool ToolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::WindowStateChange)
        followState();
    return QWidget::eventFilter(watched, event);
}

void ToolWindow::followState() {
    // A window minimised by the window system stays "visible" to Qt; only its state tells.
    const QWidget* main = parentWidget();
    const bool mainMinimized = main != nullptr && main->isMinimized();
    const bool shown = isVisible() && (!isMinimized() || mainMinimized);
    if (shown == shownToUser_)
        return;
    shownToUser_ = shown;
    emit visibilityChanged(shown);
}

QColor toQColor(ColorWord color) {
    return QColor(redOf(color), greenOf(color), blueOf(color));
}

ColorWord toColorWord(const QColor& color) {
    return makeColor(color.red(), color.green(), color.blue());
}

void drawSunkenFrame(QPainter& painter, int width, int height, const QPalette& palette) {
    const int w = width;
    const int h = height;
    if (w < 4 || h < 4)
        return;
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor highlight = palette.color(QPalette::Light);
    const QColor face = palette.color(QPalette::Button);
    // Spans of pixels (left, top, width, height), in drawing order, later ones over earlier.
    painter.fillRect(0, 1, 1, h - 1, shadow);         // column 0, rows h-1 .. 1
    painter.fillRect(0, 0, w - 1, 1, shadow);         // row 0, columns 0 .. w-2
    painter.fillRect(w - 1, 0, 1, h - 1, highlight);  // column w-1, rows 0 .. h-2
    painter.fillRect(1, h - 1, w - 1, 1, highlight);  // row h-1, columns w-1 .. 1
    painter.fillRect(1, 2, 1, h - 3, Qt::black);      // column 1, rows h-2 .. 2
    painter.fillRect(1, 1, w - 3, 1, Qt::black);      // row 1, columns 1 .. w-3
    painter.fillRect(w - 2, 1, 1, h - 3, face);       // column w-2, rows 1 .. h-3
    painter.fillRect(2, h - 2, w - 3, 1, face);       // row h-2, columns w-2 .. 2
}

BevelPanel::BevelPanel(QWidget* parent, const QString& name, const QRect& geometry)
    : QWidget(parent) {
    setObjectName(name);
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), toolPanelColor());
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    // One bevel ring inset by `inset`: `topLeft` on the left column and the top row, `bottomRight`
    // on the right column and the bottom row, which also take the two far corners.
    const auto ring = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
        const int l = inset;
        const int t = inset;
        const int r = w - 1 - inset;
        const int b = h - 1 - inset;
        if (r <= l || b <= t)
            return;
        painter.fillRect(l, t, 1, b - t, topLeft);
        painter.fillRect(l, t, r - l, 1, topLeft);
        painter.fillRect(r, t, 1, b - t + 1, bottomRight);
        painter.fillRect(l, b, r - l + 1, 1, bottomRight);
    };
    ring(0, shadow, highlight);  // lowered outer bevel
    ring(1, highlight, shadow);  // raised inner bevel
}

QWidget* makeToolBar(QWidget* panel, const QString& name, const QRect& geometry) {
    auto* bar = new QWidget(panel);
    bar->setObjectName(name);
    bar->setGeometry(geometry);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, toolPanelColor());
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);
    return bar;
}

QToolButton* makePictureButton(QWidget* toolBar, const QString& name, const QString& hint,
                               int slot) {
    constexpr int kButtonWidth = 31;
    constexpr int kButtonHeight = 30;
    auto* button = new QToolButton(toolBar);
    button->setObjectName(name);
    button->setToolTip(plainToolTip(hint));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(24, 24));
    button->setGeometry(slot * kButtonWidth, 0, kButtonWidth, kButtonHeight);
    return button;
}

}  // namespace quorix
