#include <cstdio>

#include "ui/app_windows.h"
#include "ui/application.h"
#include "ui/dialog_runner.h"
#include "ui/language.h"
#include "ui/main_form.h"
#include "ui/qsettings_store.h"

int main(int argc, char** argv) {
    quorix::useDevicePixels();
    quorix::QuorixApplication app(argc, argv);
    // The language: "--lang en" or "--lang zh", else the one chosen in the Settings menu, else
    // Chinese.
    const quorix::LanguageArgument asked =
        quorix::languageFromArguments(QCoreApplication::arguments());
    if (!asked.error.isEmpty()) {
        std::fprintf(stderr, "quorix: %s\n", qPrintable(asked.error));
        return 2;
    }
    quorix::QSettingsStore store;
    quorix::useLanguage(asked.language.value_or(quorix::storedLanguage(store)));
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
