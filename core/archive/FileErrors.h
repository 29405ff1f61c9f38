#pragma once

#include <exception>
#include <string>

// Failures of the file layer and the reader. Each carries the exact message the
// user sees (UTF-8); callers never tell the kinds apart, the window shows what().
// Beside it, where known, the path of the file concerned and the system's
// reason in English, so that a caller may say which file failed and why.
class ECoreError : public std::exception {
  public:
    explicit ECoreError(std::string message, std::string path = {}, std::string reason = {})
        : FMessage(std::move(message)), FPath(std::move(path)), FReason(std::move(reason)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    // The file concerned (UTF-8); empty when none is known.
    const std::string& Path() const { return FPath; }
    // The system's reason in English ("No space left on device"); empty when
    // no error code is known.
    const std::string& Reason() const { return FReason; }
    // A layer below may not know which file it wrote to; the caller that does
    // names it before passing the error on. A known path stays.
    void NamePathIfUnknown(const std::string& path) {
        if (FPath.empty()) FPath = path;
    }

  private:
    std::string FMessage;
    std::string FPath;
    std::string FReason;
};

// The system's text for an error code (PlatformErrors.h) in English, whatever
// the user's locale; empty for 0.
std::string SystemReason(int error);

// `error` is the error code of the failing call (errno; on Windows that of
// GetLastError), 0 when none is known.
class EFOpenError : public ECoreError {
  public:
    explicit EFOpenError(const std::string& path, int error = 0);
};

class EFCreateError : public ECoreError {
  public:
    explicit EFCreateError(const std::string& path, int error = 0);
};

class EReadError : public ECoreError {
  public:
    explicit EReadError(int error = 0);
};

class EWriteError : public ECoreError {
  public:
    explicit EWriteError(int error = 0);
};

class ERangeError : public ECoreError {
  public:
    ERangeError();
};

class EOutOfMemory : public ECoreError {
  public:
    EOutOfMemory();
};
