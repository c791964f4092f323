#include "ui/about_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <algorithm>

#include "base/version.h"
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
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, logo_);
    }

  private:
    const QImage& logo_;
};

QLabel* makeLine(QWidget* parent, const QString& name) {
    QLabel* label = plainLabel(QString(), parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The box's measures at its narrowest, which the Chinese texts fit; a longer translation widens
// the box and everything is centred again.
constexpr int kNarrowestWidth = 193;
constexpr int kLineMargin = 8;  // between a line and the box's edges
constexpr int kLineHeight = 16;
constexpr int kPanelHeight = 91;
constexpr int kLogoTop = 18;
constexpr QSize kLogoSize(125, 40);
constexpr int kSubjectTop = 62;  // in the panel, under the logo
constexpr int kHintTop = 96;     // below the panel
constexpr int kVersionTop = 112;
constexpr int kBottomMargin = 5;

}  // namespace

AboutBox::AboutBox(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint) {
    initAboutBoxResources();
    setObjectName(QStringLiteral("AboutBox"));
    setFont(quorixFont());
    setSizeGripEnabled(false);

    LogoBitmap = QImage(QStringLiteral(":/about/L"));
    // Centred again once the window manager has framed the box and its frame is known.
    callWhenExposed(*this, [this] { centreOnMainWindow(); });

    // The panel reaches beyond both sides of the box, so only its top and bottom bevels show.
    panel_ = new BevelPanel(this, QStringLiteral("LogoPanel"));
    logoBox_ = new LogoBox(panel_, LogoBitmap);
    subjectLine_ = makeLine(panel_, QStringLiteral("SubjectLine"));
    hintLine_ = makeLine(this, QStringLiteral("HintLine"));
    versionLine_ = makeLine(this, QStringLiteral("VersionLine"));
    retranslateUi();
    // Window managers give a dialog a minimise button of their own accord; declared as the tool
    // windows are, the box has its close box alone.
    declareToolWindowType(*this);
}

void AboutBox::retranslateUi() {
    setWindowTitle(tr("关于 Quorix"));
    subjectLine_->setText(tr("立体按钮、边框与凹槽"));
    hintLine_->setText(tr("拖出矩形，按钮即成"));
    versionLine_->setText(tr("版本 %1").arg(QString::fromLatin1(kVersion)));
    layOut();
}

void AboutBox::layOut() {
    int widest = 0;
    for (const QLabel* line : {subjectLine_, hintLine_, versionLine_})
        widest = std::max(widest, line->sizeHint().width());
    const int width = std::max(kNarrowestWidth, widest + 2 * kLineMargin);
    const int lineWidth = width - 2 * kLineMargin;
    setFixedSize(width, kVersionTop + kLineHeight + kBottomMargin);
    panel_->setGeometry(-8, 0, width + 16, kPanelHeight);
    // The panel's children are placed in its coordinates, 8 pixels right of the box's.
    logoBox_->setGeometry(8 + (width - kLogoSize.width()) / 2, kLogoTop, kLogoSize.width(),
                          kLogoSize.height());
    subjectLine_->setGeometry(8 + kLineMargin, kSubjectTop, lineWidth, kLineHeight);
    hintLine_->setGeometry(kLineMargin, kHintTop, lineWidth, kLineHeight);
    versionLine_->setGeometry(kLineMargin, kVersionTop, lineWidth, kLineHeight);
}

void AboutBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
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
