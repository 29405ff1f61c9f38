#pragma once

#include "core/archive/FileLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TRcfWindow;

// One entry of the open archive, as its directory record and name give it.
struct TFileEntry {
    std::uint32_t Ident;
    std::uint32_t Offset;
    std::uint32_t Size;
    std::string Name;
};

// The only access to archive files. Holds at most one open archive; entry
// indices run from 0 to Count()-1 in ascending data-offset order and stay
// valid until the next Close or Open.
class TRcfReader {
  public:
    TRcfReader();
    virtual ~TRcfReader();

    // Closes any open archive, then opens `path` (UTF-8 host path) and reads
    // its directory and names. Throws an ECoreError on failure.
    void Open(const std::string& path);
    void Close();

    bool IsOpen() const { return FStream.IsOpen(); }
    const std::string& ArchivePath() const { return FArchivePath; }

    std::int32_t Count() const;
    std::string FileName(std::int32_t index) const;
    // The same bytes without a copy; valid until the next Close or Open.
    std::string_view FileNameView(std::int32_t index) const;
    std::uint32_t FileSize(std::int32_t index) const;
    // The whole entry (a copy), for tools that show offsets and idents.
    TFileEntry Entry(std::int32_t index) const;

    // Writes the entry's bytes into a file at `outputPath`, whole or not at
    // all (WriteWholeFile): a failure leaves what was there before.
    void ExtractFile(std::int32_t index, const std::string& outputPath) const;

    // Writes the entry's bytes at the current position of `output`, an open
    // descriptor that the caller keeps (a file, a pipe, a terminal). Reads
    // only by position, so several threads may write entries at once. When
    // the data end early, whole chunks of 61440 bytes are written before the
    // read error, also into a pipe.
    void WriteEntryTo(std::int32_t index, int output) const;

    // The open archive, for refusing to overwrite it.
    const TFile& ArchiveFile() const { return FStream; }

  private:
    // Entries are kept packed: numbers plus a slice of one shared name pool,
    // so a million entries cost a few dozen bytes each.
    struct TPackedEntry {
        std::uint32_t Ident;
        std::uint32_t Offset;
        std::uint32_t Size;
        std::uint32_t NameLength;
        const char* NameData;
    };

    void ReadDirectory(std::int32_t count, TRcfWindow& in);
    void SortByOffset();
    void ReadNames(std::uint64_t nameTablePosition, TRcfWindow& in);

    std::string FArchivePath;
    TFile FStream;
    std::uint64_t FSizeAtOpen = 0;
    unsigned char FHeader[60] = {};
    std::vector<TPackedEntry> FEntries;
    std::vector<std::unique_ptr<char[]>> FNamePool;
};
