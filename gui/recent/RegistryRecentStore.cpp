/*
 * Keeps the recent-files list in the Windows registry through the wide-character API. OpenKey
 * stores a handle in FKey, the value methods work on that handle, and CloseKey releases it; with
 * no key open they report failure without calling the API. Names and text pass through Widen on
 * the way in, and text that is read comes back through Narrow.
 */
#ifdef _WIN32

#include "gui/recent/RegistryRecentStore.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Converts in two calls, the first measuring and the second filling. The explicit length leaves
// the terminator out of the count, and empty text returns early because the API rejects a zero
// length.
std::wstring Widen(const std::string& utf8) {
    const std::string text = utf8.c_str(); // up to the first zero character
    if (text.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

} // namespace

TRegistryRecentStore::~TRegistryRecentStore() {
    CloseKey();
}

bool TRegistryRecentStore::OpenKey(const std::string& keyPath, bool canCreate) {
    // Closed even if the open below fails, so a failed call leaves no key open, and the old handle
    // is not lost when FKey is overwritten.
    CloseKey();
    const std::wstring path = Widen(keyPath);
    HKEY key = nullptr;
    const LONG result = canCreate
                            ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                            : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS) return false;
    FKey = key;
    return true;
}

bool TRegistryRecentStore::ValueExists(const std::string& name) {
    if (FKey == nullptr) return false;
    // Asks for neither type nor data, so a value that ReadString rejects, such as a number, still
    // exists here.
    return RegQueryValueExW(FKey, Widen(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<std::string> TRegistryRecentStore::ReadString(const std::string& name) {
    if (FKey == nullptr) return std::nullopt;
    const std::wstring valueName = Widen(name);
    // The value may grow between asking for its size and reading it; then ask again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        LONG result = RegQueryValueExW(FKey, valueName.c_str(), nullptr, &type, nullptr, &size);
        if (result != ERROR_SUCCESS || !IsStringType(type)) return std::nullopt;
        // One spare character keeps the text terminated when the stored value is not.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
        // Offers all but the last character. For a stored size of 10 bytes the buffer has 7
        // characters and 12 bytes are offered, so the seventh stays zero.
        DWORD bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        result = RegQueryValueExW(FKey, valueName.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (result == ERROR_MORE_DATA) continue;
        // The type is checked again because the value may have been replaced between the two
        // calls.
        if (result != ERROR_SUCCESS || !IsStringType(type)) return std::nullopt;
        return Narrow(std::wstring(buffer.data())); // ends at the first zero character
    }
    return std::nullopt;
}

bool TRegistryRecentStore::WriteString(const std::string& name, const std::string& value) {
    if (FKey == nullptr) return false;
    const std::wstring text = Widen(value);
    // The size is in bytes and includes the terminator: "ab" gives (2 + 1) * 2 = 6.
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(FKey, Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          bytes) == ERROR_SUCCESS;
}

bool TRegistryRecentStore::DeleteValue(const std::string& name) {
    if (FKey == nullptr) return false;
    return RegDeleteValueW(FKey, Widen(name).c_str()) == ERROR_SUCCESS;
}

bool TRegistryRecentStore::CloseKey() {
    if (FKey == nullptr) return true;
    const LONG result = RegCloseKey(FKey);
    // Cleared even when closing failed, so the destructor does not close the same handle twice.
    FKey = nullptr;
    return result == ERROR_SUCCESS;
}

#endif
