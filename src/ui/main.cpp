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
    // The whole command line is read before the application object exists, so that --help,
    // --version and every usage error answer without a display, and a missing display is said
    // in one line instead of Qt's abort.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto options = quorix::parseCommandLine(arguments);
    if (options.action != quorix::StartOptions::Action::Start)
        return finish(options);
    if (const QString missing = quorix::missingDisplayText(arguments); !missing.isEmpty()) {
        std::fputs(missing.toLocal8Bit().constData(), stderr);
        return quorix::kStartNoDisplay;
    }

    quorix::useDevicePixels();
    quorix::QuorixApplication app(argc, argv);
    quorix::applyDesktopIdentity();

    // The language: "--lang en" or "--lang zh" (checked with the command line), else the one
    // chosen in the Settings menu, else Chinese.
    const quorix::LanguageArgument asked =
        quorix::languageFromArguments(QCoreApplication::arguments());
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
