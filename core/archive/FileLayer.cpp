#include "core/archive/FileLayer.h"

#include "core/archive/FileErrors.h"
#include "core/archive/KernelCopy.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int handle;
    do {
        handle = ::open(path, flags | O_CLOEXEC, mode);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

void WriteAll(int handle, const void* buffer, std::size_t count) {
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

TFile::~TFile() {
    Close();
}

TFile::TFile(TFile&& other) noexcept
    : FHandle(other.FHandle), FDevice(other.FDevice), FInode(other.FInode), FSizeAtOpen(other.FSizeAtOpen) {
    other.FHandle = -1;
}

TFile& TFile::operator=(TFile&& other) noexcept {
    if (this != &other) {
        Close();
        FHandle = other.FHandle;
        FDevice = other.FDevice;
        FInode = other.FInode;
        FSizeAtOpen = other.FSizeAtOpen;
        other.FHandle = -1;
    }
    return *this;
}

void TFile::Close() {
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
}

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

void TFile::ReadExactAt(void* buffer, std::size_t count, std::uint64_t position) const {
    // A read that ends early at the file's end has no errno; one that fails has.
    errno = 0;
    if (ReadAt(buffer, count, position) != count) throw EReadError(errno);
}

void TFile::WriteExact(const void* buffer, std::size_t count) {
    WriteAll(FHandle, buffer, count);
}

bool TFile::TruncateTo(std::uint64_t size) {
    return TruncateHandle(FHandle, size);
}

void TFile::CopyTo(int output, std::uint64_t position, std::uint64_t count, std::size_t chunkSize) const {
    std::uint64_t done = 0;
    try {
        const TKernelCopyResult copied = KernelCopy(FHandle, position, output, count);
        done = copied.Written;
        if (copied.End == TKernelCopyEnd::SourceEnded) throw EReadError();
        std::unique_ptr<char[]> buffer;
        while (done < count) {
            // Up to the next chunk boundary, so a shortfall still leaves whole chunks.
            const auto piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(count - done, chunkSize - done % chunkSize));
            if (!buffer) buffer.reset(new char[std::min<std::uint64_t>(count, chunkSize)]);
            ReadExactAt(buffer.get(), piece, position + done);
            WriteAll(output, buffer.get(), piece);
            done += piece;
        }
    } catch (const EReadError&) {
        // Every way of copying above moved the output's position by exactly
        // the bytes it wrote, so where it started is known without asking
        // the kernel for every entry that copies fine.
        // A pipe cannot be positioned, and so is left alone.
        const off_t end = ::lseek(output, 0, SEEK_CUR);
        if (end >= 0 && static_cast<std::uint64_t>(end) >= done)
            TruncateHandle(output, static_cast<std::uint64_t>(end) - done % chunkSize);
        throw;
    }
}

bool TFile::SameFileAs(const TFile& other) const {
    // No file on disk has inode 0: it marks a file whose identity was not taken.
    return FHandle >= 0 && other.FHandle >= 0 && FInode != 0 && FDevice == other.FDevice &&
           FInode == other.FInode;
}

namespace {

// Names of part files are unique within the process by this counter and
// across processes by the process id; a name left by a killed process of the
// same id is passed by the exclusive create.
std::atomic<std::uint64_t> gPartFileNumber{0};

constexpr int kPartFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

std::string PartFileName() {
    return ".vaultscope-" + std::to_string(::getpid()) + "-" + std::to_string(gPartFileNumber++) + ".part";
}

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
        std::string name = PartFileName();
        do {
            handle = ::openat(folder, name.c_str(), kPartFileFlags, 0666);
        } while (handle < 0 && errno == EINTR);
        if (handle >= 0) return TPartFile(folder, std::move(name), TFile(handle, 0, 0));
        if (errno != EEXIST) throw EFCreateError(shownPath, errno);
    }
}

TPartFile::TPartFile(TPartFile&& other) noexcept
    : FFolder(other.FFolder), FName(std::move(other.FName)), FFile(std::move(other.FFile)) {
    other.FName.clear();
}

TPartFile::~TPartFile() {
    Discard();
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
        std::string part = PartFileName();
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

namespace {

// WriteWholeFile with its errors naming `shownPath`, the path as chosen.
void WriteWholeFileShown(const std::string& path, const std::string& shownPath, const TFile* protect,
                         const std::function<void(int output)>& write) {
    const std::size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) throw EFCreateError(shownPath, EISDIR);
    const int folder = OpenRetrying(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) throw EFCreateError(shownPath, errno);
    const std::unique_ptr<const int, void (*)(const int*)> closeFolder(
        &folder, [](const int* handle) { ::close(*handle); });
    if (CheckReplaceable(folder, name, shownPath, protect) == TReplaceable::SymbolicLink) {
        // A name the user chose that is a link: the file it leads to is the
        // one written, beside itself, as an editor saves through a link.
        const std::unique_ptr<char, void (*)(void*)> target(::realpath(path.c_str(), nullptr), std::free);
        if (!target) throw EFCreateError(shownPath, errno);
        return WriteWholeFileShown(target.get(), shownPath, protect, write);
    }
    TPartFile part = TPartFile::CreateIn(folder, shownPath);
    try {
        write(part.Handle());
    } catch (ECoreError& error) {
        error.NamePathIfUnknown(shownPath);
        throw;
    }
    part.PlaceReplacing(name, shownPath);
}

} // namespace

void WriteWholeFile(const std::string& path, const TFile* protect,
                    const std::function<void(int output)>& write) {
    WriteWholeFileShown(path, path, protect, write);
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void ForceDirectories(const std::string& path) {
    std::string_view rest(path);
    while (rest.size() > 1 && rest.back() == '/')
        rest.remove_suffix(1);
    if (rest.empty()) return;
    // Nearly every call wants one folder below an existing one, or none: try
    // the deepest first and step outwards only past missing parents.
    std::vector<std::size_t> missing; // ends of the prefixes still to make, deepest first
    std::size_t end = rest.size();
    for (;;) {
        if (::mkdir(std::string(rest.substr(0, end)).c_str(), 0777) == 0 || errno == EEXIST) break;
        if (errno != ENOENT) return; // reported later, when a file is created below it
        missing.push_back(end);
        std::size_t slash = rest.rfind('/', end - 1);
        while (slash != std::string_view::npos && slash > 0 && rest[slash - 1] == '/')
            --slash; // doubled separators name the same folder
        if (slash == std::string_view::npos || slash == 0) break;
        end = slash;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(std::string(rest.substr(0, *it)).c_str(), 0777) != 0 && errno != EEXIST) return;
    }
}
