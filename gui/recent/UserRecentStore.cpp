/*
 * Chooses where the program keeps its recent files; both platforms get a TSettingsRecentStore,
 * differing only in location and format.
 */
#include "gui/recent/UserRecentStore.h"

#include "gui/recent/SettingsRecentStore.h"

#include <QStandardPaths>

QString UserRecentStorePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Otherwise the path would start at the file system's root; TSettingsRecentStore opens no key
    // for an empty location.
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/Corvina Vaultscope/recent-files.ini");
}

std::shared_ptr<IRecentStore> CreateUserRecentStore() {
#ifdef _WIN32
    return std::make_shared<TSettingsRecentStore>(QStringLiteral("HKEY_CURRENT_USER"),
                                                  QSettings::NativeFormat);
#else
    return std::make_shared<TSettingsRecentStore>(UserRecentStorePath(), QSettings::IniFormat);
#endif
}
