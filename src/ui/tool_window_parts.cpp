/*
 * Provides the parts shared by the tool windows. The ToolWindow base builds a fixed-size column,
 * widens it to fit its title and tracks whether the user can see the window; the file also
 * supplies panels, picture buttons, a sunken frame, colour conversions and the translated
 * parameter captions. A subclass calls setUp, adds its parts to the returned column and then calls
 * finishSetUp. Show, hide, state and language events, and the main window's state changes seen
 * through the event filter, all end in followState, which emits visibilityChanged only when the
 * seen state flips.
 */
#include "ui/tool_window_parts.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPalette>
#include <QSpacerItem>
#include <QStringList>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <string>

#include <algorithm>
#include <cstring>

#include "ui/application.h"
#include "ui/plain_text.h"

namespace quorix {

QColor toolPanelColor() {
    return QColor(204, 187, 170);
}

void declareToolWindowType(QWidget& window) {
    // "xcb" is Qt's X11 platform; on any other platform the window is left untouched.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // The type reaches the window manager through the native window, which must exist first.
    (void)window.winId();
    window.setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
}

Qt::WindowFlags toolWindowFlags() {
    // CustomizeWindowHint turns off the default title bar buttons, so only the title and close box
    // requested here remain.
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

ToolWindow::ToolWindow(QWidget* mainWindow) : QWidget(mainWindow, toolWindowFlags()) {
    // The filter lets eventFilter see the main window's minimise and restore; with a null parent
    // only this window's own events drive followState.
    if (mainWindow != nullptr)
        mainWindow->installEventFilter(this);
}

int titleBarWidth(const QString& title, const QFont& font) {
    // The icon, the close box and the frame's padding around the title.
    constexpr int kIconAndCloseBoxWidth = 56;
    QFont bold = font;
    bold.setBold(true);
    // For example, a title whose bold advance is 80 pixels needs 80 + 56 = 136.
    return QFontMetrics(bold).horizontalAdvance(title) + kIconAndCloseBoxWidth;
}

QVBoxLayout* ToolWindow::setUp(const QString& name, const QPoint& place) {
    setObjectName(name);
    setFont(quorixFont());
    move(place);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With SetFixedSize the window takes the column's size hint, so a wider part or the title
    // spacer widens the window.
    column->setSizeConstraint(QLayout::SetFixedSize);
    return column;
}

void ToolWindow::makeRoomForTitle() {
    // Works only on the column that setUp installed; a window with another layout, or none, keeps
    // its width.
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    if (column == nullptr)
        return;
    // The spacer is created once, at the end of the column, and only resized on later calls, so
    // repeated calls add no further items.
    if (titleRoom_ == nullptr) {
        titleRoom_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        column->addItem(titleRoom_);
    }
    // A zero-height spacer as wide as titleBarWidth sets the column's minimum width without taking
    // vertical room.
    titleRoom_->changeSize(titleBarWidth(windowTitle(), font()), 0, QSizePolicy::Fixed,
                           QSizePolicy::Fixed);
    // Invalidating makes the layout recompute its size hint with the new spacer width.
    column->invalidate();
}

void ToolWindow::finishSetUp() {
    // The title must be translated before its width is measured, and the layout is settled after
    // the spacer has its size.
    retranslateUi();
    makeRoomForTitle();
    settleLayout();
    declareToolWindowType(*this);
}

void ToolWindow::settleLayout() {
    // Places every part now rather than on the next show, so that the window's size and its
    // parts' places are known at once. findChildren lists a widget before its descendants, so
    // each inner layout lays out a widget whose size is already settled.
    if (layout() != nullptr)
        layout()->activate();
    for (QWidget* part : findChildren<QWidget*>()) {
        if (part->layout() != nullptr)
            part->layout()->activate();
    }
}

void ToolWindow::bringBack() {
    // show() keeps the window state, so the minimised flag is cleared first or the window would
    // stay minimised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    // show() on a window that is already visible sends no show event, so the state is followed
    // here as well.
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
    if (event->type() == QEvent::LanguageChange) {
        // Same order as in finishSetUp, so the new title is measured only after retranslateUi has
        // set it.
        retranslateUi();
        makeRoomForTitle();
        // The new texts' sizes settle at once, as at construction.
        settleLayout();
    }
}

bool ToolWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only the main window's state changes matter here; the event is passed on to the base class's
    // filter, which does not consume it, so the main window still handles it.
    if (watched == parent() && event->type() == QEvent::WindowStateChange)
        followState();
    return QWidget::eventFilter(watched, event);
}

void ToolWindow::followState() {
    // A window minimised by the window system stays "visible" to Qt; only its state tells.
    const QWidget* main = parentWidget();
    const bool mainMinimized = main != nullptr && main->isMinimized();
    // Visible and minimised with the main window minimised gives true, since it comes back with
    // it; visible and minimised alone gives false; hidden gives false in every case.
    const bool shown = isVisible() && (!isMinimized() || mainMinimized);
    // Emitting only on a change means repeated events for the same state send no further signals.
    if (shown == shownToUser_)
        return;
    shownToUser_ = shown;
    emit visibilityChanged(shown);
}

QColor toQColor(ColorWord color) {
    // The three-component QColor constructor makes the colour opaque, and toColorWord carries no
    // alpha back.
    return QColor(redOf(color), greenOf(color), blueOf(color));
}

ColorWord toColorWord(const QColor& color) {
    return makeColor(color.red(), color.green(), color.blue());
}

void drawSunkenFrame(QPainter& painter, int width, int height, const QPalette& palette) {
    const int w = width;
    const int h = height;
    // Below 4 pixels the inner spans would have zero or negative length, so no part of the frame
    // is drawn.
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
    // For w = 10 this span covers columns 1 to 7, leaving column 8 to the face span drawn next.
    painter.fillRect(1, 1, w - 3, 1, Qt::black);      // row 1, columns 1 .. w-3
    painter.fillRect(w - 2, 1, 1, h - 3, face);       // column w-2, rows 1 .. h-3
    painter.fillRect(2, h - 2, w - 3, 1, face);       // row h-2, columns w-2 .. 2
}

BevelPanel::BevelPanel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    // paintEvent fills the whole rectangle first, so Qt need not clear the background before it
    // paints.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BevelPanel::BevelPanel(QWidget* parent, const QString& name, const QRect& geometry)
    : BevelPanel(parent, name) {
    setGeometry(geometry);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), toolPanelColor());
    // A panel less than 4 pixels high keeps only its plain colour, because the four bevel rows
    // would overlap.
    if (h < 4)
        return;
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    painter.fillRect(0, 0, w, 1, shadow);  // lowered outer bevel
    painter.fillRect(0, h - 1, w, 1, highlight);
    painter.fillRect(0, 1, w, 1, highlight);  // raised inner bevel
    // For h = 20, rows 0 and 18 are shadow and rows 1 and 19 are highlight.
    painter.fillRect(0, h - 2, w, 1, shadow);
}

