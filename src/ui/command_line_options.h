#pragma once

#include <QString>
#include <QStringList>

namespace quorix {

class MainWindow;

// What the window program's command line asks for:
//   quorix [FILE]          start, opening FILE as the Open command would
//   quorix -h | --help     print the usage
//   quorix -v | --version  print the version, the one quorix-render prints
struct StartOptions {
    enum class Action { Start, ShowHelp, ShowVersion, Fail };
    Action action = Action::Start;
    // With Start: the picture to open once the window is shown, or empty for a new picture.
    QString file;
    // With ShowHelp and ShowVersion the text for standard output; with Fail the error for
    // standard error. Each ends with a line break.
    QString text;
};

// Exit status of an unusable command line, as quorix-render's.
inline constexpr int kStartUsageError = 2;

// Reads the arguments, the program's name first. Strict reading refuses unknown options and more
// than one file. The first, lenient reading runs before the application object exists, so that
// --help and --version answer without a display; it ignores everything else, as Qt's own options
// (-platform NAME and the like) are still in the list then.
StartOptions parseStartOptions(const QStringList& arguments, bool strict);

// "quorix <version>".
QString quorixVersionText();

// Opens the picture the command line named, if any, in the shown main window. A file that cannot
// be opened gives the Open command's message and leaves the new picture.
void openStartFile(MainWindow& form, const StartOptions& options);

}  // namespace quorix
