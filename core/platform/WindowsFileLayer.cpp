#include "core/archive/FileLayer.h"

#include "core/archive/FileErrors.h"
#include "core/platform/PlatformErrors.h"
#include "core/platform/PlatformFiles.h"
#include "core/platform/WindowsHandles.h"

#include <algorithm>
#include <io.h>
#include <limits>
#include <new>

// The file layer on Windows. A file's identity is its volume's serial number
// and its file index; the archive is held open without FILE_SHARE_DELETE, so
// that nobody replaces or removes it while it is read, and a file that is to
// be replaced is first opened for DELETE: a sharing violation then says that
// a reader, of this process or another, holds it.

namespace {

// One call of ReadFile or WriteFile moves at most a DWORD's worth.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

// Others may go on reading and writing the archive, but not rename, replace
// or delete it while it is open.
constexpr DWORD kArchiveSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The most UTF-16 units of one name.
constexpr std::size_t kLongestWideName = 255;

// Everything for a file that is only looked at.
constexpr DWORD kAnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::uint64_t Combined(DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | low;
}

struct TIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    std::uint64_t Size = 0;
    DWORD Attributes = 0;
};

bool IdentityOf(HANDLE handle, TIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) == 0) return false;
    identity.Volume = info.dwVolumeSerialNumber;
    identity.Index = Combined(info.nFileIndexHigh, info.nFileIndexLow);
    identity.Size = Combined(info.nFileSizeHigh, info.nFileSizeLow);
    identity.Attributes = info.dwFileAttributes;
    return true;
}

bool IsFolderAttribute(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The full path of the part file `name` in the held folder `folder`.
std::wstring PartPath(int folder, const std::string& name) {
    return PathIn(folder, name);
}

} // namespace

void WriteAllTo(int handle, const void* buffer, std::size_t count) {
    const HANDLE system = SystemHandle(handle);
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        DWORD put = 0;
        const auto wanted = static_cast<DWORD>(std::min(count - done, kMostPerCall));
        if (::WriteFile(system, in + done, wanted, &put, nullptr) == 0) throw EWriteError(LastSystemError());
        if (put == 0) throw EWriteError();
        done += put;
    }
}

bool TruncateHandle(int handle, std::uint64_t size) {
    const HANDLE system = SystemHandle(handle);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFilePointerEx(system, at, nullptr, FILE_BEGIN) != 0 && ::SetEndOfFile(system) != 0;
}

std::optional<std::uint64_t> WritePosition(int handle) {
    const HANDLE system = SystemHandle(handle);
    if (::GetFileType(system) != FILE_TYPE_DISK) return std::nullopt;
    LARGE_INTEGER none{};
    LARGE_INTEGER at{};
    if (::SetFilePointerEx(system, none, &at, FILE_CURRENT) == 0) return std::nullopt;
    return static_cast<std::uint64_t>(at.QuadPart);
}

void CloseDescriptor(int handle) {
    ForgetHeldFolder(handle);
    ::_close(handle);
}

int OpenFolder(const std::string& path) {
    const std::wstring wide = WidePath(path);
    TOwnedHandle handle(::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      kArchiveSharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr));
    if (!handle.IsValid()) return -1;
    TIdentity identity;
    if (!IdentityOf(handle.Get(), identity)) return -1;
    if (!IsFolderAttribute(identity.Attributes)) {
        ::SetLastError(ERROR_DIRECTORY);
        return -1;
    }
    return HeldFolderOver(handle.Release(), wide);
}

std::string ResolvedPath(const std::string& path) {
    const TOwnedHandle handle(::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kAnySharing,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.IsValid()) return {};
    return Utf8Text(PathOfHandle(handle.Get()));
}

int MakeFolder(const std::string& path) {
    const std::wstring wide = WidePath(path);
    // The system's limit of one name, told as such also where the file
    // system below answers otherwise (Wine's says the path is missing).
    const std::size_t nameStart = wide.find_last_of(L'\\') + 1;
    if (wide.size() - nameStart > kLongestWideName) return ERROR_FILENAME_EXCED_RANGE;
    return ::CreateDirectoryW(wide.c_str(), nullptr) != 0 ? 0 : static_cast<int>(::GetLastError());
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && IsFolderAttribute(attributes);
}

bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}

TFile TFile::OpenRead(const std::string& path) {
    TOwnedHandle handle(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, kArchiveSharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsValid()) {
        const int error = LastSystemError();
        // Windows opens no folder as a file and says so as for any file it
        // may not open.
        throw EFOpenError(path, error == ERROR_ACCESS_DENIED && IsFolder(path) ? kErrorIsFolder : error);
    }
    TIdentity identity;
    if (!IdentityOf(handle.Get(), identity)) throw EFOpenError(path, LastSystemError());
    // A device or a pipe is nothing a reader can use.
    if (::GetFileType(handle.Get()) != FILE_TYPE_DISK || IsFolderAttribute(identity.Attributes))
        throw EFOpenError(path);
    const int descriptor = DescriptorOver(handle.Release());
    if (descriptor < 0) throw EFOpenError(path, LastSystemError());
    return TFile(descriptor, identity.Volume, identity.Index, identity.Size);
}