PictureButton::PictureButton(QWidget* parent, const QString& name, const QString& hint)
    : QToolButton(parent) {
    setObjectName(name);
    setToolTip(plainToolTip(hint));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(24, 24));
    setFixedSize(31, 30);
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Clearing State_On makes the style draw a checked button the same as an unchecked one.
    option.state &= ~QStyle::State_On;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

PictureButtonBar::PictureButtonBar(QWidget* parent, const QString& name, bool exclusive)
    : QWidget(parent), row_(new QHBoxLayout(this)), group_(new QButtonGroup(this)) {
    setObjectName(name);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toolPanelColor());
    setPalette(pal);
    setAutoFillBackground(true);
    // The one-pixel bottom margin leaves a strip of the panel colour below the buttons.
    row_->setContentsMargins(0, 0, 0, 1);
    row_->setSpacing(0);
    row_->setSizeConstraint(QLayout::SetFixedSize);
    group_->setExclusive(exclusive);
}

PictureButton* PictureButtonBar::addButton(const QString& name, const QString& hint, int id) {
    auto* button = new PictureButton(this, name, hint);
    // Only the buttons of an exclusive bar are checkable; in a bar that is not exclusive they only
    // report clicks, by their id in the group.
    button->setCheckable(group_->exclusive());
    row_->addWidget(button);
    group_->addButton(button, id);
    return button;
}

