#pragma once

#include <string>
#include <string_view>
#include <windows.h>

// What the Windows implementation files share: UTF-8 paths made UTF-16 for
// the system's wide calls, and the C runtime's descriptors over the system's
// handles. Only core/platform's Windows files include it.

// The most UTF-16 units of a path the system takes in its long form.
inline constexpr std::size_t kLongestPath = 32767;

// `path` (UTF-8, "/" or "\" separated, absolute or relative to the current
// folder) as the system's wide calls take it: absolute, with the "\\?\"
// prefix, so that paths longer than MAX_PATH work.
std::wstring WidePath(const std::string& path);
// `text` in UTF-16, each byte that is no UTF-8 as U+FFFD.
std::wstring WideText(std::string_view text);
// `text` in UTF-8.
std::string Utf8Text(std::wstring_view text);

// The system's handle under `descriptor`; INVALID_HANDLE_VALUE for none.
HANDLE SystemHandle(int descriptor);
// A descriptor over `handle`, which it then owns; -1, with `handle` closed,
// when the C runtime's table is full.
int DescriptorOver(HANDLE handle);

// The path of the open file or folder `handle` now, "\\?\"-prefixed; empty,
// with the system's error set, on failure.
std::wstring PathOfHandle(HANDLE handle);

// A descriptor over the folder `handle`, opened at `path` (its long form),
// which it then owns; -1, with `handle` closed, when the C runtime's table
// is full. The path is kept with it until CloseDescriptor: the folder is
// held without FILE_SHARE_DELETE, so that it stays the folder's path, and
// Wine cannot tell a long one from the handle.
int HeldFolderOver(HANDLE handle, const std::wstring& path);
// Forgets the path of a held folder; nothing for another descriptor.
void ForgetHeldFolder(int descriptor);
// The path of the held folder `folder`, "\\?\"-prefixed; empty on failure.
std::wstring PathOfFolder(int folder);
// PathOfFolder of `folder` + "\" + `name`; empty, with
// ERROR_FILENAME_EXCED_RANGE, when that is longer than kLongestPath.
std::wstring PathIn(int folder, std::string_view name);

// A system handle that closes itself.
class TOwnedHandle {
  public:
    explicit TOwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : FHandle(handle) {}
    ~TOwnedHandle() { Reset(); }
    TOwnedHandle(const TOwnedHandle&) = delete;
    TOwnedHandle& operator=(const TOwnedHandle&) = delete;
    bool IsValid() const { return FHandle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return FHandle; }
    // Gives the handle up to the caller, who closes it.
    HANDLE Release() {
        const HANDLE handle = FHandle;
        FHandle = INVALID_HANDLE_VALUE;
        return handle;
    }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE);

  private:
    HANDLE FHandle;
};
