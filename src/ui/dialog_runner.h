#pragma once

#include <QMessageBox>
#include <QString>

class QDialog;
class QFileDialog;

namespace quorix {

class AboutBox;

// Runs the main window's modal dialogs and message boxes once they are set up. The program runs
// them for real; a test puts a script in its place that looks at the prepared dialog and answers
// without showing it.
class DialogRunner {
  public:
    virtual ~DialogRunner() = default;

    // The button that closed the box; Escape and the close box give its escape button.
    virtual QMessageBox::StandardButton runMessageBox(QMessageBox& box) = 0;
    // The chosen file's full path, or an empty string when the dialog was cancelled.
    virtual QString runFileDialog(QFileDialog& dialog) = 0;
    virtual void runAboutBox(AboutBox& box) = 0;
    // A dialog of the program's own (the text tool's); true when it was accepted.
    virtual bool runDialog(QDialog& dialog) = 0;
};

// Shows each dialog modally and waits for the user.
class ModalDialogRunner : public DialogRunner {
  public:
    QMessageBox::StandardButton runMessageBox(QMessageBox& box) override;
    QString runFileDialog(QFileDialog& dialog) override;
    void runAboutBox(AboutBox& box) override;
    bool runDialog(QDialog& dialog) override;
};

}  // namespace quorix
