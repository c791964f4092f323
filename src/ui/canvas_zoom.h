#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <array>
#include <optional>

namespace quorix {

// How many screen pixels the canvas gives a picture pixel: `magnify` / `shrink`, one of the two
// always 1. Magnified pixels are whole squares (nearest neighbour); shrunk ones show one
// picture pixel of every `shrink` along each axis.
struct CanvasZoom {
    int magnify = 1;
    int shrink = 1;

    friend bool operator==(const CanvasZoom&, const CanvasZoom&) = default;

    // The zoom in thousandths: 1000 at actual size, 125 at 1/8, 16000 at 16 times.
    int permille() const { return 1000 * magnify / shrink; }

    // The offset in view pixels where picture pixel `p` starts; pixels right of or below 0
    // only start where their square does (floor for a negative `p` too).
    int toView(int p) const {
        const long long scaled = static_cast<long long>(p) * magnify;
        return static_cast<int>(floorDivide(scaled, shrink));
    }
    // The picture pixel whose square holds view offset `v` (floor, also left of 0).
    int toPicture(int v) const {
        const long long scaled = static_cast<long long>(v) * shrink;
        return static_cast<int>(floorDivide(scaled, magnify));
    }
    // The first picture pixel right of or below the one whose square holds view offset `v`,
    // when `v` ends that square (ceiling): picture pixels [toPicture(a), toPictureEnd(b)) cover
    // view offsets a to b whole.
    int toPictureEnd(int v) const {
        const long long scaled = static_cast<long long>(v + 1) * shrink;
        return static_cast<int>(-floorDivide(-scaled, magnify));
    }
    QPoint toView(QPoint p) const { return QPoint(toView(p.x()), toView(p.y())); }
    QPoint toPicture(QPoint v) const { return QPoint(toPicture(v.x()), toPicture(v.y())); }
    // The view pixels of the picture pixels in `r`; at least one pixel each way when shrunk,
    // so that nothing shown vanishes.
    QRect toView(const QRect& r) const {
        const int left = toView(r.left());
        const int top = toView(r.top());
        const int right = std::max(left + 1, toView(r.left() + r.width()));
        const int bottom = std::max(top + 1, toView(r.top() + r.height()));
        return QRect(left, top, right - left, bottom - top);
    }
    QSize toView(QSize s) const { return QSize(toView(s.width()), toView(s.height())); }

  private:
    static long long floorDivide(long long a, long long b) {
        const long long q = a / b;
        return (a % b != 0 && a < 0) ? q - 1 : q;
    }
};

// The zoom steps of the view menu and the wheel, from 1/8 to 32 times.
inline constexpr std::array<CanvasZoom, 12> kZoomSteps{{{1, 8},
                                                       {1, 4},
                                                       {1, 2},
                                                       {1, 1},
                                                       {2, 1},
                                                       {3, 1},
                                                       {4, 1},
                                                       {6, 1},
                                                       {8, 1},
                                                       {12, 1},
                                                       {16, 1},
                                                       {32, 1}}};

// From 8 times on, the optional pixel grid is drawn between the squares.
inline constexpr int kPixelGridFromMagnify = 8;

// The next step in or out; the last step stays.
CanvasZoom zoomedIn(CanvasZoom zoom);
CanvasZoom zoomedOut(CanvasZoom zoom);
// The step stored as `permille`, if it is one.
std::optional<CanvasZoom> zoomOfPermille(int permille);
// The largest step that shows a picture of `picture` pixels whole in `room` view pixels (the
// caller leaves the frame out of the room); the smallest step when none does.
CanvasZoom zoomToFit(QSize picture, QSize room);

}  // namespace quorix
