#include "core/archive/FileErrors.h"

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

EFOpenError::EFOpenError(const std::string& path, int error)
    : ECoreError("Datei " + path + " kann nicht geöffnet werden", path, SystemReason(error)) {}

EFCreateError::EFCreateError(const std::string& path, int error)
    : ECoreError("Datei " + path + " kann nicht erstellt werden", path, SystemReason(error)) {}

EReadError::EReadError(int error) : ECoreError("Stream-Lesefehler", {}, SystemReason(error)) {}

EWriteError::EWriteError(int error) : ECoreError("Stream-Schreibfehler", {}, SystemReason(error)) {}

ERangeError::ERangeError() : ECoreError("Fehler bei Bereichsprüfung") {}

EOutOfMemory::EOutOfMemory() : ECoreError("Zu wenig Arbeitsspeicher") {}
