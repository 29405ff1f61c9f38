#include "core/archive/uRcfReader.h"

#include "core/archive/FileErrors.h"
#include "core/archive/RcfLayout.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// Reads of the header, the directory and the name table through one window,
// so parsing a million records costs a handful of system calls, and a small
// archive one. Every byte it hands out was read from the file; a shortfall
// fails the open.
class TRcfWindow {
  public:
    // `fileSize` bounds the window, so that a small file costs a small one.
    TRcfWindow(const TFile& file, std::uint64_t fileSize)
        : FFile(file),
          FWindowSize(static_cast<std::size_t>(std::clamp<std::uint64_t>(fileSize, 1, kWindowSize))) {}

    void MoveTo(std::uint64_t position) { FPosition = position; }
    void Skip(std::uint64_t count) { FPosition += count; }

    void Read(void* target, std::size_t count) {
        auto* out = static_cast<char*>(target);
        while (count > 0) {
            if (FPosition < FWindowStart || FPosition >= FWindowStart + FWindowLength) Refill();
            const std::size_t offset = static_cast<std::size_t>(FPosition - FWindowStart);
            const std::size_t take = std::min(count, FWindowLength - offset);
            std::memcpy(out, FWindow.get() + offset, take);
            out += take;
            count -= take;
            FPosition += take;
        }
    }

    std::uint32_t ReadU32() {
        unsigned char bytes[4];
        Read(bytes, sizeof bytes);
        return rcf::ReadLE32(bytes);
    }

  private:
    static constexpr std::size_t kWindowSize = 1 << 20;

    void Refill() {
        if (!FWindow) FWindow.reset(new char[FWindowSize]);
        FWindowStart = FPosition;
        FWindowLength = FFile.ReadAt(FWindow.get(), FWindowSize, FPosition);
        if (FWindowLength == 0) throw EReadError();
    }

    const TFile& FFile;
    std::uint64_t FPosition = 0;
    const std::size_t FWindowSize;
    std::unique_ptr<char[]> FWindow;
    std::uint64_t FWindowStart = 0;
    std::size_t FWindowLength = 0;
};

TRcfReader::TRcfReader() = default;

TRcfReader::~TRcfReader() {
    Close();
}

void TRcfReader::Close() {
    FEntries.clear();
    FEntries.shrink_to_fit();
    FNamePool.clear();
    FStream.Close();
    FSizeAtOpen = 0;
}