namespace {

// Every caption of a row shown in a tool window and of its words.
constexpr const char* kToolWindowCaptions[] = {
    QT_TRANSLATE_NOOP("ShapeParameter", "深度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "角半径"),
    QT_TRANSLATE_NOOP("ShapeParameter", "框架"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内部区域"),
    QT_TRANSLATE_NOOP("ShapeParameter", "外部区域"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内部及外部区域"),
    QT_TRANSLATE_NOOP("ShapeParameter", "凸起"),
    QT_TRANSLATE_NOOP("ShapeParameter", "凹陷"),
    QT_TRANSLATE_NOOP("ShapeParameter", "拱形"),
    QT_TRANSLATE_NOOP("ShapeParameter", "斜面"),
    QT_TRANSLATE_NOOP("ShapeParameter", "3D 对比度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "光泽度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "不透明度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "光源方向"),
    // Looks on the shape itself: captions, words and tool tips.
    QT_TRANSLATE_NOOP("ShapeParameter", "光源高度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "左上角半径"),
    QT_TRANSLATE_NOOP("ShapeParameter", "右上角半径"),
    QT_TRANSLATE_NOOP("ShapeParameter", "右下角半径"),
    QT_TRANSLATE_NOOP("ShapeParameter", "左下角半径"),
    QT_TRANSLATE_NOOP("ShapeParameter", "轮廓线宽度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "轮廓线颜色"),
    QT_TRANSLATE_NOOP("ShapeParameter", "轮廓线在内"),
    QT_TRANSLATE_NOOP("ShapeParameter", "轮廓线居中"),
    QT_TRANSLATE_NOOP("ShapeParameter", "轮廓线在外"),
    QT_TRANSLATE_NOOP("ShapeParameter", "光源高出画面的角度：90 为正面照射，40 为默认"),
    QT_TRANSLATE_NOOP("ShapeParameter", "左上角的半径；-1 表示与角半径相同"),
    QT_TRANSLATE_NOOP("ShapeParameter", "右上角的半径；-1 表示与角半径相同"),
    QT_TRANSLATE_NOOP("ShapeParameter", "右下角的半径；-1 表示与角半径相同"),
    QT_TRANSLATE_NOOP("ShapeParameter", "左下角的半径；-1 表示与角半径相同"),
    QT_TRANSLATE_NOOP("ShapeParameter", "沿外形轮廓描边的宽度（像素）；0 表示不描边"),
    QT_TRANSLATE_NOOP("ShapeParameter", "描边的颜色"),
    QT_TRANSLATE_NOOP("ShapeParameter", "轮廓线位置"),
    QT_TRANSLATE_NOOP("ShapeParameter", "描边在轮廓线内、跨在轮廓线上或在轮廓线外"),
    // The effects window's.
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影水平偏移"),
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影垂直偏移"),
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影模糊"),
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影扩展"),
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影颜色"),
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影不透明度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影水平偏移"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影垂直偏移"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影模糊"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影扩展"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影颜色"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影不透明度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "外发光大小"),
    QT_TRANSLATE_NOOP("ShapeParameter", "外发光颜色"),
    QT_TRANSLATE_NOOP("ShapeParameter", "外发光不透明度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "焦点环间距"),
    QT_TRANSLATE_NOOP("ShapeParameter", "焦点环宽度"),
    QT_TRANSLATE_NOOP("ShapeParameter", "焦点环颜色"),
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影向右移动的像素数，负数向左"),
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影向下移动的像素数，负数向上"),
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影边缘模糊的宽度（像素）；0 为清晰的边缘"),
    QT_TRANSLATE_NOOP("ShapeParameter", "模糊前阴影向外扩大（负数为缩小）的像素数"),
    QT_TRANSLATE_NOOP("ShapeParameter", "阴影的不透明度（百分比）；0 表示没有阴影"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影向右移动的像素数，负数向左"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影向下移动的像素数，负数向上"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影边缘模糊的宽度（像素）"),
    QT_TRANSLATE_NOOP("ShapeParameter", "模糊前内阴影向内扩大的像素数"),
    QT_TRANSLATE_NOOP("ShapeParameter", "内阴影的不透明度（百分比）；0 表示没有内阴影"),
    QT_TRANSLATE_NOOP("ShapeParameter", "外发光从轮廓线向外延伸的像素数"),
    QT_TRANSLATE_NOOP("ShapeParameter", "外发光的不透明度（百分比）；0 表示没有外发光"),
    QT_TRANSLATE_NOOP("ShapeParameter", "焦点环与轮廓线之间的距离（像素）"),
    QT_TRANSLATE_NOOP("ShapeParameter", "焦点环的宽度（像素）；0 表示没有焦点环"),
};

}  // namespace

QString parameterCaption(std::string_view caption) {
    // The copy supplies the terminating NUL that translate needs and a string_view need not have;
    // the text must match a marked entry exactly, otherwise translate returns the source text
    // unchanged.
    const std::string source(caption);
    return QCoreApplication::translate("ShapeParameter", source.c_str());
}

std::span<const char* const> toolWindowParameterCaptions() {
    // The array converts to a span over all its entries, so a new entry needs no other change
    // here.
    return kToolWindowCaptions;
}

bool shownInToolWindow(const ShapeParameterRow& row) {
    // Six control kinds are shown in a tool window; every other kind gives false.
    return row.control == ParameterControl::Spinner || row.control == ParameterControl::TrackBar ||
           row.control == ParameterControl::PictureButtons ||
           row.control == ParameterControl::EffectSpinner ||
           row.control == ParameterControl::EffectColor ||
           row.control == ParameterControl::EffectWords;
}

QString controlName(std::string_view key, std::string_view suffix) {
    // An empty word adds nothing, so the result is the key followed directly by the suffix.
    return controlName(key, {}, suffix);
}

QString controlName(std::string_view key, std::string_view word, std::string_view suffix) {
    // Each part is read as Latin-1, one character per byte.
    QString name = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
    if (!word.empty()) {
        QString capitalised = QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
        // Only the first character of word is upper-cased and the rest is kept as given: "glow",
        // "size" and "Spin" give "glowSizeSpin".
        capitalised[0] = capitalised[0].toUpper();
        name += capitalised;
    }
    name += QString::fromLatin1(suffix.data(), static_cast<qsizetype>(suffix.size()));
    return name;
}

}  // namespace quorix
