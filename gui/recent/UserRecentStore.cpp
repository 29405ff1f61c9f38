#include "gui/recent/UserRecentStore.h"

#ifdef _WIN32
#include "gui/recent/RegistryRecentStore.h"
#else
#include "gui/recent/IniRecentStore.h"
#endif

#include <QStandardPaths>
#include <QString>

std::string UserRecentStorePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty()) return {};
    return (folder + QStringLiteral("/Corvina Vaultscope/recent-files.ini")).toStdString();
}

std::shared_ptr<IRecentStore> CreateUserRecentStore() {
#ifdef _WIN32
    return std::make_shared<TRegistryRecentStore>();
#else
    return std::make_shared<TIniRecentStore>(UserRecentStorePath());
#endif
}
