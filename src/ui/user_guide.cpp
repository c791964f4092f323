/*
 * Finds the HTML user guide beside the program, sets the application's identity for the desktop,
 * and hands the guide to a browser. The opener picks its route once, in the constructor, from the
 * platform name. Each call to open then takes one of two routes. Either it asks Qt's desktop
 * services and reports a refusal at once, or it starts a child QProcess whose errorOccurred or
 * finished signal reports failure later and schedules the process's deletion. The destructor
 * detaches any opener process still running, so that the process outlives the opener.
 */
#include "ui/user_guide.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "base/version.h"

namespace quorix {

// The installed path comes first, so it wins when both files exist. cleanPath folds away the '..'
// segments and doubled separators that the joined relative paths may hold.
QStringList userGuideCandidates(const QString& programFolder) {
    return {
        QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(QUORIX_INSTALLED_GUIDE)),
        QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(QUORIX_BUILT_GUIDE))};
}

QString findUserGuide(const QString& programFolder) {
    for (const QString& candidate : userGuideCandidates(programFolder)) {
        // isFile is false for a folder or a missing path, so a folder with the guide's name is
        // passed over and the next candidate is tried.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

void applyDesktopIdentity() {
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vendrake.quorix"));
    // fromTheme gives a null icon when the current theme has no icon of that name; the window icon
    // is then left as Qt's default.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("quorix"));
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}

UserGuideOpener::UserGuideOpener(QObject* parent) : QObject(parent) {
    const QString platform = QGuiApplication::platformName();
    // findExecutable returns an empty string when xdg-open is not on the search path. program_
    // then stays empty and open falls back to desktop services.
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        program_ = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

UserGuideOpener::~UserGuideOpener() {
    // An opener still running may be the browser itself (xdg-open runs some browsers in its own
    // process); deleting its QProcess would kill it. It is left to run on its own.
    for (QProcess* process : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (process->state() == QProcess::NotRunning)
            continue;
        // disconnect drops the lambdas that capture this opener's context and the caller's failed
        // callback. setParent(nullptr) keeps QObject's deletion of children from destroying, and
        // so killing, the running process.
        process->disconnect();
        process->setParent(nullptr);
    }
}

void UserGuideOpener::open(const QString& file, const std::function<void()>& failed) {
    const QUrl url = QUrl::fromLocalFile(file);
    if (program_.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            failed();
        return;
    }
    // Parented to the opener, so the destructor finds it among its direct children while it runs.
    auto* process = new QProcess(this);
    process->setProgram(program_);
    process->setArguments({url.toString()});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A process that cannot start reports only this error; every other ends in finished.
    connect(process, &QProcess::errorOccurred, this,
            [process, failed](QProcess::ProcessError error) {
                // A crash still emits finished, whose handler calls failed, so only FailedToStart
                // is handled here; handling both would call failed twice for one crash.
                if (error != QProcess::FailedToStart)
                    return;
                process->deleteLater();
                failed();
            });
    connect(process, &QProcess::finished, this,
            [process, failed](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                // A crash gives CrashExit whatever the code. A normal exit with a code other than
                // 0 means xdg-open did not get the guide to a browser.
                if (status != QProcess::NormalExit || code != 0)
                    failed();
            });
    process->start();
}

}  // namespace quorix
