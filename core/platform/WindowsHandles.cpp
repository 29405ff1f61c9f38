/*
 * Converts text and paths between UTF-8 and the system's UTF-16, and ties system handles to C
 * runtime descriptors. A folder registered through HeldFolderOver has its path stored in a
 * mutex-guarded map under its descriptor. PathIn builds a child's path from PathOfFolder, which
 * reads that map first and asks the system about the handle only when there is no entry. An entry
 * stays until ForgetHeldFolder erases it, and since the runtime reuses descriptor numbers, a stale
 * one would answer for a different folder.
 */
#include "core/platform/WindowsHandles.h"

#include <fcntl.h>
#include <io.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

// The paths of the held folders, by descriptor; writers on several threads
// hold folders at once.
std::mutex gHeldFoldersLock;
std::unordered_map<int, std::wstring> gHeldFolders;

bool HasLongPathPrefix(std::wstring_view path) {
    return path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix;
}

} // namespace

std::wstring WideText(std::string_view text) {
    if (text.empty()) return {};
    // The explicit size keeps the terminating null out of the count; a size of 0 would make the
    // call fail, hence the early return.
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8Text(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                             0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length,
                          nullptr, nullptr);
    return utf8;
}

std::wstring WidePath(const std::string& path) {
    std::wstring wide = WideText(path);
    // Comes before the prefix test because a prefixed path no longer has "/" read as a separator.
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    if (wide.empty() || HasLongPathPrefix(wide)) return wide;
    // The prefix turns off the system's own clean-up of a path, so the path
    // is made absolute and clean first.
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return wide;
    // This length counts the terminating null, the next call's does not: "C:\a" gives 5, then 4. A
    // result of 5 or more there means the path grew in between, as when the current folder
    // changed.
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return wide;
    full.resize(written);
    // "\\server\share" becomes "\\?\UNC\server\share".
    if (full.substr(0, 2) == L"\\\\") return std::wstring(kLongUncPrefix) + full.substr(2);
    return std::wstring(kLongPathPrefix) + full;
}

HANDLE SystemHandle(int descriptor) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

int DescriptorOver(HANDLE handle) {
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return descriptor;
}

std::wstring PathOfHandle(HANDLE handle) {
    // Most paths fit the short buffer; a longer one is asked again with room
    // for the longest, as Wine fails a short buffer instead of telling the
    // length it needs.
    for (const std::size_t size : {std::size_t{MAX_PATH}, kLongestPath + 1}) {
        std::vector<wchar_t> buffer(size);
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // On success the length leaves out the null, so it is below the buffer's size; otherwise
        // it is the size needed.
        if (length > 0 && length < buffer.size()) return std::wstring(buffer.data(), length);
    }
    return {};
}

int HeldFolderOver(HANDLE handle, const std::wstring& path) {
    const int descriptor = DescriptorOver(handle);
    if (descriptor < 0) return descriptor;
    // Storing the path can throw for lack of memory; closing the descriptor then also closes the
    // handle it owns.
    try {
        const std::lock_guard lock(gHeldFoldersLock);
        gHeldFolders.insert_or_assign(descriptor, path);
    } catch (...) {
        ::_close(descriptor);
        throw;
    }
    return descriptor;
}

void ForgetHeldFolder(int descriptor) {
    const std::lock_guard lock(gHeldFoldersLock);
    gHeldFolders.erase(descriptor);
}

std::wstring PathOfFolder(int folder) {
    {
        const std::lock_guard lock(gHeldFoldersLock);
        // Copied under the lock, as another thread may erase the entry afterwards.
        if (const auto held = gHeldFolders.find(folder); held != gHeldFolders.end()) return held->second;
    }
    return PathOfHandle(SystemHandle(folder));
}

std::wstring PathIn(int folder, std::string_view name) {
    std::wstring path = PathOfFolder(folder);
    if (path.empty()) return path;
    // A drive root such as "\\?\C:\" already ends in a separator.
    if (path.back() != L'\\') path += L'\\';
    path += WideText(name);
    if (path.size() > kLongestPath) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return {};
    }
    return path;
}

void TOwnedHandle::Reset(HANDLE handle) {
    if (FHandle != INVALID_HANDLE_VALUE) ::CloseHandle(FHandle);
    FHandle = handle;
}
