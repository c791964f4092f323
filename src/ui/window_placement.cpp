/*
 * Decides which screen a window rectangle belongs to and brings rectangles back onto a reachable
 * screen area, using 64-bit arithmetic because stored coordinates may be far out of range.
 * screenFor picks the screen with the largest overlap, or the nearest screen when none overlaps;
 * availableAreaFor and reachablePosition build on it, and boundedBy clamps each axis through
 * clampedStart. ExposureWatch is created by callWhenExposed and owned by the widget. It filters
 * the widget's Show events and its native window's Expose events, and calls back once per show
 * after the window is exposed.
 */
#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace quorix {

namespace {

// The product is taken in 64 bits: two sides of 50000 pixels give 2.5e9, more than an int holds.
std::int64_t overlapArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    if (common.isEmpty())
        return 0;
    return std::int64_t(common.width()) * common.height();
}

// Squared distance between two rectangles (0 when they touch or overlap), in 64 bits: stored
// positions may lie millions of pixels away.
std::int64_t squaredDistance(const QRect& a, const QRect& b) {
    // Empty space between two inclusive intervals on one axis. For example, [0, 9] and [20, 29]
    // give 20 - 9 = 11, and overlapping intervals give 0.
    const auto gap = [](std::int64_t lowA, std::int64_t highA, std::int64_t lowB,
                        std::int64_t highB) -> std::int64_t {
        if (highA < lowB)
            return lowB - highA;
        if (highB < lowA)
            return lowA - highB;
        return 0;
    };
    const std::int64_t dx = gap(a.left(), a.right(), b.left(), b.right());
    const std::int64_t dy = gap(a.top(), a.bottom(), b.top(), b.bottom());
    return dx * dx + dy * dy;
}

const QScreen* screenFor(const QRect& outer) {
    const QScreen* best = nullptr;
    std::int64_t bestArea = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const std::int64_t overlap = overlapArea(outer, area);
        const std::int64_t distance = squaredDistance(outer, area);
        // Once any screen overlaps, bestArea is positive and the distance test is off, so an
        // overlapping screen beats every distant one; ties keep the earlier screen. Example: a
        // window spanning x 1800..2199 over screens 0..1919 and 1920..3839 overlaps them by 120
        // and 280 columns, so the second wins.
        if (overlap > bestArea || (bestArea == 0 && overlap == 0 && distance < bestDistance)) {
            best = screen;
            bestArea = overlap;
            bestDistance = distance;
        }
    }
    // nullptr when there are no screens.
    return best;
}

// One position along one axis: as `start` is, but moved into [low, high - length] where that
// range exists, and to `low` where the window is longer than the range.
int clampedStart(int start, int length, int low, int high) {
    // last is computed in 64 bits because high - length can leave the int range. Example: start
    // 1900, length 400, low 0, high 1920 gives last 1520, so the window is placed at 1520. When
    // length exceeds high - low, last falls below low and the max picks low.
    const std::int64_t last = std::int64_t(high) - length;
    std::int64_t placed = std::min<std::int64_t>(start, last);
    placed = std::max<std::int64_t>(placed, low);
    return int(placed);
}

// Watches a top-level widget's native window and calls back at its first exposure after each
// show.
class ExposureWatch : public QObject {
  public:
    ExposureWatch(QWidget& widget, std::function<void()> exposed)
        : QObject(&widget), widget_(widget), exposed_(std::move(exposed)) {
        // The filter goes on the widget rather than only its native window, because windowHandle
        // may be a new window after each show; Show re-reads it.
        widget.installEventFilter(this);
        // A widget that is already visible may get no further Show, so its current window is
        // watched now and pending_ starts true.
        if (widget.isVisible())
            watchWindow();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_) {
            if (event->type() == QEvent::Show) {
                // Set on every show and cleared when the callback runs, so each show gives at most
                // one callback however many exposes follow.
                pending_ = true;
                watchWindow();
            }
        } else if (watched == window_ && event->type() == QEvent::Expose && pending_) {
            // The expose is handled first (the window counts as exposed only afterwards).
            QTimer::singleShot(0, this, [this] {
                // window_ is a QPointer and becomes null if the native window is destroyed before
                // the timer fires. Rechecking pending_ stops several queued exposes from each
                // running the callback.
                if (pending_ && window_ && window_->isExposed()) {
                    pending_ = false;
                    exposed_();
                }
            });
        }
        // Returning false lets the widget and its window handle every event as usual.
        return false;
    }

  private:
    void watchWindow() {
        QWindow* window = widget_.windowHandle();
        // Nothing to do with no native window yet or with the window already watched.
        if (window == nullptr || window == window_)
            return;
        // The old window's filter is removed, so its late exposes no longer reach this watch.
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        window_->installEventFilter(this);
    }

    QWidget& widget_;
    std::function<void()> exposed_;
    QPointer<QWindow> window_;
    bool pending_ = true;
};

}  // namespace

// With no screens this is an empty QRect, which boundedBy takes as "leave unchanged".
QRect availableAreaFor(const QRect& outer) {
    const QScreen* screen = screenFor(outer);
    return screen ? screen->availableGeometry() : QRect();
}

QPoint reachablePosition(const QRect& outer) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Overlap of any size counts, so a window the user left partly off-screen keeps its position
    // exactly.
    const bool onAScreen = std::any_of(screens.begin(), screens.end(), [&](const QScreen* s) {
        return overlapArea(outer, s->geometry()) > 0;
    });
    if (onAScreen || screens.isEmpty())
        return outer.topLeft();
    // Only the top-left is taken. The size boundedBy may have shrunk is discarded, so the window
    // can still extend past the area's right or bottom edge.
    return boundedBy(outer, availableAreaFor(outer)).topLeft();
}

QRect boundedBy(const QRect& outer, const QRect& area) {
    if (area.isEmpty())
        return outer;
    // The size is cut to the area first, so that clampedStart always has a range. Example: an
    // outer width of 2000 in a 1920-wide area at x 0 becomes 1920 wide with its left edge at 0.
    const int width = std::min(outer.width(), area.width());
    const int height = std::min(outer.height(), area.height());
    // area.left() + area.width() is one past the area's last column, which is the exclusive high
    // that clampedStart expects.
    const int left = clampedStart(outer.left(), width, area.left(), area.left() + area.width());
    const int top = clampedStart(outer.top(), height, area.top(), area.top() + area.height());
    return QRect(left, top, width, height);
}

QSize frameExtras(const QWidget& window) {
    // Both sizes are equal until the window manager has framed the window, so this is 0 x 0 before
    // then.
    return window.frameGeometry().size() - window.geometry().size();
}

void callWhenExposed(QWidget& window, std::function<void()> framed) {
    // The watch's parent is the widget, so the watch is deleted with it; each call adds another
    // independent watch.
    new ExposureWatch(window, std::move(framed));
}

}  // namespace quorix
