#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace quorix {

// Shows `shape` as the cursor over the whole application for the lifetime of the object, also
// when the work in between throws: the busy cursor over a render, the normal pointer over a
// message box shown inside it. Guards nest.
class ScopedOverrideCursor {
  public:
    explicit ScopedOverrideCursor(Qt::CursorShape shape) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~ScopedOverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
    ScopedOverrideCursor(const ScopedOverrideCursor&) = delete;
    ScopedOverrideCursor& operator=(const ScopedOverrideCursor&) = delete;
};

}  // namespace quorix