void TRcfReader::Open(const std::string& path) {
    Close();
    FArchivePath = path;
    FStream = TFile::OpenRead(path);
    FSizeAtOpen = FStream.SizeAtOpen();
    // Tells extractions in any process that this file is in use, so that
    // none overwrites it.
    FStream.TakeSharedLock();
    // Closes on every failure without catching and throwing again: each
    // throw costs, and fuzzing throws on nearly every input.
    struct TCloseUnlessDone {
        TRcfReader& Reader;
        bool Done = false;
        ~TCloseUnlessDone() {
            if (!Done) Reader.Close();
        }
    } guard{*this};
    try {
        // A file that ends inside the header, the directory or the name table
        // fails the open with a read error: no entry ever carries a byte that
        // was not read from this file.
        std::memset(FHeader, 0, sizeof FHeader);
        TRcfWindow in(FStream, FSizeAtOpen);
        in.Read(FHeader, rcf::kHeaderSize);
        const auto count = static_cast<std::int32_t>(rcf::ReadLE32(FHeader + rcf::kEntryCountField));
        if (count < 0 || count > rcf::kMaxEntryCount) throw ERangeError();
        ReadDirectory(count, in);
        SortByOffset();
        // Formed in 64 bits: a table near 4 GiB must not wrap to the front.
        ReadNames(std::uint64_t{rcf::ReadLE32(FHeader + rcf::kNameTableOffsetField)} + rcf::kNameTableSkip,
                  in);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    guard.Done = true;
}

void TRcfReader::ReadDirectory(std::int32_t count, TRcfWindow& in) {
    // Never allocate for more records than the file can hold.
    const std::uint64_t directoryBytes =
        std::uint64_t{rcf::kDirectoryRecordSize} * static_cast<std::uint64_t>(count);
    if (rcf::kDirectoryOffset + directoryBytes > FSizeAtOpen) throw EReadError();
    FEntries.resize(static_cast<std::size_t>(count));
    in.MoveTo(rcf::kDirectoryOffset);
    unsigned char record[rcf::kDirectoryRecordSize];
    for (TPackedEntry& entry : FEntries) {
        in.Read(record, sizeof record);
        entry.Ident = rcf::ReadLE32(record + rcf::kRecordIdentField);
        entry.Offset = rcf::ReadLE32(record + rcf::kRecordOffsetField);
        entry.Size = rcf::ReadLE32(record + rcf::kRecordSizeField);
        entry.NameLength = 0;
        entry.NameData = nullptr;
    }
}

// The quicksort that decides which name goes with which entry: entries with
// equal offsets end in the order this exact procedure leaves them, so no other
// sort may replace it. Recursing into the smaller range and looping on the
// larger one gives the same result with logarithmic depth.
void TRcfReader::SortByOffset() {
    if (FEntries.size() < 2) return;
    TPackedEntry* items = FEntries.data();
    auto sortRange = [items](auto& self, std::int32_t left, std::int32_t right) -> void {
        while (left < right) {
            const std::uint32_t pivot = items[(left + right) / 2].Offset;
            std::int32_t i = left;
            std::int32_t j = right;
            do {
                while (items[i].Offset < pivot)
                    ++i;
                while (items[j].Offset > pivot)
                    --j;
                if (i <= j) {
                    std::swap(items[i], items[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - left < right - i) {
                if (left < j) self(self, left, j);
                left = i;
            } else {
                if (i < right) self(self, i, right);
                right = j;
            }
        }
    };
    sortRange(sortRange, 0, static_cast<std::int32_t>(FEntries.size()) - 1);
}

void TRcfReader::ReadNames(std::uint64_t nameTablePosition, TRcfWindow& in) {
    static constexpr std::size_t kPoolBlockSize = 1 << 20;
    const std::uint64_t fileSize = FSizeAtOpen;
    // Every name record takes bytes of the file, so what is left behind the
    // table's start bounds the name pool.
    const std::uint64_t tableBytes = fileSize > nameTablePosition ? fileSize - nameTablePosition : 0;
    in.MoveTo(nameTablePosition);
    std::uint64_t position = nameTablePosition;
    char* block = nullptr;
    std::size_t blockLeft = 0;
    for (TPackedEntry& entry : FEntries) {
        in.Skip(rcf::kNameRecordSkip);
        const auto nameLength = static_cast<std::int32_t>(in.ReadU32());
        position += rcf::kNameRecordFixedSize;
        if (nameLength <= 1) continue;
        const auto length = static_cast<std::size_t>(nameLength - 1);
        // Checked before anything is allocated for the name.
        if (position + length > fileSize) throw EReadError();
        if (length > blockLeft) {
            const std::size_t size = std::max(
                length, static_cast<std::size_t>(std::min<std::uint64_t>(kPoolBlockSize, tableBytes)));
            FNamePool.emplace_back(new char[size]);
            block = FNamePool.back().get();
            blockLeft = size;
        }
        in.Read(block, length);
        entry.NameData = block;
        entry.NameLength = static_cast<std::uint32_t>(length);
        block += length;
        blockLeft -= length;
        position += length;
    }
}

std::int32_t TRcfReader::Count() const {
    return static_cast<std::int32_t>(FEntries.size());
}

std::string TRcfReader::FileName(std::int32_t index) const {
    return std::string(FileNameView(index));
}

std::string_view TRcfReader::FileNameView(std::int32_t index) const {
    const TPackedEntry& entry = FEntries[static_cast<std::size_t>(index)];
    return {entry.NameData == nullptr ? "" : entry.NameData, entry.NameLength};
}

std::uint32_t TRcfReader::FileSize(std::int32_t index) const {
    return FEntries[static_cast<std::size_t>(index)].Size;
}

TFileEntry TRcfReader::Entry(std::int32_t index) const {
    const TPackedEntry& entry = FEntries[static_cast<std::size_t>(index)];
    return {entry.Ident, entry.Offset, entry.Size, FileName(index)};
}

void TRcfReader::ExtractFile(std::int32_t index, const std::string& outputPath) const {
    // Never the open archive itself; and a copy that fails leaves what was at
    // the path before.
    WriteWholeFile(outputPath, &FStream, [&](int output) { WriteEntryTo(index, output); });
}

void TRcfReader::WriteEntryTo(std::int32_t index, int output) const {
    const TPackedEntry& entry = FEntries[static_cast<std::size_t>(index)];
    if (entry.Size == 0) return;
    const std::uint64_t end = std::uint64_t{entry.Offset} + entry.Size;
    // Data that end early are found before the copy: a pipe cannot take back
    // the bytes past the last whole chunk. The file may have grown since Open.
    if (end > FSizeAtOpen) {
        const std::uint64_t size = FStream.Size();
        if (end > size) {
            const std::uint64_t available = size > entry.Offset ? size - entry.Offset : 0;
            const std::uint64_t whole = available / rcf::kCopyChunkSize * rcf::kCopyChunkSize;
            if (whole > 0) FStream.CopyTo(output, entry.Offset, whole, rcf::kCopyChunkSize);
            throw EReadError();
        }
    }
    // Chunks of 61440 bytes: a read that falls short leaves the output with
    // the whole chunks before it.
    FStream.CopyTo(output, entry.Offset, entry.Size, rcf::kCopyChunkSize);
}
