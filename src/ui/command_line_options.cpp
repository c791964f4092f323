#include "ui/command_line_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <string>
#include <vector>

#include "base/version.h"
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
        "  FILE            open this picture (BMP, PNG or JPEG) at start-up\n"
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

void openStartFile(MainWindow& form, const StartOptions& options) {
    if (options.action != StartOptions::Action::Start || options.file.isEmpty())
        return;
    // The document keeps the full name, as from the Open dialog or the file manager.
    const QString path = QFileInfo(options.file).absoluteFilePath();
    form.dropFiles(std::vector<std::string>{path.toStdString()});
}

}  // namespace quorix
