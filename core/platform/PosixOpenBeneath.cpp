#include "core/platform/PosixOpenBeneath.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Set once the kernel has answered ENOSYS; it will not learn openat2 later.
std::atomic<bool> gKernelLacksOpenat2{false};

int OpenAtRetrying(int folder, const char* name, int flags, mode_t mode) {
    int handle;
    do {
        handle = ::openat(folder, name, flags | O_CLOEXEC, mode);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// A handle that closes itself, for the steps of the component walk.
class TStepHandle {
  public:
    explicit TStepHandle(int handle) : FHandle(handle) {}
    ~TStepHandle() {
        if (FHandle >= 0) ::close(FHandle);
    }
    TStepHandle(const TStepHandle&) = delete;
    TStepHandle& operator=(const TStepHandle&) = delete;
    int Get() const { return FHandle; }
    void Reset(int handle) {
        if (FHandle >= 0) ::close(FHandle);
        FHandle = handle;
    }

  private:
    int FHandle;
};

// O_PATH with O_NOFOLLOW opens a link itself, and O_DIRECTORY then refuses it
// as no folder: tell that apart from a file in the way, so that both ways
// report a link alike.
int ClassifyNotDirectory(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return ELOOP;
    return ENOTDIR;
}

} // namespace

int OpenBeneathByKernel(int folder, std::string_view relative, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    // The kernel refuses a mode that nothing would be created with. O_TMPFILE
    // carries the bits of O_DIRECTORY, so only all of them mean it.
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    how.mode = creates ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const std::string path(relative.empty() ? std::string_view(".") : relative);
    long handle;
    do {
        handle = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
    } while (handle < 0 && errno == EINTR);
    return static_cast<int>(handle);
}

int OpenBeneathByComponents(int folder, std::string_view relative, int flags, mode_t mode) {
    // As the kernel's way: an absolute path does not start below the folder.
    if (!relative.empty() && relative.front() == '/') {
        errno = EXDEV;
        return -1;
    }
    // Empty components and "." name the folder reached so far.
    std::string_view rest = relative;
    std::string last = ".";
    TStepHandle current(-1);
    int at = folder;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            errno = EXDEV;
            return -1;
        }
        if (last != ".") {
            const int next = OpenAtRetrying(at, last.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW, 0);
            if (next < 0) {
                if (errno == ENOTDIR) errno = ClassifyNotDirectory(at, last);
                return -1;
            }
            current.Reset(next);
            at = next;
        }
        last = component;
    }
    const int handle = OpenAtRetrying(at, last.c_str(), flags | O_NOFOLLOW, mode);
    if (handle < 0 && errno == ENOTDIR && (flags & O_DIRECTORY) != 0) errno = ClassifyNotDirectory(at, last);
    return handle;
}

int OpenBeneath(int folder, std::string_view relative, int flags, mode_t mode) {
    if (!gKernelLacksOpenat2.load(std::memory_order_relaxed)) {
        const int handle = OpenBeneathByKernel(folder, relative, flags, mode);
        if (handle >= 0 || errno != ENOSYS) return handle;
        gKernelLacksOpenat2.store(true, std::memory_order_relaxed);
    }
    return OpenBeneathByComponents(folder, relative, flags, mode);
}
