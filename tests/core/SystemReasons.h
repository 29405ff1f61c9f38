#pragma once

#include "core/archive/FileErrors.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

// The system's words for the failures the tests cause, as the core passes
// them on: POSIX's strerror texts, or on Windows those of the codes the
// platform layer gives.
namespace rcftest {

#ifdef _WIN32
// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw-w64's headers do not name.
inline constexpr int kDirectoryNotSupported = 336;
inline std::string NotAFolderReason() {
    return SystemReason(ERROR_DIRECTORY);
}
inline std::string IsAFolderReason() {
    return SystemReason(kDirectoryNotSupported);
}
inline std::string NameTooLongReason() {
    return SystemReason(ERROR_FILENAME_EXCED_RANGE);
}
inline std::string MissingReason() {
    return SystemReason(ERROR_FILE_NOT_FOUND);
}
#else
inline std::string NotAFolderReason() {
    return "Not a directory";
}
inline std::string IsAFolderReason() {
    return "Is a directory";
}
inline std::string NameTooLongReason() {
    return "File name too long";
}
inline std::string MissingReason() {
    return "No such file or directory";
}
#endif

} // namespace rcftest
