/*
 * Answers terminal queries by asking the kernel afresh, caching nothing.
 */
#include "core/platform/PlatformConsole.h"

#include <sys/ioctl.h>
#include <unistd.h>

void UseBinaryStandardStreams() {
    // POSIX streams are bytes already.
}

bool IsTerminal(int handle) {
    return ::isatty(handle) == 1;
}

std::optional<std::size_t> TerminalColumns(int handle) {
    winsize size{};
    // A terminal can report 0 columns, which counts as unknown.
    if (::ioctl(handle, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return std::nullopt;
}
