/*
 * Opens, makes and checks folders relative to an open folder's descriptor. HoldFolder gives the
 * starting point and follows links in its path, while OpenFolderBeneath refuses them. Handles
 * returned are the caller's to close.
 */
#include "core/platform/PlatformFolders.h"

#include "core/platform/PosixOpenBeneath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_PATH: a folder is only ever a starting point, so no read permission on it
// is needed.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;

} // namespace

int HoldFolder(const std::string& path) {
    int handle;
    do {
        handle = ::open(path.c_str(), kFolderFlags | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

TFolderHandle OpenFolderBeneath(int folder, std::string_view relative) {
    const int handle = OpenBeneath(folder, relative, kFolderFlags);
    if (handle >= 0) return {TFolderOpening::Opened, handle};
    if (errno == ELOOP) return {TFolderOpening::SymbolicLink, -1};
    if (errno == ENOENT) return {TFolderOpening::Missing, -1};
    // A file in the way (ENOTDIR) or a path leading out (EXDEV) ends here, errno still set.
    return {TFolderOpening::Failed, -1};
}

TFolderMaking MakeFolderIn(int folder, const std::string& name) {
    if (::mkdirat(folder, name.c_str(), 0777) == 0) return TFolderMaking::Made;
    // EEXIST also comes for a file or a dangling link, so Existed does not prove a folder.
    return errno == EEXIST ? TFolderMaking::Existed : TFolderMaking::Failed;
}

bool IsLinkIn(int folder, std::string_view name) {
    if (name.empty()) return false;
    struct stat info {};
    // The copy adds the terminating null a string_view may lack.
    return ::fstatat(folder, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

std::optional<std::size_t> OpenHandleLimit() {
    rlimit limit{};
    // No value means either unlimited or unknown.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::size_t>(limit.rlim_cur);
}
