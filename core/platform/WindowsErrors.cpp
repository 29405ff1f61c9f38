#include "core/archive/FileErrors.h"
#include "core/platform/PlatformErrors.h"
#include "core/platform/WindowsHandles.h"

#include <string_view>

namespace {

// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw-w64's headers do not name, and
// whose text not every system has (Wine's has not).
constexpr int kDirectoryNotSupported = 336;

} // namespace

std::string SystemReason(int error) {
    if (error == 0) return {};
    // The system's own text in English, whatever the user's language, as
    // errors read on POSIX; a system without the English texts gives none.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) {
        if (error == kDirectoryNotSupported) return "An operation is not supported on a directory";
        return "Windows error " + std::to_string(error);
    }
    std::wstring_view reason(text, length);
    // The texts end in a full stop and a line break, which a reason shown
    // after a path does not.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ' ||
                               reason.back() == L'.'))
        reason.remove_suffix(1);
    std::string utf8 = Utf8Text(reason);
    ::LocalFree(text);
    return utf8;
}

int LastSystemError() {
    return static_cast<int>(::GetLastError());
}

void ClearSystemError() {
    ::SetLastError(ERROR_SUCCESS);
}

const int kErrorExists = ERROR_ALREADY_EXISTS;
const int kErrorNameTooLong = ERROR_FILENAME_EXCED_RANGE;
const int kErrorIsFolder = kDirectoryNotSupported;

bool IsExistsError(int error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

bool IsMissingError(int error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
