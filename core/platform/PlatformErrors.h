#pragma once

// The system's error codes as the core passes them on: errno on POSIX, the
// code of GetLastError on Windows. SystemReason (FileErrors.h) words them.

// The code of the last failing call of this thread into the system.
int LastSystemError();
// Forgets it, so that a call that fails without one leaves 0.
void ClearSystemError();

// The codes the core itself gives for what it refuses.
extern const int kErrorExists;      // something stands at the name already
extern const int kErrorNameTooLong; // one name longer than the host takes
extern const int kErrorIsFolder;    // a folder where a file was asked for

// Whether `error` says that something stands at the name already, or that
// the name or a folder on its way is missing.
bool IsExistsError(int error);
bool IsMissingError(int error);
