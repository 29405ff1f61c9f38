#pragma once

#include <exception>
#include <string>

// Failures of the file layer and the reader. Each carries the exact message the
// user sees (UTF-8); callers never tell the kinds apart, the window shows what().
class ECoreError : public std::exception {
  public:
    explicit ECoreError(std::string message) : FMessage(std::move(message)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }

  private:
    std::string FMessage;
};

class EFOpenError : public ECoreError {
  public:
    explicit EFOpenError(const std::string& path);
};

class EFCreateError : public ECoreError {
  public:
    explicit EFCreateError(const std::string& path);
};

class EReadError : public ECoreError {
  public:
    EReadError();
};

class EWriteError : public ECoreError {
  public:
    EWriteError();
};

class ERangeError : public ECoreError {
  public:
    ERangeError();
};

class EOutOfMemory : public ECoreError {
  public:
    EOutOfMemory();
};
