/*
 * Runs one command of the window and turns whatever it throws into a message in the host's error
 * display, so no exception reaches the caller.
 */
#pragma once

#include "core/archive/FileErrors.h"
#include "gui/jobs/ErrorDetail.h"
#include "gui/window/WindowHost.h"

#include <exception>
#include <new>
#include <string>

template <class FCommand> void RunCommand(IWindowHost& host, FCommand&& command) noexcept {
    try {
        command();
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is itself a std::exception, so its handler has to come first.
        host.ShowError(EOutOfMemory().what(), {});
    } catch (const std::exception& error) {
        std::string detail;
        try {
            detail = ErrorDetailOf(error);
        } catch (...) {
            // Out of memory for the detail: the message alone.
        }
        host.ShowError(error.what(), detail);
    } catch (...) {
        host.ShowError("Unexpected error", {});
    }
}
