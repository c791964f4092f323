#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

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

// Hands the guide to the desktop's browser and tells when that failed. On X11 and Wayland
// desktops the guide goes to xdg-open, whose exit status says whether a browser took it; Qt's
// desktop services start that program without waiting for its answer. Elsewhere, and where
// xdg-open is not installed, Qt's desktop services open it.
class UserGuideOpener : public QObject {
    Q_OBJECT
  public:
    explicit UserGuideOpener(QObject* parent);
    ~UserGuideOpener() override;

    // The program given the guide's address, which exits with status 0 once a browser has it;
    // empty for Qt's desktop services.
    void setOpenerProgram(const QString& program) { program_ = program; }
    const QString& openerProgram() const { return program_; }

    // Opens `file`. `failed` is called when the desktop refuses at once, or later, when the
    // opener program cannot start, crashes or exits with another status than 0.
    void open(const QString& file, const std::function<void()>& failed);

  private:
    QString program_;
};

}  // namespace quorix
