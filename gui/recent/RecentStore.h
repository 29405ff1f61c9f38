#pragma once

#include <optional>
#include <string>

// Where the recent-files list lives between runs: string values under one key
// below the current user's root. The operations are those of the Windows
// registry; TSettingsRecentStore keeps them in QSettings, the registry itself on
// Windows and an INI file elsewhere.
// At most one key is open at a time; opening another closes the first.
//
// Strings are UTF-8, the host's stand-in for the Windows ANSI code page.
class IRecentStore {
  public:
    virtual ~IRecentStore() = default;

    // Opens `keyPath` (components separated by backslashes, no leading one)
    // below the user's root. With canCreate a missing key is created, otherwise
    // a missing key fails. False when the key cannot be opened or created.
    virtual bool OpenKey(const std::string& keyPath, bool canCreate) = 0;

    // False when no key is open.
    virtual bool ValueExists(const std::string& name) = 0;

    // The value as a string, ending at its first zero character. Nothing when
    // the value is missing, is not a string, or cannot be read.
    virtual std::optional<std::string> ReadString(const std::string& name) = 0;

    // Writes a string value (up to its first zero character), replacing any
    // value of that name. False on failure.
    virtual bool WriteString(const std::string& name, const std::string& value) = 0;

    virtual bool DeleteValue(const std::string& name) = 0;

    // Closes the open key, if any. False when what was written to it could not
    // be stored.
    virtual bool CloseKey() = 0;
};
