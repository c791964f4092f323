#pragma once

#include <QMessageBox>
#include <QString>
#include <string>
#include <string_view>

class QLabel;
class QWidget;

namespace quorix {

// Text in the windows is shown as it is, never read as markup: a file name, a reason from the
// core or the system, a document name or a translation may hold "<h1>" or "&lt;", and a
// message box, label or tool tip left to guess its format would render it. Every such control
// is made here.

// A file name or other outside value for a window text, escaped and cut as shownFileName does
// (control characters and bytes that are not UTF-8 become escapes).
QString shownName(std::string_view name);

// A message box whose text is plain text.
class PlainMessageBox : public QMessageBox {
  public:
    PlainMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
                    QWidget* parent);
};

// Makes every message box that `dialog` opens over itself show its text as plain text: the
// questions and warnings of Qt's own file dialog, which name the files they are about (replace,
// delete, not found).
void keepMessagesPlain(QWidget& dialog);

// A label whose text is plain text.
QLabel* plainLabel(const QString& text, QWidget* parent);

// A tool tip that shows `text` as it is. Qt guesses a tool tip's format from its text, so text
// that would be taken for markup is handed over as markup that shows it literally; any other
// text stays as it is.
QString plainToolTip(const QString& text);

}  // namespace quorix
