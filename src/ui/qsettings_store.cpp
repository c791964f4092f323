/*
 * Backs SettingsStore with one QSettings object owned through settings_, and every read, write and
 * flush goes to it. Names are passed through as UTF-8 converted to QString, unchanged. Reads check
 * the stored variant's type, so a value of the wrong type reads as missing. flush() syncs and
 * reports only a failure to write.
 */
#include "ui/qsettings_store.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QVariant>

namespace quorix {

namespace {

QString keyName(const std::string& name) {
    return QString::fromStdString(name);
}

}  // namespace

QSettingsStore::QSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Vendrake"), QStringLiteral("Quorix"))) {
    // Without this, reads would also find values in organisation-wide or system-wide settings,
    // which this store must not consult.
    settings_->setFallbacksEnabled(false);
}

QSettingsStore::QSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {
    settings_->setFallbacksEnabled(false);
}

// Counts as existing when the settings file is on disk, even if empty, or when QSettings already
// holds keys that have no file behind them yet.
bool QSettingsStore::keyExists() {
    return QFileInfo::exists(settings_->fileName()) || !settings_->allKeys().isEmpty();
}

std::optional<std::string> QSettingsStore::readString(const std::string& name) {
    const QVariant value = settings_->value(keyName(name));
    // A value of another type under the same name, such as a byte array or a number, gives nullopt
    // rather than a converted string.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString().toStdString();
}

std::optional<std::vector<std::uint8_t>> QSettingsStore::readBinary(const std::string& name) {
    const QVariant value = settings_->value(keyName(name));
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void QSettingsStore::writeString(const std::string& name, const std::string& value) {
    settings_->setValue(keyName(name), QString::fromStdString(value));
}

void QSettingsStore::writeBinary(const std::string& name, std::span<const std::uint8_t> value) {
    settings_->setValue(keyName(name), QByteArray(reinterpret_cast<const char*>(value.data()),
                                                  static_cast<qsizetype>(value.size())));
}

// sync() writes pending values and rereads the file, so status() afterwards reflects this write.
Status QSettingsStore::flush() {
    settings_->sync();
    // FormatError only says that the file as found could not be parsed in full; the values are
    // written all the same. AccessError means they were not.
    if (settings_->status() == QSettings::AccessError) {
        // The message is translated under the context "quorix::QSettingsStore" and names the file
        // that could not be written.
        return Status::failure(QCoreApplication::translate("quorix::QSettingsStore",
                                                           "The settings could not be written "
                                                           "to %1.")
                                   .arg(settings_->fileName())
                                   .toStdString());
    }
    return Status::success();
}

}  // namespace quorix
