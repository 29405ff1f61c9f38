#include "core/platform/PlatformFolders.h"

#include "core/platform/WindowsHandles.h"

#include <deque>

namespace {

// The C runtime's table of descriptors, over which every held folder is one:
// 2,048 entries in msvcrt.
constexpr std::size_t kRuntimeDescriptors = 2048;

// A folder on the way is held without FILE_SHARE_DELETE, so that nobody can
// rename or replace it while the handle is open; it is only ever a starting
// point for the names below it.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Opens the folder at `path` into `handle`, the last component of it not
// followed when `followLast` is false, and says what it found.
TFolderOpening OpenFolderAt(const std::wstring& path, bool followLast, TOwnedHandle& handle) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLast) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    handle.Reset(
        ::CreateFileW(path.c_str(), kFolderAccess, kFolderSharing, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!handle.IsValid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TFolderOpening::Missing
                                                                              : TFolderOpening::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle.Get(), &info) == 0) return TFolderOpening::Failed;
    // A symbolic link, a junction and every other reparse point stand for
    // somewhere else, which the folder's name does not say. The handle's
    // attributes say so on Windows; Wine tells the links of its host's file
    // system only by the path's, and the held folder is what the path names.
    if (!followLast && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return TFolderOpening::SymbolicLink;
    const DWORD named = ::GetFileAttributesW(path.c_str());
    if (!followLast && named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return TFolderOpening::SymbolicLink;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetLastError(ERROR_DIRECTORY);
        return TFolderOpening::Failed;
    }
    return TFolderOpening::Opened;
}

// The descriptor over the folder `handle` opened at `path`.
TFolderHandle Held(TOwnedHandle& handle, const std::wstring& path) {
    const int descriptor = HeldFolderOver(handle.Release(), path);
    return {descriptor >= 0 ? TFolderOpening::Opened : TFolderOpening::Failed, descriptor};
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

int HoldFolder(const std::string& path) {
    const std::wstring wide = WidePath(path);
    TOwnedHandle handle;
    if (OpenFolderAt(wide, true, handle) != TFolderOpening::Opened) return -1;
    return Held(handle, wide).Handle;
}

TFolderHandle OpenFolderBeneath(int folder, std::string_view relative) {
    std::wstring path = PathOfFolder(folder);
    if (path.empty()) return {TFolderOpening::Failed, -1};
    // A path the system cannot take is refused before any folder on it is
    // opened, which costs a walk as long as the path.
    if (path.size() + relative.size() > kLongestPath) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return {TFolderOpening::Failed, -1};
    }
    // Each folder on the way stays held until the walk ends, so that none of
    // them is renamed or replaced under it.
    std::deque<TOwnedHandle> held;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = start;
        while (end < relative.size() && !IsSeparator(relative[end]))
            ++end;
        const std::string_view component = relative.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            ::SetLastError(ERROR_INVALID_NAME);
            return {TFolderOpening::Failed, -1};
        }
        // A drive's root ends in its separator already.
        if (path.back() != L'\\') path += L'\\';
        path += WideText(component);
        const TFolderOpening opened = OpenFolderAt(path, false, held.emplace_back());
        if (opened != TFolderOpening::Opened) return {opened, -1};
    }
    if (!held.empty()) return Held(held.back(), path);
    // The folder itself, as a handle of its own.
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (::DuplicateHandle(::GetCurrentProcess(), SystemHandle(folder), ::GetCurrentProcess(), &copy, 0, FALSE,
                          DUPLICATE_SAME_ACCESS) == 0)
        return {TFolderOpening::Failed, -1};
    TOwnedHandle itself(copy);
    return Held(itself, path);
}

TFolderMaking MakeFolderIn(int folder, const std::string& name) {
    const std::wstring path = PathIn(folder, name);
    if (path.empty()) return TFolderMaking::Failed;
    if (::CreateDirectoryW(path.c_str(), nullptr) != 0) return TFolderMaking::Made;
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? TFolderMaking::Existed : TFolderMaking::Failed;
}

bool IsLinkIn(int folder, std::string_view name) {
    if (name.empty()) return false;
    const std::wstring path = PathIn(folder, name);
    // The attributes of a reparse point are its own, not those of where it
    // leads.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::optional<std::size_t> OpenHandleLimit() {
    return kRuntimeDescriptors;
}
