/*
 * Builds the application's windows, the main window first because every other window takes it as
 * parent, then attaches the rest to it. Teardown destroys them in reverse and has the main window
 * write its session just before it goes. A screenshot run paints each visible window's own grab
 * onto one desktop-coloured pixmap and saves it as PNG.
 */
#include "ui/app_windows.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "ui/about_box.h"
#include "ui/effects_form.h"
#include "ui/main_window.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"

namespace quorix {

// Members start in the header's declaration order, so texDialog_ exists before surfaceForm_, which
// takes a reference to it.
AppWindows::AppWindows(SettingsStore& store, DialogRunner& dialogs)
    : mainWindow_(std::make_unique<MainWindow>(store, dialogs)),
      texDialog_(std::make_unique<TTexDialog>(mainWindow_.get())),
      aboutBox_(std::make_unique<AboutBox>(mainWindow_.get())),
      shapeForm_(std::make_unique<TShapeForm>(mainWindow_.get(), mainWindow_->editor())),
      surfaceForm_(
          std::make_unique<TSurfaceForm>(mainWindow_.get(), mainWindow_->editor(), *texDialog_)),
      effectsForm_(std::make_unique<TEffectsForm>(mainWindow_.get())) {
    mainWindow_->attachWindows(*texDialog_, *aboutBox_, *shapeForm_, *surfaceForm_);
    mainWindow_->attachEffectsWindow(*effectsForm_);
}

AppWindows::~AppWindows() {
    effectsForm_.reset();
    surfaceForm_.reset();
    shapeForm_.reset();
    aboutBox_.reset();
    texDialog_.reset();
    // Runs once the other windows are gone but while the main window still exists.
    mainWindow_->writeSession();
    mainWindow_.reset();
}

void scheduleScreenshotIfAsked(AppWindows& windows) {
    const QString target = qEnvironmentVariable("QUORIX_SCREENSHOT");
    if (target.isEmpty())
        return;
    MainWindow* main = &windows.mainWindow();
    QList<QWidget*> shown{main, &windows.shapeForm(), &windows.surfaceForm(),
                          &windows.effectsForm()};
    // Every window's own paint, placed where the window stands, on a plain desktop.
    QTimer::singleShot(500, main, [main, shown, target] {
        // Starts as a null rectangle, so the union covers only the windows that are visible.
        QRect bounds;
        for (QWidget* w : shown) {
            if (w->isVisible())
                bounds |= w->frameGeometry();
        }
        // Leaves an 8-pixel margin of backdrop on every side.
        bounds.adjust(-8, -8, 8, 8);
        QPixmap picture(bounds.size());
        picture.fill(QColor(0x3a, 0x6e, 0xa5));
        {
            QPainter painter(&picture);
            for (QWidget* w : shown) {
                if (w->isVisible())
                    painter.drawPixmap(w->geometry().topLeft() - bounds.topLeft(), w->grab());
            }
        }
        // A failed save sets exit code 1, yet the main window is still closed.
        if (!picture.save(target, "PNG"))
            QCoreApplication::exit(1);
        main->close();
    });
}

}  // namespace quorix
