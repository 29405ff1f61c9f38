#pragma once

#include "core/archive/FileErrors.h"
#include "gui/window/WindowHost.h"

#include <exception>
#include <new>

template <class FCommand> void RunCommand(IWindowHost& host, FCommand&& command) noexcept {
    try {
        command();
    } catch (const std::bad_alloc&) {
        host.ShowError(EOutOfMemory().what());
    } catch (const std::exception& error) {
        host.ShowError(error.what());
    } catch (...) {
        host.ShowError("Unexpected error");
    }
}
