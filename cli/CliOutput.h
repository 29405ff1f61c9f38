#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the program tells its caller through its exit status.
enum class TExitCode : int {
    Ok = 0,
    Failure = 1,
    Usage = 2,
    // The run went to its end, but some entries were passed over or failed.
    Incomplete = 3,
};

// A failure of the program's own (not of the core), with the message to show.
// Failures of the core travel as ECoreError and are shown with their message.
class ECliError : public std::exception {
  public:
    ECliError(std::string message, TExitCode code = TExitCode::Failure)
        : FMessage(std::move(message)), FCode(code) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    TExitCode Code() const { return FCode; }

  private:
    std::string FMessage;
    TExitCode FCode;
};

// Writes all bytes to a file descriptor, retrying short writes. Throws
// EWriteError when the descriptor takes fewer.
void WriteAll(int handle, const void* data, std::size_t size);

// Standard output through one large buffer: a million short lines must not
// cost a million system calls.
class TStdout {
  public:
    TStdout();
    ~TStdout();
    TStdout(const TStdout&) = delete;
    TStdout& operator=(const TStdout&) = delete;

    void Write(std::string_view text) {
        if (FBuffer.size() + text.size() > kFlushSize) Flush();
        FBuffer.append(text);
    }
    void Write(char c) {
        if (FBuffer.size() + 1 > kFlushSize) Flush();
        FBuffer.push_back(c);
    }
    // Hands over everything buffered; throws EWriteError when stdout refuses.
    void Flush();

  private:
    static constexpr std::size_t kFlushSize = 1 << 18;
    std::string FBuffer;
};

class ECoreError;

// What the user is told of a core error: "PATH: REASON" when the system's
// reason is known, which says more than the core's own message, else that
// message.
std::string CoreErrorText(const ECoreError& error);

// One line on standard error, prefixed with the program's name.
void ShowMessage(std::string_view message);

inline constexpr const char* kProgramName = "vaultscope-cli";
