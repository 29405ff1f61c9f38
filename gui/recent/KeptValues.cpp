#include "gui/recent/KeptValues.h"

#include "gui/recent/RecentStore.h"

namespace {

// The key the recent-files list uses.
const std::string kSettingsKey = "Software\\Corvina Vaultscope";

} // namespace

std::optional<std::string> ReadKeptValue(IRecentStore& store, const std::string& name) {
    if (!store.OpenKey(kSettingsKey, false)) return std::nullopt;
    std::optional<std::string> value = store.ReadString(name);
    store.CloseKey();
    return value;
}

void KeepValue(IRecentStore& store, const std::string& name, const std::string& value) {
    if (!store.OpenKey(kSettingsKey, true)) return;
    store.WriteString(name, value);
    store.CloseKey();
}
