#pragma once

class QFileDialog;
class QMessageBox;
class QWidget;

namespace quorix {

// Touches to Qt's own dialogs so that they read well under any window manager.

// Closes the completion lists a dialog's edits may still show; a list left open would swallow
// the next mouse press anywhere in the program.
void closeCompletionPopups(QWidget& dialog);

// Gives the detail view's size, type and date columns room for their longest usual entries.
void widenDetailColumns(QFileDialog& dialog);

// Centres `dialog` on the main window it belongs to (its parent's window), within the available
// area of that window's screen: now, taking the main window's frame for the dialog's, and again
// at every showing, once the window manager has framed the dialog. Called before the dialog is
// shown; a dialog without a parent stays where the window system puts it.
void centreOnMainWindow(QWidget& dialog);

// Makes a message box wide enough for a title bar that shows its whole caption beside the
// window manager's buttons.
void makeRoomForTitle(QMessageBox& box);

}  // namespace quorix
