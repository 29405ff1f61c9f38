#include "cli/CliOutput.h"

#include "core/archive/FileErrors.h"
#include "core/platform/PlatformConsole.h"
#include "core/platform/PlatformFiles.h"

void WriteAll(int handle, const void* data, std::size_t size) {
    try {
        WriteAllTo(handle, data, size);
    } catch (const EWriteError&) {
        // The program's own output fails with the bare message, as it
        // always has: the reason would be that of a pipe or terminal the
        // caller set up, not of a file it named.
        throw EWriteError();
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
        WriteAll(kStandardOutput, FBuffer.data(), FBuffer.size());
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
        WriteAll(kStandardError, line.data(), line.size());
    } catch (...) {
        // Standard error is gone: the exit status still tells.
    }
}

std::string CoreErrorText(const ECoreError& error) {
    if (error.Reason().empty()) return error.what();
    if (error.Path().empty()) return error.Reason();
    return error.Path() + ": " + error.Reason();
}
