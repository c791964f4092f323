#include "ui/app_windows.h"
#include "ui/application.h"
#include "ui/dialog_runner.h"
#include "ui/main_form.h"
#include "ui/qsettings_store.h"

int main(int argc, char** argv) {
    quorix::useDevicePixels();
    quorix::QuorixApplication app(argc, argv);
    quorix::QSettingsStore store;
    quorix::ModalDialogRunner dialogs;
    quorix::AppWindows windows(store, dialogs);
    app.setErrorReporter(
        [&windows](const std::string& text) { windows.mainForm().showError(text); });
    quorix::scheduleScreenshotIfAsked(windows);
    windows.mainForm().show();
    const int code = QApplication::exec();
    // The windows go next; nothing may report through them while they do.
    app.setErrorReporter(nullptr);
    return code;
}
