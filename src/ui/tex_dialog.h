#pragma once

#include <QFileDialog>
#include <QString>

namespace quorix {

// The open dialog for texture files, with a tiled preview of the selected file below the
// standard controls.
class TTexDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TTexDialog(QWidget* parent);

    // Runs the dialog modally; true when a file was chosen.
    bool Execute();
    // Full path of the chosen file after Execute() returned true.
    QString chosenFile() const;
    void setStartingFolder(const QString& folder);

private:
    QString chosenFile_;
};

}  // namespace quorix
