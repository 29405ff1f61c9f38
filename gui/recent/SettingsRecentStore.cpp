#include "gui/recent/SettingsRecentStore.h"

#include "gui/recent/LegacyRecentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

namespace {

// QSettings gives a file it creates the default permissions but keeps those of
// a file it replaces, so a new list starts as an empty file of the owner's.
bool MakePrivateFile(const QString& path) {
    if (QFileInfo::exists(path)) return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString SettingName(const std::string& name) {
    return QString::fromStdString(name);
}

} // namespace

TSettingsRecentStore::TSettingsRecentStore(QString location, QSettings::Format format)
    : FLocation(std::move(location)), FFormat(format) {}

TSettingsRecentStore::~TSettingsRecentStore() {
    CloseKey();
}

bool TSettingsRecentStore::OpenKey(const std::string& keyPath, bool canCreate) {
    CloseKey();
    const QString group = QString::fromStdString(keyPath).replace(u'\\', u'/');
    if (FLocation.isEmpty() || group.isEmpty()) return false;
    if (IsFile() && canCreate && !MakePrivateFile(FLocation)) return false;

    auto settings = std::make_unique<QSettings>(FLocation, FFormat);
    settings->setAtomicSyncRequired(true);
    if (settings->status() == QSettings::AccessError) return false;
    if (IsFile()) {
        if (const std::optional<QSettings::SettingsMap> legacy = ReadLegacyRecentFile(FLocation)) {
            settings->clear();
            for (auto value = legacy->cbegin(); value != legacy->cend(); ++value)
                settings->setValue(value.key(), value.value());
        }
    }
    settings->beginGroup(group);
    // A converted file is still written when `settings` goes away here.
    if (!canCreate && settings->allKeys().isEmpty()) return false;
    FSettings = std::move(settings);
    return true;
}

bool TSettingsRecentStore::ValueExists(const std::string& name) {
    return FSettings && FSettings->contains(SettingName(name));
}

std::optional<std::string> TSettingsRecentStore::ReadString(const std::string& name) {
    if (!FSettings) return std::nullopt;
    const QVariant value = FSettings->value(SettingName(name));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    QString text = value.toString();
    if (const qsizetype zero = text.indexOf(QChar::Null); zero >= 0) text.truncate(zero);
    return text.toStdString();
}

bool TSettingsRecentStore::WriteString(const std::string& name, const std::string& value) {
    if (!FSettings) return false;
    FSettings->setValue(SettingName(name), QString::fromUtf8(value.c_str()));
    return FSettings->status() != QSettings::AccessError;
}

bool TSettingsRecentStore::DeleteValue(const std::string& name) {
    if (!ValueExists(name)) return false;
    FSettings->remove(SettingName(name));
    return true;
}

bool TSettingsRecentStore::CloseKey() {
    if (!FSettings) return true;
    // QSettings (Qt 6.4) writes an INI file while holding "<file>.lock", through
    // QSaveFile: the whole text goes to a new file in the same folder, is synced
    // to disk and then renamed over the old file, and with atomic sync required it
    // never falls back to rewriting the file in place, so a crash leaves either
    // the old list or the new one.
    FSettings->sync();
    const bool stored = FSettings->status() != QSettings::AccessError;
    FSettings.reset();
    return stored;
}
