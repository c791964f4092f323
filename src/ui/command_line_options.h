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

// Reads the arguments, the program's name first. Strict reading refuses unknown options, an
// option without the value it needs (--lang) and more than one file. The first, lenient reading
// runs before the application object exists, so that
// --help and --version answer without a display; it ignores everything else, as Qt's own options
// (-platform NAME and the like) are still in the list then.
StartOptions parseStartOptions(const QStringList& arguments, bool strict);

// Reads the whole command line as typed, before the application object exists: Qt's own options
// (-platform NAME, -style NAME, -reverse and the others QApplication takes, with one or two
// leading dashes) are set aside, one of them that needs a value and has none is refused, and the
// rest is read strictly.
StartOptions parseCommandLine(const QStringList& arguments);

// Exit status when the window cannot be shown for want of a display.
inline constexpr int kStartNoDisplay = 1;

// Empty when the window can be shown; otherwise the line for standard error that says it needs a
// display. The window needs one unless the platform chosen with -platform or QT_QPA_PLATFORM
// works without (offscreen, minimal, vnc, linuxfb, eglfs); for xcb that is DISPLAY (or -display
// NAME), for wayland WAYLAND_DISPLAY, and for no choice either of them.
QString missingDisplayText(const QStringList& arguments);

// "quorix <version>".
QString quorixVersionText();

// Opens the picture the command line named, if any, in the shown main window. A file that cannot
// be opened gives the Open command's message and leaves the new picture.
void openStartFile(MainWindow& form, const StartOptions& options);

}  // namespace quorix
