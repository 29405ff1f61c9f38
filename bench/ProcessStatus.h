#pragma once

#include <fstream>
#include <string>

// A memory figure of this process from the kernel's own counters, in KiB:
// "VmRSS" (resident now) or "VmHWM" (its peak so far); -1 when not found.
inline long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}
