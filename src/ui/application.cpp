#include "ui/application.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>
#include <exception>

namespace quorix {

QuorixApplication::QuorixApplication(int& argc, char** argv) : QApplication(argc, argv) {
    applyApplicationLooks(*this);
}

bool QuorixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (reporter_)
            reporter_(error.what());
    } catch (...) {
        if (reporter_)
            reporter_("An unexpected error occurred.");
    }
    return false;
}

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

void applyApplicationLooks(QApplication& app) {
    QCoreApplication::setOrganizationName(QStringLiteral("Vendrake"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorix"));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QApplication::setFont(quorixFont());
    // Qt's own buttons and dialogs in Chinese, like every other text of the windows.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace quorix
