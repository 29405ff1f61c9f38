#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The small file layer under the reader and the extraction engine: file
// descriptors (on Windows the C runtime's over the system's handles) with
// 64-bit positions, failing with the layer's exact messages. Paths are host
// paths in UTF-8. Each system's implementation lives in core/platform.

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
    friend class TPartFile;
    static TFile FinishCreate(int handle, const std::string& shownPath, const TFile* protect);

    TFile(int handle, std::uint64_t device, std::uint64_t inode, std::uint64_t size = 0)
        : FHandle(handle), FDevice(device), FInode(inode), FSizeAtOpen(size) {}
    int FHandle = -1;
    // Which file on disk this is, taken once when it is opened: an open file
    // stays the same file, and extraction asks for every file it opens that
    // existed before. A part file, made new, leaves both at 0.
    std::uint64_t FDevice = 0;
    std::uint64_t FInode = 0;
    std::uint64_t FSizeAtOpen = 0;
};

// A file being written in an open folder, put under its final name only once
// it is whole: a file under its final name is then never a part. Where the
// file system can, the file has no name at all until it is placed, and a
// process killed outright leaves nothing; elsewhere it is written under a
// temporary name (".vaultscope-PID-N.part"), which says what the file is and
// has a fixed length, so it fits wherever the final name does. Unless placed,
// the file is removed when this object goes, whatever ended the write.
class TPartFile {
  public:
    // Creates the file new in `folder` (nothing existing is opened);
    // EFCreateError naming `shownPath` on failure.
    static TPartFile CreateIn(int folder, const std::string& shownPath);
    ~TPartFile();
    TPartFile(TPartFile&& other) noexcept;
    TPartFile& operator=(TPartFile&&) = delete;
    TPartFile(const TPartFile&) = delete;
    TPartFile& operator=(const TPartFile&) = delete;

    int Handle() const { return FFile.Handle(); }
    // Appends exactly `count` bytes, else EWriteError.
    void WriteExact(const void* buffer, std::size_t count) { FFile.WriteExact(buffer, count); }
    // Empty while the file has no name.
    const std::string& TemporaryName() const { return FName; }

    // Puts the file at `name` in its folder unless something stands there
    // already, be it a file, a folder or a link: false then, and the file
    // stays temporary. Fails with EFCreateError naming `shownPath`.
    bool PlaceIfFree(const std::string& name, const std::string& shownPath);
    // Puts the file at `name` in place of what stands there: the name is
    // replaced, never the file it named, so a hard link's other names keep
    // their bytes.
    void PlaceReplacing(const std::string& name, const std::string& shownPath);
    // The file's name is removed now.
    void Discard();

  private:
    // Gives the file without a name the entry `name` of its folder: 0, or the
    // errno (EEXIST when something stands there).
    int LinkUnnamed(const std::string& name) const;
    // A name for the part file that no other part file of any process takes.
    static std::string NextTemporaryName();

    TPartFile(int folder, std::string name, TFile file)
        : FFolder(folder), FName(std::move(name)), FFile(std::move(file)) {}
    int FFolder;
    std::string FName; // empty while the file has no name, and once placed or removed
    TFile FFile;
};

// What stands at the name a file is to replace.
enum class TReplaceable : std::uint8_t { Missing, File, SymbolicLink };
// Looks at the entry `name` of the open folder `folder` before a file is put
// in its place. Fails with EFCreateError naming `shownPath` for what must not
// be replaced: a folder or other non-file, a file without any write
// permission, the file `protect` itself (same device and inode; also through
// hard links) or a file that an open archive holds (a shared lock of
// TakeSharedLock, in this process or another).
TReplaceable CheckReplaceable(int folder, const std::string& name, const std::string& shownPath,
                              const TFile* protect = nullptr);

// Writes the file at `path` whole or not at all: `write` fills a part file
// beside it, which then takes the name, replacing what stood there (never
// the file it named, so a hard link's other names keep their bytes). What
// CheckReplaceable refuses is refused first, naming `path`; a link at `path`
// is followed, and the file it leads to written so; an error of `write`
// leaves what was at `path` as it was, and no part file.
void WriteWholeFile(const std::string& path, const TFile* protect,
                    const std::function<void(int output)>& write);

// Creates every missing folder along `path` (a trailing separator is ignored),
// outermost first; existing ones are left alone. Reports nothing: a folder that
// cannot be made shows up when a file is created inside it.
void ForceDirectories(const std::string& path);

// The position of the last folder separator of the host in `path` before
// `end`; npos when there is none.
std::size_t LastSeparator(std::string_view path, std::size_t end = std::string_view::npos);

// True when `path` names an existing folder.
bool DirectoryExists(const std::string& path);
