#include "ui/dialog_looks.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTime>
#include <QTreeView>
#include <algorithm>

#include "ui/window_placement.h"

namespace quorix {

namespace {

// Room beside the caption for the window manager's icon and buttons, and for the column texts'
// margins and sort arrow.
constexpr int kTitleBarButtonsWidth = 120;
constexpr int kColumnPadding = 28;

// Set on a dialog once it re-centres itself at each showing.
const char* const kCentredProperty = "quorixCentredOnMainWindow";

void placeCentred(QWidget& dialog) {
    const QWidget* parent = dialog.parentWidget();
    if (parent == nullptr)
        return;
    const QWidget& main = *parent->window();
    const QRect mainOuter = main.frameGeometry();
    // Before the window manager has framed the dialog, its frame is taken to be the main
    // window's.
    QSize outer = dialog.frameGeometry().size();
    if (outer == dialog.size())
        outer += frameExtras(main);
    // Integer division truncates toward zero, also for a dialog larger than the main window.
    const QRect centred(QPoint(mainOuter.left() + (mainOuter.width() - outer.width()) / 2,
                               mainOuter.top() + (mainOuter.height() - outer.height()) / 2),
                        outer);
    dialog.move(boundedBy(centred, availableAreaFor(mainOuter)).topLeft());
}

}  // namespace

void centreOnMainWindow(QWidget& dialog) {
    dialog.ensurePolished();
    // The size Qt would give it at its showing.
    if (!dialog.testAttribute(Qt::WA_Resized))
        dialog.adjustSize();
    placeCentred(dialog);
    if (!dialog.property(kCentredProperty).toBool()) {
        dialog.setProperty(kCentredProperty, true);
        callWhenExposed(dialog, [&dialog] { placeCentred(dialog); });
    }
}

void closeCompletionPopups(QWidget& dialog) {
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (QAbstractItemView* popup = completer->popup(); popup && popup->isVisible())
            popup->hide();
    }
}

void widenDetailColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr || view->header() == nullptr)
        return;
    const QFontMetrics metrics(view->font());
    const QLocale locale = QLocale::system();
    // The longest usual texts: a size just below the next unit, and a date late in the year at a
    // two-digit hour, as the view writes them.
    const QDateTime late(QDate(2026, 12, 28), QTime(23, 58, 58));
    const int sizeWidth = metrics.horizontalAdvance(locale.formattedDataSize(1023 * 1024 + 1000));
    const int dateWidth = metrics.horizontalAdvance(locale.toString(late, QLocale::ShortFormat));
    QHeaderView* header = view->header();
    // Columns: name, size, type, date modified.
    const auto widen = [header](int column, int textWidth) {
        if (column < header->count() && header->sectionSize(column) < textWidth + kColumnPadding)
            header->resizeSection(column, textWidth + kColumnPadding);
    };
    widen(1, sizeWidth);
    widen(3, dateWidth);
}

void makeRoomForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarButtonsWidth;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace quorix
