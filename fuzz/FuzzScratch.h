#pragma once

// Scratch space of a fuzz target: one file or folder per process, in memory
// where the host allows. libFuzzer ends a run without running exit handlers,
// so each start removes what runs that are gone left behind.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzscratch {

// Removes `name` in `folder` and everything below it, by handles, so that no
// depth of folders is too deep. False when something could not be removed.
inline bool RemoveBelow(int folder, const char* name) {
    if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT) return true;
    const int handle = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) return false;
    DIR* listing = ::fdopendir(handle);
    bool removed = true;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        removed = RemoveBelow(handle, entry->d_name) && removed;
    }
    ::closedir(listing);
    return ::unlinkat(folder, name, AT_REMOVEDIR) == 0 && removed;
}

// "<memory folder>/vaultscope-fuzz-<kind>-<pid>", after removing those of
// the same kind whose process has ended.
inline std::string ScratchPath(const std::string& kind) {
    const std::string prefix = "vaultscope-fuzz-" + kind + "-";
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    if (DIR* listing = ::opendir(folder)) {
        const int handle = ::dirfd(listing);
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.rfind(prefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                RemoveBelow(handle, entry->d_name);
        }
        ::closedir(listing);
    }
    return std::string(folder) + "/" + prefix + std::to_string(::getpid());
}

} // namespace fuzzscratch
