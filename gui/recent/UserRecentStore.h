#pragma once

#include "gui/recent/RecentStore.h"

#include <QString>

#include <memory>

// The store of the real program: the registry below HKEY_CURRENT_USER on
// Windows; elsewhere the INI file UserRecentStorePath().
std::shared_ptr<IRecentStore> CreateUserRecentStore();

// "<config>/Corvina Vaultscope/recent-files.ini", <config> being the user's
// generic configuration folder (~/.config on Linux). The generic folder is used
// rather than the per-application one because that one depends on the
// organisation and application names set elsewhere at start, and the list must
// be found again whatever they are. Empty when the host names no such folder.
QString UserRecentStorePath();
