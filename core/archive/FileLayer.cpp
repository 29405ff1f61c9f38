#include "core/archive/FileLayer.h"

#include "core/archive/FileErrors.h"
#include "core/platform/PlatformCopy.h"
#include "core/platform/PlatformErrors.h"
#include "core/platform/PlatformFiles.h"
#include "core/platform/PlatformProcess.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

// What the file layer does alike on every system; the calls into the system
// are core/platform's.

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
        CloseDescriptor(FHandle);
        FHandle = -1;
    }
}

void TFile::ReadExactAt(void* buffer, std::size_t count, std::uint64_t position) const {
    // A read that ends early at the file's end has no error code; one that
    // fails has.
    ClearSystemError();
    if (ReadAt(buffer, count, position) != count) throw EReadError(LastSystemError());
}

void TFile::WriteExact(const void* buffer, std::size_t count) {
    WriteAllTo(FHandle, buffer, count);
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
            WriteAllTo(output, buffer.get(), piece);
            done += piece;
        }
    } catch (const EReadError&) {
        // Every way of copying above moved the output's position by exactly
        // the bytes it wrote, so where it started is known without asking
        // the kernel for every entry that copies fine.
        // A pipe cannot be positioned, and so is left alone.
        const std::optional<std::uint64_t> end = WritePosition(output);
        if (end && *end >= done) TruncateHandle(output, *end - done % chunkSize);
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

} // namespace

std::size_t LastSeparator(std::string_view path, std::size_t end) {
    for (std::size_t at = std::min(end, path.size()); at > 0; --at)
        if (IsPathSeparator(path[at - 1])) return at - 1;
    return std::string_view::npos;
}

std::string TPartFile::NextTemporaryName() {
    return ".vaultscope-" + ProcessIdText() + "-" + std::to_string(gPartFileNumber++) + ".part";
}

TPartFile::TPartFile(TPartFile&& other) noexcept
    : FFolder(other.FFolder), FName(std::move(other.FName)), FFile(std::move(other.FFile)) {
    other.FName.clear();
}

TPartFile::~TPartFile() {
    Discard();
}

namespace {

// WriteWholeFile with its errors naming `shownPath`, the path as chosen.
void WriteWholeFileShown(const std::string& path, const std::string& shownPath, const TFile* protect,
                         const std::function<void(int output)>& write) {
    const std::size_t slash = LastSeparator(path, path.size());
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? path.substr(0, 1)
                                                              : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) throw EFCreateError(shownPath, kErrorIsFolder);
    const int folder = OpenFolder(folderPath);
    if (folder < 0) throw EFCreateError(shownPath, LastSystemError());
    const std::unique_ptr<const int, void (*)(const int*)> closeFolder(
        &folder, [](const int* handle) { CloseDescriptor(*handle); });
    if (CheckReplaceable(folder, name, shownPath, protect) == TReplaceable::SymbolicLink) {
        // A name the user chose that is a link: the file it leads to is the
        // one written, beside itself, as an editor saves through a link.
        const std::string target = ResolvedPath(path);
        if (target.empty()) throw EFCreateError(shownPath, LastSystemError());
        return WriteWholeFileShown(target, shownPath, protect, write);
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
    return IsFolder(path);
}

void ForceDirectories(const std::string& path) {
    std::string_view rest(path);
    while (rest.size() > 1 && IsPathSeparator(rest.back()))
        rest.remove_suffix(1);
    if (rest.empty()) return;
    // Nearly every call wants one folder below an existing one, or none: try
    // the deepest first and step outwards only past missing parents.
    std::vector<std::size_t> missing; // ends of the prefixes still to make, deepest first
    std::size_t end = rest.size();
    for (;;) {
        const int error = MakeFolder(std::string(rest.substr(0, end)));
        if (error == 0 || IsExistsError(error)) break;
        if (!IsMissingError(error)) return; // reported later, when a file is created below it
        missing.push_back(end);
        std::size_t slash = LastSeparator(rest, end);
        while (slash != std::string_view::npos && slash > 0 && IsPathSeparator(rest[slash - 1]))
            --slash; // doubled separators name the same folder
        if (slash == std::string_view::npos || slash == 0) break;
        end = slash;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const int error = MakeFolder(std::string(rest.substr(0, *it)));
        if (error != 0 && !IsExistsError(error)) return;
    }
}
