#include "ui/command_line_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <string>
#include <vector>

#include "base/version.h"
#include "ui/language.h"
#include "ui/main_window.h"

namespace quorix {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("quorix::StartOptions", text);
}

QString helpText() {
    return translated(
        "Usage: quorix [--lang en|zh] [FILE]\n"
        "       quorix --help | --version\n"
        "\n"
        "Opens the Quorix window, where shaded 3-D buttons, frames and insets are made\n"
        "as bitmap images.\n"
        "\n"
        "  FILE            open this picture (BMP, PNG, JPEG or WebP) at start-up\n"
        "  --lang en|zh    show the window in English or Chinese for this start only;\n"
        "                  the choice in the Settings menu stays as it is and is used\n"
        "                  by the next start without --lang (else Chinese)\n"
        "  -h, --help      show this text\n"
        "  -v, --version   show the version\n"
        "\n"
        "Qt's own options, such as -platform NAME, are accepted as well.\n"
        "To render buttons without a window, see quorix-render --help.\n");
}

StartOptions failure(const QString& reason) {
    StartOptions options;
    options.action = StartOptions::Action::Fail;
    options.text = QStringLiteral("quorix: ") + reason + QLatin1Char('\n') +
                   translated("Try 'quorix --help' for more.\n");
    return options;
}

}  // namespace

QString quorixVersionText() {
    return QStringLiteral("quorix ") + QString::fromLatin1(kVersion) + QLatin1Char('\n');
}

StartOptions parseStartOptions(const QStringList& arguments, bool strict) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    // The language is read by the language's own parser; here it only must not count as a file.
    const QCommandLineOption language(QStringLiteral("lang"), QString(), QStringLiteral("LANG"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(language);
    // Every option is read even when an unknown one comes first.
    const bool known = parser.parse(arguments);

    StartOptions options;
    if (parser.isSet(help)) {
        options.action = StartOptions::Action::ShowHelp;
        options.text = helpText();
        return options;
    }
    if (parser.isSet(version)) {
        options.action = StartOptions::Action::ShowVersion;
        options.text = quorixVersionText();
        return options;
    }
    if (!strict)
        return options;
    // The language's own reading says what is wrong with its value, or that it is missing.
    if (const LanguageArgument asked = languageFromArguments(arguments); !asked.error.isEmpty())
        return failure(asked.error);
    if (!known && parser.unknownOptionNames().isEmpty())
        return failure(parser.errorText());
    if (!known) {
        // Named as typed, in the program's own words rather than the parser's.
        const QString name = parser.unknownOptionNames().value(0);
        QString typed = name;
        for (const QString& argument : arguments) {
            if (argument.startsWith(QLatin1Char('-')) &&
                argument.section(QLatin1Char('='), 0, 0).endsWith(QLatin1Char('-') + name)) {
                typed = argument.section(QLatin1Char('='), 0, 0);
                break;
            }
        }
        return failure(translated("unknown option %1").arg(typed));
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        return failure(
            translated("only one file can be opened, got %1 and %2").arg(files.at(0), files.at(1)));
    }
    if (files.size() == 1) {
        if (files.front().isEmpty())
            return failure(translated("the file name is empty"));
        options.file = files.front();
    }
    return options;
}

namespace {

// Qt's own options, as QCoreApplication, QGuiApplication (with the xcb platform's) and
// QApplication take them out of the arguments: those followed by a value, those without one,
// and those written with their value after "=".
const char* const kQtOptionsWithValue[] = {
    "-platform",
    "-platformpluginpath",
    "-platformtheme",
    "-plugin",
    "-qwindowgeometry",
    "-qwindowicon",
    "-qwindowtitle",
    "-session",
    "-display",
    "-name",
    "-title",
    "-geometry",
    "-icon",
    "-style",
    "-stylesheet",
    "-visual",
    "-ncols",
    "-im",
    "-inputstyle",
};
const char* const kQtFlags[] = {"-reverse", "-testability", "-widgetcount", "-nograb",
                                "-dograb",  "-cmap",        "-sync"};
const char* const kQtOptionsJoined[] = {"-qmljsdebugger=", "-style=", "-stylesheet="};

// The arguments without Qt's options, and what those said.
struct QtOptions {
    QStringList rest;
    QString platform;      // -platform's value, or empty
    bool display = false;  // -display NAME was given
    QString missingValue;  // a Qt option at the end, without its value
};

QtOptions setQtOptionsAside(const QStringList& arguments) {
    QtOptions found;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            found.rest << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            // Everything after it is a file.
            found.rest << arguments.mid(i);
            break;
        }
        // Qt takes its options with two leading dashes as well as with one.
        const QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
        bool taken = false;
        for (const char* option : kQtOptionsWithValue) {
            if (name != QLatin1String(option))
                continue;
            taken = true;
            if (i + 1 >= arguments.size()) {
                found.missingValue = argument;
                break;
            }
            const QString& value = arguments.at(++i);
            if (name == QLatin1String("-platform"))
                found.platform = value;
            if (name == QLatin1String("-display"))
                found.display = true;
            break;
        }
        for (const char* option : kQtFlags)
            taken = taken || name == QLatin1String(option);
        for (const char* option : kQtOptionsJoined)
            taken = taken || name.startsWith(QLatin1String(option));
        if (!taken)
            found.rest << argument;
    }
    return found;
}

