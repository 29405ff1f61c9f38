#include "core/archive/FileErrors.h"
#include "core/platform/PlatformErrors.h"

#include <cerrno>
#include <cstring>
#include <locale.h>

std::string SystemReason(int error) {
    if (error == 0) return {};
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    // Untranslated by design, and safe on any thread.
    if (const char* text = ::strerrordesc_np(error)) return text;
    return "Unknown error " + std::to_string(error);
#else
    // The C locale's texts are English; the user's locale never reaches them.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    if (cLocale == locale_t{}) return "Unknown error " + std::to_string(error);
    return ::strerror_l(error, cLocale);
#endif
}

int LastSystemError() {
    return errno;
}

void ClearSystemError() {
    errno = 0;
}

const int kErrorExists = EEXIST;
const int kErrorNameTooLong = ENAMETOOLONG;
const int kErrorIsFolder = EISDIR;

bool IsExistsError(int error) {
    return error == EEXIST;
}

bool IsMissingError(int error) {
    return error == ENOENT;
}
