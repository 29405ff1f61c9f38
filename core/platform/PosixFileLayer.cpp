#include "core/archive/FileLayer.h"

#include "core/archive/FileErrors.h"
#include "core/platform/PlatformFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int handle;
    do {
        handle = ::open(path, flags | O_CLOEXEC, mode);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

} // namespace

void WriteAllTo(int handle, const void* buffer, std::size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(handle, in + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw EWriteError(put < 0 ? errno : 0);
        done += static_cast<std::size_t>(put);
    }
}

bool TruncateHandle(int handle, std::uint64_t size) {
    int result;
    do {
        result = ::ftruncate(handle, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0 && ::lseek(handle, static_cast<off_t>(size), SEEK_SET) >= 0;
}

namespace {

// Open file description locks belong to one opening of a file, not to the
// process, so two readers of one process keep apart like two processes.
flock WholeFileLock(short type) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

enum class TLockState { Free, Held, Unknown };

// Whether a reader anywhere holds the file open: its shared lock conflicts
// with the write lock asked about here.
TLockState ReaderLockOn(int handle) {
    flock lock = WholeFileLock(F_WRLCK);
    if (::fcntl(handle, F_OFD_GETLK, &lock) != 0) {
        // A file system without locks cannot tell, and never could.
        if (errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP) return TLockState::Free;
        return TLockState::Unknown;
    }
    return lock.l_type == F_UNLCK ? TLockState::Free : TLockState::Held;
}

} // namespace

TFile TFile::OpenRead(const std::string& path) {
    // Non-blocking, so a named pipe cannot hang us; plain files ignore it.
    const int handle = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (handle < 0) throw EFOpenError(path, errno);
    struct stat info {};
    const bool known = ::fstat(handle, &info) == 0;
    const int error = known ? 0 : errno;
    TFile file(handle, info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size));
    // A folder opens fine under POSIX but is nothing a reader can use.
    if (!known) throw EFOpenError(path, error);
    if (!S_ISREG(info.st_mode)) throw EFOpenError(path, S_ISDIR(info.st_mode) ? EISDIR : 0);
    return file;
}

// Open without truncating first: only once we know this is not a file we must
// protect may its contents go. Non-blocking, so a named pipe cannot hang us;
// plain files ignore it.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_NONBLOCK;

TFile TFile::Create(const std::string& path, const TFile* protect) {
    const int handle = OpenRetrying(path.c_str(), kCreateFlags, 0666);
    if (handle < 0) throw EFCreateError(path, errno);
    return FinishCreate(handle, path, protect);
}

TFile TFile::FinishCreate(int handle, const std::string& shownPath, const TFile* protect) {
    struct stat info {};
    const bool known = ::fstat(handle, &info) == 0;
    TFile file(handle, info.st_dev, info.st_ino);
    if (!known || !S_ISREG(info.st_mode))
        throw EFCreateError(shownPath, known && S_ISDIR(info.st_mode) ? EISDIR : 0);
    // A file without any write permission is read-only to us even when the
    // process could override that (as root): never destroy it.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw EFCreateError(shownPath, EACCES);
    // Our own archive is recognised without locks, which not every file
    // system keeps.
    if (protect != nullptr && protect->IsOpen() && file.SameFileAs(*protect)) throw EFCreateError(shownPath);
    if (ReaderLockOn(handle) != TLockState::Free) throw EFCreateError(shownPath);
    // Truncating a file that is empty already is not free: ext4 then starts
    // writing the file out when it is closed, which costs a lot per file.
    if (info.st_size > 0 && !file.TruncateTo(0)) throw EFCreateError(shownPath, errno);
    return file;
}

void TFile::TakeSharedLock() {
    flock lock = WholeFileLock(F_RDLCK);
    // Failing is allowed: the file is then read unguarded, as it always was.
    (void)::fcntl(FHandle, F_OFD_SETLK, &lock);
}

std::uint64_t TFile::Size() const {
    struct stat info {};
    if (FHandle < 0 || ::fstat(FHandle, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::size_t TFile::ReadAt(void* buffer, std::size_t count, std::uint64_t position) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(FHandle, out + done, count - done, static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

namespace {

constexpr int kPartFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Kernels and file systems without renameat2's flags answer EINVAL or ENOSYS.
bool NoReplaceUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// File systems that cannot make a file without a name answer so.
bool UnnamedFilesUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// File systems without hard links (FAT, some FUSE ones) answer so.
bool NoLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

} // namespace

TPartFile TPartFile::CreateIn(int folder, const std::string& shownPath) {
    // A file without a name first, where the file system makes one: it costs
    // one change of the folder fewer than a named part that is renamed, and
    // nothing of it is left, whatever ends the process.
    int handle;
    do {
        handle = ::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    if (handle >= 0) return TPartFile(folder, std::string(), TFile(handle, 0, 0));
    if (!UnnamedFilesUnsupported(errno)) throw EFCreateError(shownPath, errno);
    for (;;) {
        std::string name = TPartFile::NextTemporaryName();
        do {
            handle = ::openat(folder, name.c_str(), kPartFileFlags, 0666);
        } while (handle < 0 && errno == EINTR);
        if (handle >= 0) return TPartFile(folder, std::move(name), TFile(handle, 0, 0));
        if (errno != EEXIST) throw EFCreateError(shownPath, errno);
    }
}

void TPartFile::Discard() {
    FFile.Close();
    if (FName.empty()) return;
    (void)::unlinkat(FFolder, FName.c_str(), 0);
    FName.clear();
}

int TPartFile::LinkUnnamed(const std::string& name) const {
    if (::linkat(FFile.Handle(), "", FFolder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    // Kernels that keep AT_EMPTY_PATH to privileged callers reach the file
    // through its entry in /proc instead.
    if (errno != ENOENT && errno != EPERM) return errno;
    const std::string self = "/proc/self/fd/" + std::to_string(FFile.Handle());
    return ::linkat(AT_FDCWD, self.c_str(), FFolder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

bool TPartFile::PlaceIfFree(const std::string& name, const std::string& shownPath) {
    if (FName.empty() && FFile.IsOpen()) {
        const int error = LinkUnnamed(name);
        if (error == EEXIST) return false;
        if (error != 0) throw EFCreateError(shownPath, error);
        FFile.Close();
        return true;
    }
    if (::renameat2(FFolder, FName.c_str(), FFolder, name.c_str(), RENAME_NOREPLACE) == 0) {
        FName.clear();
        FFile.Close();
        return true;
    }
    if (errno == EEXIST) return false;
    if (!NoReplaceUnsupported(errno)) throw EFCreateError(shownPath, errno);
    // A second name made by link never replaces one; the temporary name then goes.
    if (::linkat(FFolder, FName.c_str(), FFolder, name.c_str(), 0) == 0) {
        Discard();
        return true;
    }
    if (errno == EEXIST) return false;
    if (!NoLinks(errno)) throw EFCreateError(shownPath, errno);
    // A file system with neither leaves only a look before the rename: what
    // another process puts there in between is replaced.
    struct stat info {};
    if (::fstatat(FFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return false;
    if (errno != ENOENT) throw EFCreateError(shownPath, errno);
    PlaceReplacing(name, shownPath);
    return true;
}

void TPartFile::PlaceReplacing(const std::string& name, const std::string& shownPath) {
    // A file without a name replaces another only through a name of its own.
    while (FName.empty() && FFile.IsOpen()) {
        std::string part = TPartFile::NextTemporaryName();
        const int error = LinkUnnamed(part);
        if (error == 0) FName = std::move(part);
        if (error != 0 && error != EEXIST) throw EFCreateError(shownPath, error);
    }
    if (::renameat(FFolder, FName.c_str(), FFolder, name.c_str()) != 0) throw EFCreateError(shownPath, errno);
    FName.clear();
    FFile.Close();
}

TReplaceable CheckReplaceable(int folder, const std::string& name, const std::string& shownPath,
                              const TFile* protect) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return TReplaceable::Missing;
        throw EFCreateError(shownPath, errno);
    }
    if (S_ISLNK(info.st_mode)) return TReplaceable::SymbolicLink;
    if (!S_ISREG(info.st_mode)) throw EFCreateError(shownPath, S_ISDIR(info.st_mode) ? EISDIR : 0);
    // A file without any write permission is read-only to us even when the
    // process could override that (as root): never replace it.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw EFCreateError(shownPath, EACCES);
    if (protect != nullptr && protect->IsOpen()) {
        struct stat archive {};
        // Our own archive is recognised without locks, which not every file
        // system keeps.
        if (::fstat(protect->Handle(), &archive) == 0 && archive.st_dev == info.st_dev &&
            archive.st_ino == info.st_ino)
            throw EFCreateError(shownPath);
    }
    // Only an open file can be asked for locks; opening for reading changes
    // nothing, and a file that cannot be read is asked by a write opening.
    int handle = -1;
    for (const int flags : {O_RDONLY, O_WRONLY}) {
        do {
            handle = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        } while (handle < 0 && errno == EINTR);
        if (handle >= 0) break;
    }
    if (handle < 0) throw EFCreateError(shownPath, errno);
    const TLockState lock = ReaderLockOn(handle);
    ::close(handle);
    if (lock != TLockState::Free) throw EFCreateError(shownPath);
    return TReplaceable::File;
}

std::optional<std::uint64_t> WritePosition(int handle) {
    const off_t end = ::lseek(handle, 0, SEEK_CUR);
    if (end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

void CloseDescriptor(int handle) {
    ::close(handle);
}

int OpenFolder(const std::string& path) {
    return OpenRetrying(path.c_str(), O_RDONLY | O_DIRECTORY);
}

std::string ResolvedPath(const std::string& path) {
    const std::unique_ptr<char, void (*)(void*)> target(::realpath(path.c_str(), nullptr), std::free);
    return target ? std::string(target.get()) : std::string();
}

int MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsPathSeparator(char c) {
    return c == '/';
}