// Whether the platform plugin `plugin` can show the window without a display server.
bool worksWithoutDisplay(const QString& plugin) {
    for (const char* headless :
         {"offscreen", "minimal", "minimalegl", "vnc", "linuxfb", "eglfs", "vkkhrdisplay"}) {
        if (plugin == QLatin1String(headless))
            return true;
    }
    return false;
}

}  // namespace

StartOptions parseCommandLine(const QStringList& arguments) {
    const QtOptions qt = setQtOptionsAside(arguments);
    // --help and --version answer whatever else is wrong.
    if (StartOptions early = parseStartOptions(qt.rest, false);
        early.action != StartOptions::Action::Start) {
        return early;
    }
    if (!qt.missingValue.isEmpty())
        return failure(translated("%1 needs a value").arg(qt.missingValue));
    return parseStartOptions(qt.rest, true);
}

QString missingDisplayText(const QStringList& arguments) {
    const QtOptions qt = setQtOptionsAside(arguments);
    // QT_QPA_PLATFORM may list platforms to try in turn, separated by ";".
    const QStringList platforms =
        qt.platform.isEmpty()
            ? qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';'), Qt::SkipEmptyParts)
            : QStringList{qt.platform};
    const bool x11 = qt.display || !qEnvironmentVariable("DISPLAY").isEmpty();
    const bool wayland = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
    bool shows = platforms.isEmpty() && (x11 || wayland);
    for (const QString& platform : platforms) {
        // A platform's own options follow its name after ":".
        const QString plugin = platform.section(QLatin1Char(':'), 0, 0).trimmed();
        if (worksWithoutDisplay(plugin) || (plugin == QLatin1String("xcb") && x11) ||
            (plugin.startsWith(QLatin1String("wayland")) && wayland)) {
            shows = true;
        } else if (plugin != QLatin1String("xcb") && !plugin.startsWith(QLatin1String("wayland"))) {
            // A platform not known here is left for Qt to try.
            shows = true;
        }
    }
    if (shows)
        return QString();
    return QStringLiteral("quorix: ") +
           translated(
               "the window needs a display, and none is set (DISPLAY or WAYLAND_DISPLAY); "
               "to render buttons without one, use quorix-render (see quorix-render "
               "--help)") +
           QLatin1Char('\n');
}

void openStartFile(MainWindow& form, const StartOptions& options) {
    if (options.action != StartOptions::Action::Start || options.file.isEmpty())
        return;
    // The document keeps the full name, as from the Open dialog or the file manager. What goes
    // wrong is said on standard error as well, where the file was named.
    const QString path = QFileInfo(options.file).absoluteFilePath();
    form.setEchoMessagesToStandardError(true);
    form.dropFiles(std::vector<std::string>{path.toStdString()});
    form.setEchoMessagesToStandardError(false);
}

}  // namespace quorix
