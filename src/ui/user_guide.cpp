#include "ui/user_guide.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

#include "base/version.h"

namespace quorix {

QStringList userGuideCandidates(const QString& programFolder) {
    return {
        QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(QUORIX_INSTALLED_GUIDE)),
        QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(QUORIX_BUILT_GUIDE))};
}

QString findUserGuide(const QString& programFolder) {
    for (const QString& candidate : userGuideCandidates(programFolder)) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

void applyDesktopIdentity() {
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vendrake.quorix"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("quorix"));
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}

}  // namespace quorix
