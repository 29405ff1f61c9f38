/*
 * Makes a symbolic link and, for a folder only, falls back to a junction. Both paths first become
 * wide text with backslashes, and success is judged by the reparse point found at the place rather
 * than by the call's answer alone. SystemMakesLinks tries both kinds in a temporary folder.
 */
#include "testing/Links.h"

#include "testing/TempDir.h"
#include "testing/WideText.h"

#include <cstring>
#include <vector>
#include <windows.h>
#include <winioctl.h>

namespace rcftest {
namespace {

// SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE, for Windows 10 in developer mode.
constexpr DWORD kUnprivileged = 0x2;

// A symbolic link keeps its target as text, and following it does not turn slashes into
// backslashes.
std::wstring Wide(const std::string& path) {
    std::wstring wide = WideOf(path);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

bool IsReparsePoint(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The failure value has all bits set, the reparse bit too, so it must be ruled out first. The
    // attributes are those of the link itself, so a missing target does not matter.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The mount point reparse buffer of a junction, as winioctl.h leaves it to
// the DDK: tag, sizes, then the substitute and print names.
bool MakeJunction(const std::wstring& target, const std::wstring& at) {
    // A junction is an empty folder carrying a reparse point, so the folder comes first; this
    // fails if something already stands there.
    if (::CreateDirectoryW(at.c_str(), nullptr) == 0) return false;
    // Backup semantics are needed to open a folder at all, and the other flag opens the folder
    // itself rather than what it leads to.
    const HANDLE folder = ::CreateFileW(at.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    wchar_t full[MAX_PATH];
    const DWORD length = ::GetFullPathNameW(target.c_str(), MAX_PATH, full, nullptr);
    // The prefix names the path in the NT namespace, which takes absolute paths only; hence the
    // full path above.
    const std::wstring substitute = L"\\??\\" + std::wstring(full, length);
    const auto nameBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    constexpr WORD kHeaderBytes = 8;    // tag, data length, reserved
    constexpr WORD kNameFieldBytes = 8; // offsets and lengths of both names
    constexpr WORD kTerminators = 2 * sizeof(wchar_t);
    // The data length leaves out the 8 header bytes. For C:\t the substitute name has 8
    // characters, 16 bytes: the data take 8 + 16 + 4 = 28 and the buffer 36.
    const WORD dataBytes = kNameFieldBytes + nameBytes + kTerminators;
    std::vector<char> buffer(kHeaderBytes + dataBytes, '\0');
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD printOffset = nameBytes + sizeof(wchar_t);
    // Data length, reserved, then offset and length of the substitute name and of the print name.
    // The print name is empty and starts behind the first terminator; both terminators come from
    // the buffer's zero fill.
    const WORD fields[] = {dataBytes, 0, 0, nameBytes, printOffset, 0};
    std::memcpy(buffer.data(), &tag, sizeof tag);
    std::memcpy(buffer.data() + sizeof tag, fields, sizeof fields);
    std::memcpy(buffer.data() + sizeof tag + sizeof fields, substitute.data(), nameBytes);
    DWORD returned = 0;
    const BOOL set = ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                       static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    ::CloseHandle(folder);
    // Otherwise a plain folder would be left where the link was wanted.
    if (set == 0) ::RemoveDirectoryW(at.c_str());
    return set != 0;
}

} // namespace

bool MakeSymbolicLink(const std::string& target, const std::string& at, bool folder) {
    const std::wstring wideTarget = Wide(target);
    const std::wstring wideAt = Wide(at);
    const DWORD flags = kUnprivileged | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    // Wine says yes and makes nothing: only what stands there counts.
    if (::CreateSymbolicLinkW(wideAt.c_str(), wideTarget.c_str(), flags) != 0 && IsReparsePoint(wideAt))
        return true;
    return folder && MakeJunction(wideTarget, wideAt) && IsReparsePoint(wideAt);
}

bool SystemMakesLinks() {
    // Tried once per process and remembered. The file link leads to a missing target, which must
    // work as well.
    static const bool makes = [] {
        const TempDir probe;
        return MakeSymbolicLink(probe.Path(), probe.File("folder"), true) &&
               MakeSymbolicLink(probe.File("missing"), probe.File("file"), false);
    }();
    return makes;
}

} // namespace rcftest
