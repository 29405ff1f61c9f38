#include "cli/CliOutput.h"

#include "core/archive/FileErrors.h"

#include <cerrno>
#include <unistd.h>

void WriteAll(int handle, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(handle, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw EWriteError();
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
}

TStdout::TStdout() {
    FBuffer.reserve(kFlushSize);
}

TStdout::~TStdout() {
    // Whatever a failed command left buffered is still data the caller asked
    // for; a failure here has nobody left to tell.
    try {
        Flush();
    } catch (...) {
    }
}

void TStdout::Flush() {
    if (FBuffer.empty()) return;
    try {
        WriteAll(STDOUT_FILENO, FBuffer.data(), FBuffer.size());
    } catch (...) {
        FBuffer.clear(); // written once is enough, also when it failed
        throw;
    }
    FBuffer.clear();
}

void ShowMessage(std::string_view message) {
    std::string line = kProgramName;
    line += ": ";
    line += message;
    line += '\n';
    try {
        WriteAll(STDERR_FILENO, line.data(), line.size());
    } catch (...) {
        // Standard error is gone: the exit status still tells.
    }
}

std::string CoreErrorText(const ECoreError& error) {
    if (error.Reason().empty()) return error.what();
    if (error.Path().empty()) return error.Reason();
    return error.Path() + ": " + error.Reason();
}
