#include "core/platform/PlatformConsole.h"

#include "core/platform/WindowsHandles.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

void UseBinaryStandardStreams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool IsTerminal(int handle) {
    // _isatty says yes to the NUL device as well; only a console has a mode.
    DWORD mode = 0;
    return ::GetConsoleMode(SystemHandle(handle), &mode) != 0;
}

std::optional<std::size_t> TerminalColumns(int handle) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(SystemHandle(handle), &info) == 0) return std::nullopt;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns <= 0) return std::nullopt;
    return static_cast<std::size_t>(columns);
}
