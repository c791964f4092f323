#pragma once

// What the files of the main window share: its fixed measures, the conversions between its
// strings and the core's, and the guard every command runs in. Included only by main_window*.cpp.

#include <QPoint>
#include <QSize>
#include <QString>
#include <exception>
#include <string>

#include "ui/main_actions.h"
#include "ui/main_window.h"

namespace quorix {

// The smallest outer size of the main window.
constexpr QSize kMinimumOuterSize(240, 240);
// The layout's client area below the menu bar.
constexpr QSize kLayoutClientSize(260, 268);

inline QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

template <class Command>
void MainWindow::guarded(Command&& command) {
    try {
        command();
    } catch (const std::exception& error) {
        Problem problem;
        problem.detail = error.what();
        reportFailure(Failure::Unexpected, problem);
    } catch (...) {
        reportFailure(Failure::Unexpected, Problem());
    }
    actions_->updateActions(editor_->commandStates());
    showModified();
}

}  // namespace quorix
