#pragma once

#include <QString>
#include <QStringList>

namespace quorix {

// Where the HTML user guide may be, best first, for a program in `programFolder`: the installed
// guide (share/doc/quorix/guide.html beside the program's bin folder), then the one the build
// makes in its docs folder, for a program in the build's folder. Both are found relative to
// `programFolder`.
QStringList userGuideCandidates(const QString& programFolder);

// The first of the candidates that is a file, or an empty string when there is none.
QString findUserGuide(const QString& programFolder);

// The program's identity for the desktop: its version, the name of its desktop entry (which the
// window system matches the windows with) and the installed application icon for every window.
void applyDesktopIdentity();

}  // namespace quorix
