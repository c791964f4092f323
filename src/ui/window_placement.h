#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace quorix {

// Where top-level windows go on the screens, with the window manager's frame taken into account.
// Every rectangle here is an outer one (frame included) in global coordinates unless it says
// otherwise. Without a window manager the frame is empty and outer equals client.

// The available area (screen minus panels and docks) of the screen that holds the largest part of
// `outer`, or of the screen nearest to it when it lies on none. Empty without screens.
QRect availableAreaFor(const QRect& outer);

// `outer`'s top-left, kept as it is when any part of `outer` lies on a screen; otherwise the
// nearest position at which `outer` lies on the available area of the nearest screen, as much of
// it as fits (the top-left corner first, so that the title bar can be reached).
QPoint reachablePosition(const QRect& outer);

// `outer` moved and shrunk as little as needed to lie within `area`; the top-left corner wins
// where `outer` is larger than `area`. Unchanged when `area` is empty.
QRect boundedBy(const QRect& outer, const QRect& area);

// The size the window manager adds around `window`'s client area: the frame's extra width and
// height. Empty until the window has been framed, and without a window manager.
QSize frameExtras(const QWidget& window);

// Calls `framed` each time `window` has been mapped and exposed by the window system, which is
// when the window manager's frame around it is known (after every show; the native window may be
// new each time). `framed` runs with `window` as context and stops when `window` is destroyed.
void callWhenExposed(QWidget& window, std::function<void()> framed);

}  // namespace quorix
