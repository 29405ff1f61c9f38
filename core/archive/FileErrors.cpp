/*
 * Builds the German message of each file error and passes path and system reason to ECoreError
 * separately, so what() never includes the reason, and a stream error starts without a path.
 */
#include "core/archive/FileErrors.h"

EFOpenError::EFOpenError(const std::string& path, int error)
    : ECoreError("Datei " + path + " kann nicht geöffnet werden", path, SystemReason(error)) {}

EFCreateError::EFCreateError(const std::string& path, int error)
    : ECoreError("Datei " + path + " kann nicht erstellt werden", path, SystemReason(error)) {}

EReadError::EReadError(int error) : ECoreError("Stream-Lesefehler", {}, SystemReason(error)) {}

EWriteError::EWriteError(int error) : ECoreError("Stream-Schreibfehler", {}, SystemReason(error)) {}

ERangeError::ERangeError() : ECoreError("Fehler bei Bereichsprüfung") {}

EOutOfMemory::EOutOfMemory() : ECoreError("Zu wenig Arbeitsspeicher") {}
