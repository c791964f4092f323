#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace quorix {

// Shows the busy cursor over the whole application for the lifetime of the object, also when
// the work in between throws. Guards nest.
class ScopedBusyCursor {
  public:
    ScopedBusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~ScopedBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    ScopedBusyCursor(const ScopedBusyCursor&) = delete;
    ScopedBusyCursor& operator=(const ScopedBusyCursor&) = delete;
};

}  // namespace quorix
