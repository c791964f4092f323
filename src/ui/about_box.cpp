#include "ui/about_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <algorithm>

#include "ui/application.h"
#include "ui/plain_text.h"
#include "ui/tool_window_parts.h"
#include "ui/window_placement.h"

// Registers the logo's resource file; the window layer is a static library, so nothing would
// pull the resource's object file in otherwise.
static void initAboutBoxResources() {
    Q_INIT_RESOURCE(about_box);
}

namespace quorix {

namespace {

// Copies the logo unscaled to its top-left corner.
class LogoBox : public QWidget {
  public:
    LogoBox(QWidget* parent, const QImage& logo) : QWidget(parent), logo_(logo) {
        setObjectName(QStringLiteral("logo"));
        setGeometry(38, 18, 125, 40);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, logo_);
    }

  private:
    const QImage& logo_;
};

QLabel* makeLine(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
    QLabel* label = plainLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A translation longer than the line widens it about the same centre.
    const int extra = std::max(0, label->sizeHint().width() - geometry.width());
    label->setGeometry(geometry.adjusted(-extra / 2, 0, extra - extra / 2, 0));
    return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint) {
    initAboutBoxResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Vexilo 3.2"));
    setFont(quorixFont());
    setFixedSize(193, 117);
    setSizeGripEnabled(false);

    LogoBitmap = QImage(QStringLiteral(":/about/L"));
    // Centred again once the window manager has framed the box and its frame is known.
    callWhenExposed(*this, [this] { centreOnMainWindow(); });

    // The panel reaches beyond both sides of the box, so only its top and bottom bevels show.
    auto* panel = new BevelPanel(this, QStringLiteral("LogoPanel"), QRect(-8, 0, 234, 91));
    new LogoBox(panel, LogoBitmap);
    makeLine(panel, QStringLiteral("SubjectLine"), tr("立体按钮、边框与凹槽"),
             QRect(24, 62, 180, 16));
    makeLine(this, QStringLiteral("HintLine"), tr("拖出矩形，按钮即成"), QRect(16, 96, 180, 16));
}

void AboutBox::showCentred() {
    centreOnMainWindow();
    exec();
}

void AboutBox::centreOnMainWindow() {
    const QWidget* main = parentWidget();
    if (main == nullptr)
        return;
    const QRect mainOuter = main->frameGeometry();
    // Before the box is first framed by the window system its outer size is unknown; it is then
    // taken to have the main window's frame.
    QSize boxOuter = frameGeometry().size();
    if (boxOuter == size()) {
        boxOuter += mainOuter.size() - main->size();
    }
    // Integer division truncates toward zero, also for a box wider than the main window.
    move(mainOuter.left() + (mainOuter.width() - boxOuter.width()) / 2,
         mainOuter.top() + (mainOuter.height() - boxOuter.height()) / 2);
}

void AboutBox::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        centreOnMainWindow();
    QDialog::showEvent(event);
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Space:
            accept();
            return;
        default:
            // Other keys, letters included, leave the box open.
            event->accept();
    }
}

}  // namespace quorix
