#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The small file layer under the reader and the extraction engine: POSIX file
// descriptors with 64-bit positions, failing with the layer's exact messages.
// Paths are host paths in UTF-8.

// An open file. Moves, never copies; closes itself on every path.
class TFile {
  public:
    TFile() = default;
    ~TFile();
    TFile(TFile&& other) noexcept;
    TFile& operator=(TFile&& other) noexcept;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // An existing regular file, read only; others may go on using it.
    // Fails with EFOpenError naming `path` (also for a folder).
    static TFile OpenRead(const std::string& path);

    // A new file, or an existing one truncated to 0 bytes, for writing.
    // Fails with EFCreateError naming `path` for a folder, a missing parent
    // folder, a file without write permission, or when the file is `protect`
    // itself (same device and inode; also through links) or a file that an
    // open archive holds (a shared lock of TakeSharedLock, in this process or
    // another) - then nothing is truncated.
    static TFile Create(const std::string& path, const TFile* protect = nullptr);

    // The same for the entry `name` of the open folder `folder`, which must
    // not contain "/"; failures name `shownPath`. A symbolic link standing at
    // `name` is never followed: then no file is returned and nothing changes.
    static std::optional<TFile> CreateIn(int folder, const std::string& name, const std::string& shownPath,
                                         const TFile* protect = nullptr);

    // A shared lock on the whole file, held while it stays open, so that
    // Create in any process refuses to overwrite it. Where the file system
    // keeps no locks, or another holds a write lock, the file goes without.
    void TakeSharedLock();

    bool IsOpen() const { return FHandle >= 0; }
    int Handle() const { return FHandle; }
    void Close();

    // Size of the file now, in bytes.
    std::uint64_t Size() const;
    // Size of the file when OpenRead opened it, without asking again.
    std::uint64_t SizeAtOpen() const { return FSizeAtOpen; }

    // Reads up to `count` bytes at `position`; returns how many arrived
    // (0 at or behind the end, or on an error). Never throws.
    std::size_t ReadAt(void* buffer, std::size_t count, std::uint64_t position) const;

    // Reads exactly `count` bytes at `position`, else EReadError.
    void ReadExactAt(void* buffer, std::size_t count, std::uint64_t position) const;

    // Appends exactly `count` bytes at the current end of what was written,
    // else EWriteError.
    void WriteExact(const void* buffer, std::size_t count);

    // Copies exactly `count` bytes at `position` of this file to the end of
    // what was written to the open descriptor `output` (a file, a pipe, a
    // terminal), inside the kernel where the two allow it. When this file
    // holds fewer: EReadError, and `output` keeps only the whole `chunkSize`
    // pieces before the shortfall, as a copy chunk by chunk would (a pipe may
    // have passed on more when the file shrank during the copy). When
    // `output` takes fewer: EWriteError, `output` keeping what it took.
    void CopyTo(int output, std::uint64_t position, std::uint64_t count, std::size_t chunkSize) const;

    // Cuts the file to `size` bytes and continues writing there.
    bool TruncateTo(std::uint64_t size);

    // True when both name the same file on disk.
    bool SameFileAs(const TFile& other) const;

  private:
    static TFile FinishCreate(int handle, const std::string& shownPath, const TFile* protect);

    TFile(int handle, std::uint64_t device, std::uint64_t inode, std::uint64_t size = 0)
        : FHandle(handle), FDevice(device), FInode(inode), FSizeAtOpen(size) {}
    int FHandle = -1;
    // Which file on disk this is, taken once when it is opened: an open file
    // stays the same file, and extraction asks for every file it opens that
    // existed before. A file CreateIn made new leaves both at 0.
    std::uint64_t FDevice = 0;
    std::uint64_t FInode = 0;
    std::uint64_t FSizeAtOpen = 0;
};

// Creates every missing folder along `path` (a trailing separator is ignored),
// outermost first; existing ones are left alone. Reports nothing: a folder that
// cannot be made shows up when a file is created inside it.
void ForceDirectories(const std::string& path);

// True when `path` names an existing folder.
bool DirectoryExists(const std::string& path);
