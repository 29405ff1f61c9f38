#pragma once

#include "core/archive/FileErrors.h"

#include <exception>
#include <string>

// What an error display shows below an error's own message: the file it
// concerns and the system's reason, as far as they are known ("PATH: REASON",
// "REASON", "PATH"); empty when neither is. A message that names its file
// already is not given the path a second time.
inline std::string ErrorDetailOf(const std::exception& error) {
    const auto* core = dynamic_cast<const ECoreError*>(&error);
    if (core == nullptr) return {};
    const std::string message = core->what();
    const bool named = !core->Path().empty() && message.find(core->Path()) != std::string::npos;
    const std::string path = named ? std::string() : core->Path();
    if (path.empty()) return core->Reason();
    if (core->Reason().empty()) return path;
    return path + ": " + core->Reason();
}
