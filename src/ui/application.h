#pragma once

#include <QApplication>
#include <QString>
#include <functional>
#include <string>

namespace quorix {

// The application object: names, looks, and the general error report. A failure that escapes
// an event handler is caught here, shown through the error reporter, and the program goes on.
class QuorixApplication : public QApplication {
    Q_OBJECT
  public:
    QuorixApplication(int& argc, char** argv);

    // Receives the text of every failure that escapes an event handler.
    void setErrorReporter(std::function<void(const std::string&)> reporter) {
        reporter_ = std::move(reporter);
    }

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    std::function<void(const std::string&)> reporter_;
};

// Application title "Quorix", organisation "Vendrake" (where the settings live), the Fusion
// style, the Chinese texts (the default language, see language.h), and the font "宋体" at 12 pixels
// with the installed CJK font in its place where it is missing. The application's display name is
// left unset: it would be appended to every window title.
void applyApplicationLooks(QApplication& app);

// Layouts and the canvas are in device pixels, never scaled with the display's resolution: turns
// Qt's high-DPI scaling off unless the user's environment asks for it. Must run before the
// application object exists.
void useDevicePixels();

// The main windows' font: "宋体" at a character height of 12 pixels, falling back to the
// installed CJK font.
QFont quorixFont();

}  // namespace quorix