TFile TFile::Create(const std::string& path, const TFile* protect) {
    // DELETE as well, which a reader's handle does not share: the archive,
    // held by this process or another, then fails to open.
    TOwnedHandle handle(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsValid()) {
        const int error = LastSystemError();
        if (error == ERROR_SHARING_VIOLATION) throw EFCreateError(path);
        throw EFCreateError(path, error);
    }
    TIdentity identity;
    if (!IdentityOf(handle.Get(), identity) || ::GetFileType(handle.Get()) != FILE_TYPE_DISK)
        throw EFCreateError(path);
    const int descriptor = DescriptorOver(handle.Release());
    if (descriptor < 0) throw EFCreateError(path, LastSystemError());
    TFile file(descriptor, identity.Volume, identity.Index);
    if (protect != nullptr && protect->IsOpen() && file.SameFileAs(*protect)) throw EFCreateError(path);
    if (identity.Size > 0 && !file.TruncateTo(0)) throw EFCreateError(path, LastSystemError());
    return file;
}

void TFile::TakeSharedLock() {
    // OpenRead's sharing guards the file already: Create and CheckReplaceable
    // in any process fail to open it for DELETE while it is open.
}

std::uint64_t TFile::Size() const {
    LARGE_INTEGER size{};
    if (FHandle < 0 || ::GetFileSizeEx(SystemHandle(FHandle), &size) == 0) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t TFile::ReadAt(void* buffer, std::size_t count, std::uint64_t position) const {
    const HANDLE system = SystemHandle(FHandle);
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Each read says where it starts, so that readers on several threads
        // share the handle without a common position.
        OVERLAPPED at{};
        const std::uint64_t from = position + done;
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(std::min(count - done, kMostPerCall));
        if (::ReadFile(system, out + done, wanted, &got, &at) == 0) {
            // The end of the file is no failure, as on POSIX.
            if (::GetLastError() == ERROR_HANDLE_EOF) ::SetLastError(ERROR_SUCCESS);
            break;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

TPartFile TPartFile::CreateIn(int folder, const std::string& shownPath) {
    // Windows makes no file without a name: the part has a temporary one in
    // the same folder, and moves to its final name once it is whole.
    for (;;) {
        std::string name = TPartFile::NextTemporaryName();
        const std::wstring path = PartPath(folder, name);
        if (path.empty()) throw EFCreateError(shownPath, LastSystemError());
        // DELETE, so that Discard removes it through its handle, which asks
        // for no memory; shared for DELETE, so that it moves to its final
        // name while the handle stays open for that.
        TOwnedHandle handle(::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (handle.IsValid()) {
            const int descriptor = DescriptorOver(handle.Release());
            if (descriptor < 0) {
                ::DeleteFileW(path.c_str());
                throw EFCreateError(shownPath, LastSystemError());
            }
            return TPartFile(folder, std::move(name), TFile(descriptor, 0, 0));
        }
        const int error = LastSystemError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            throw EFCreateError(shownPath, error);
    }
}

void TPartFile::Discard() {
    // Also when memory has run out: the destructor gets here.
    if (FFile.IsOpen() && !FName.empty()) {
        FILE_DISPOSITION_INFO gone{TRUE};
        if (::SetFileInformationByHandle(SystemHandle(FFile.Handle()), FileDispositionInfo, &gone,
                                         sizeof gone) != 0) {
            FFile.Close();
            FName.clear();
            return;
        }
    }
    FFile.Close();
    if (FName.empty()) return;
    try {
        (void)::DeleteFileW(PartPath(FFolder, FName).c_str());
    } catch (const std::bad_alloc&) {
        // Without memory for its path the name stays: nothing can be asked
        // of the system about it.
    }
    FName.clear();
}

bool TPartFile::PlaceIfFree(const std::string& name, const std::string& shownPath) {
    const std::wstring from = PartPath(FFolder, FName);
    const std::wstring to = PathIn(FFolder, name);
    if (::MoveFileExW(from.c_str(), to.c_str(), 0) != 0) {
        FName.clear();
        FFile.Close();
        return true;
    }
    const int error = LastSystemError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    throw EFCreateError(shownPath, error);
}

void TPartFile::PlaceReplacing(const std::string& name, const std::string& shownPath) {
    const std::wstring from = PartPath(FFolder, FName);
    const std::wstring to = PathIn(FFolder, name);
    // The name is replaced, never the file it named: a hard link's other
    // names keep their bytes.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) == 0)
        throw EFCreateError(shownPath, LastSystemError());
    FName.clear();
    FFile.Close();
}

TReplaceable CheckReplaceable(int folder, const std::string& name, const std::string& shownPath,
                              const TFile* protect) {
    const std::wstring path = PathIn(folder, name);
    if (path.empty()) throw EFCreateError(shownPath, LastSystemError());
    TIdentity identity;
    {
        const TOwnedHandle look(
            ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kAnySharing, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!look.IsValid()) {
            const int error = LastSystemError();
            if (error == ERROR_FILE_NOT_FOUND) return TReplaceable::Missing;
            throw EFCreateError(shownPath, error);
        }
        if (!IdentityOf(look.Get(), identity)) throw EFCreateError(shownPath, LastSystemError());
    }
    if ((identity.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return TReplaceable::SymbolicLink;
    if (IsFolderAttribute(identity.Attributes)) throw EFCreateError(shownPath, kErrorIsFolder);
    if ((identity.Attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw EFCreateError(shownPath, ERROR_ACCESS_DENIED);
    // Our own archive is recognised by its identity as well as by its sharing.
    if (protect != nullptr && protect->IsOpen()) {
        TIdentity archive;
        if (IdentityOf(SystemHandle(protect->Handle()), archive) && archive.Volume == identity.Volume &&
            archive.Index == identity.Index)
            throw EFCreateError(shownPath);
    }
    const TOwnedHandle replace(::CreateFileW(path.c_str(), DELETE, kAnySharing, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!replace.IsValid()) {
        const int error = LastSystemError();
        if (error == ERROR_SHARING_VIOLATION) throw EFCreateError(shownPath);
        throw EFCreateError(shownPath, error);
    }
    return TReplaceable::File;
}
