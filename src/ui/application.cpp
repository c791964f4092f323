/*
 * Sets up the Qt application: its names, the Fusion style, the 12-pixel font and Chinese as the
 * starting language. It catches exceptions thrown by event handlers and passes their message on,
 * and it can turn off high-DPI scaling.
 */
#include "ui/application.h"

#include <QFont>
#include <QStyleFactory>
#include <exception>

#include "ui/language.h"

namespace quorix {

QuorixApplication::QuorixApplication(int& argc, char** argv) : QApplication(argc, argv) {
    applyApplicationLooks(*this);
}

// An exception from any event handler stops here: reporter_, when set, gets its message, and the
// event counts as not handled.
bool QuorixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (reporter_)
            reporter_(error.what());
    } catch (...) {
        if (reporter_)
            reporter_(tr("An unexpected error occurred.").toStdString());
    }
    return false;
}

// A value the user already set for either variable is left alone.
void useDevicePixels() {
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING") &&
        !qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
}

QFont quorixFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(12);
    return font;
}

void applyApplicationLooks(QApplication&) {
    QCoreApplication::setOrganizationName(QStringLiteral("Vendrake"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorix"));
    // When Fusion cannot be created, the platform's default style stays.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QApplication::setFont(quorixFont());
    // Chinese until the command line or the settings ask for another language.
    useLanguage(UiLanguage::Chinese);
}

}  // namespace quorix
