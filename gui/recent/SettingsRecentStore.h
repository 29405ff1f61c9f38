#pragma once

#include "gui/recent/RecentStore.h"

#include <QSettings>
#include <QString>

#include <memory>

// The recent-files store on QSettings: a key is a settings group, its path's
// backslashes made slashes, and a value a setting in it. On Windows the
// location is the registry root "HKEY_CURRENT_USER" in QSettings::NativeFormat,
// where QSettings writes a string as REG_SZ and reads REG_EXPAND_SZ unexpanded;
// elsewhere it is an INI file in QSettings::IniFormat.
//
// A setting that is not a string (a number in the registry, a list or a
// "@Variant" in an INI file) exists but reads as nothing. A group exists only
// while it holds a setting, so a key left without values counts as missing.
// Value names compare as the format does: ignoring case in the registry,
// exactly in an INI file.
//
// An INI file in the layout of earlier versions (LegacyRecentFile.h) is taken
// over when a key is first opened and written in QSettings' layout when it is
// closed. A new INI file is readable by its owner only.
class TSettingsRecentStore : public IRecentStore {
  public:
    explicit TSettingsRecentStore(QString location, QSettings::Format format = QSettings::IniFormat);
    ~TSettingsRecentStore() override;
    TSettingsRecentStore(const TSettingsRecentStore&) = delete;
    TSettingsRecentStore& operator=(const TSettingsRecentStore&) = delete;

    const QString& Location() const { return FLocation; }

    bool OpenKey(const std::string& keyPath, bool canCreate) override;
    bool ValueExists(const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& name) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    bool DeleteValue(const std::string& name) override;
    bool CloseKey() override;

  private:
    bool IsFile() const { return FFormat == QSettings::IniFormat; }

    QString FLocation;
    QSettings::Format FFormat;
    std::unique_ptr<QSettings> FSettings; // while a key is open, inside its group
};
