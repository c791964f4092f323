#include "ui/plain_text.h"

#include <QChildEvent>
#include <QLabel>
#include <QTextDocument>

#include "base/shown_text.h"

namespace quorix {

QString shownName(std::string_view name) {
    return QString::fromStdString(shownFileName(name));
}

PlainMessageBox::PlainMessageBox(Icon icon, const QString& caption, const QString& text,
                                 StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, caption, QString(), buttons, parent) {
    // The format first: the text is never read as markup, not even once.
    setTextFormat(Qt::PlainText);
    setText(text);
}

namespace {

// Sees each child of the watched dialog as it is polished, which is before it is first shown,
// and turns a message box's text to plain text. The box keeps its format should its text be set
// later, so the order of the two does not matter.
class PlainMessagesFilter : public QObject {
  public:
    explicit PlainMessagesFilter(QObject* dialog) : QObject(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished) {
            if (auto* box = qobject_cast<QMessageBox*>(static_cast<QChildEvent*>(event)->child()))
                box->setTextFormat(Qt::PlainText);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void keepMessagesPlain(QWidget& dialog) {
    dialog.installEventFilter(new PlainMessagesFilter(&dialog));
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped, with blanks, tabs and line breaks kept as they are: reads as the text itself.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace quorix
