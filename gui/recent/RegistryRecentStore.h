#pragma once

#ifdef _WIN32

#include "gui/recent/RecentStore.h"

struct HKEY__; // the registry's key handle, as <windows.h> declares it

// The recent-files store on Windows: the registry below HKEY_CURRENT_USER.
// Keys are opened with full access, for reading as well as for writing; created
// keys are non-volatile. Values are written as REG_SZ with their terminating
// zero; REG_EXPAND_SZ is read too, unexpanded. Strings cross the API as UTF-16
// and are UTF-8 on our side, so no character is lost to the ANSI code page.
class TRegistryRecentStore : public IRecentStore {
  public:
    TRegistryRecentStore() = default;
    ~TRegistryRecentStore() override;
    TRegistryRecentStore(const TRegistryRecentStore&) = delete;
    TRegistryRecentStore& operator=(const TRegistryRecentStore&) = delete;

    bool OpenKey(const std::string& keyPath, bool canCreate) override;
    bool ValueExists(const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& name) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    bool DeleteValue(const std::string& name) override;
    bool CloseKey() override;

  private:
    HKEY__* FKey = nullptr;
};

#endif
