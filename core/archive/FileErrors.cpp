/*
 * Supplies the fixed German texts that what() returns; only the errors for opening and creating a
 * file build theirs around the path they are given.
 */
#include "core/archive/FileErrors.h"

EFOpenError::EFOpenError(const std::string& path)
    : ECoreError("Datei " + path + " kann nicht geöffnet werden") {}

EFCreateError::EFCreateError(const std::string& path)
    : ECoreError("Datei " + path + " kann nicht erstellt werden") {}

EReadError::EReadError() : ECoreError("Stream-Lesefehler") {}

EWriteError::EWriteError() : ECoreError("Stream-Schreibfehler") {}

ERangeError::ERangeError() : ECoreError("Fehler bei Bereichsprüfung") {}

EOutOfMemory::EOutOfMemory() : ECoreError("Zu wenig Arbeitsspeicher") {}
