#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "ui/app_windows.h"
#include "ui/application.h"
#include "ui/command_line_options.h"
#include "ui/dialog_runner.h"
#include "ui/language.h"
#include "ui/main_window.h"
#include "ui/qsettings_store.h"
#include "ui/user_guide.h"

namespace {

// Prints the answer to --help or --version, or the error of an unusable command line.
int finish(const quorix::StartOptions& options) {
    const bool failed = options.action == quorix::StartOptions::Action::Fail;
    std::fputs(options.text.toLocal8Bit().constData(), failed ? stderr : stdout);
    return failed ? quorix::kStartUsageError : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer before the application object exists, so without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto early = quorix::parseStartOptions(arguments, false);
        early.action != quorix::StartOptions::Action::Start) {
        return finish(early);
    }

    quorix::useDevicePixels();
    quorix::QuorixApplication app(argc, argv);
    quorix::applyDesktopIdentity();
    // Qt has taken its own options out of the list by now.
    const auto options = quorix::parseStartOptions(QCoreApplication::arguments(), true);
    if (options.action != quorix::StartOptions::Action::Start)
        return finish(options);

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
        [&windows](const std::string& text) { windows.mainWindow().showError(text); });
    quorix::scheduleScreenshotIfAsked(windows);
    windows.mainWindow().show();
    quorix::openStartFile(windows.mainWindow(), options);
    const int code = QApplication::exec();
    // The windows go next; nothing may report through them while they do.
    app.setErrorReporter(nullptr);
    return code;
}
