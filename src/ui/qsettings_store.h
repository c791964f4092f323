#pragma once

#include <QSettings>
#include <QString>
#include <memory>

#include "ui/settings_store.h"

namespace quorix {

// The settings store as the platform's per-user settings of organisation "Vendrake",
// application "Quorix" (on Linux $XDG_CONFIG_HOME/Vendrake/Quorix.conf). Organisation-wide and
// system-wide files are not consulted.
class QSettingsStore : public SettingsStore {
  public:
    QSettingsStore();
    // An INI file at `fileName` instead of the platform's location.
    explicit QSettingsStore(const QString& fileName);

    QString fileName() const { return settings_->fileName(); }

    bool keyExists() override;
    std::optional<std::string> readString(const std::string& name) override;
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string& name) override;
    void writeString(const std::string& name, const std::string& value) override;
    void writeBinary(const std::string& name, std::span<const std::uint8_t> value) override;
    Status flush() override;

  private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace quorix
