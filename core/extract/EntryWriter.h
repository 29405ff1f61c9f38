#pragma once

#include "core/extract/DestinationFolder.h"
#include "core/extract/ExtractEngine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class ECoreError;
class TRcfReader;
class TRunNames;
class TTextureToPng;
struct TRunShared;

// Writes the entries of one run below one destination folder: decides
// containment, announces, creates the folder chain and has the reader copy the
// data into a file opened through the folder's handle. Both kinds of run go
// through it, so the rules live in one place.
class TEntryWriter {
  public:
    // `destinationFolder` is normalised already; `names` are the run's, made
    // for the same options. Clears `report`. With `shared`, one of several
    // writers of a run on threads of their own.
    TEntryWriter(const TRcfReader& reader, std::string destinationFolder, const TStepProgress& stepProgress,
                 const TExtractRunOptions& options, const TRunNames& names, TExtractReport& report,
                 TRunShared* shared = nullptr);

    // One entry, written to the destination folder + its name without the
    // first `prefixLength` bytes. True when the callback asked to stop.
    bool Extract(std::int32_t index, std::size_t prefixLength);

    // Puts the passed-over entries and the failures that KeepGoing collected
    // in entry-index order.
    void Finish();

  private:
    enum class TOutcome : std::uint8_t { Written, Renamed, Skipped, SymbolicLink };

    // True when the run stops before this file.
    bool Announce(const std::string& text);
    // Whether a file's final name is looked at before it is written: only
    // when something else than replacing may come of it.
    bool LooksFirst() const { return FOptions.AskExisting || FOptions.Existing != TExistingFile::Replace; }
    // True when something stands at the final name; throws what must not be
    // replaced, whatever the choice would be.
    bool ExistsAtLook(const std::string& path, std::size_t folderEnd, const std::string& leaf);
    // True when the run stops before this file; else `choice` holds what to do.
    bool Ask(const std::string& path, std::optional<TExistingFile>& choice);
    // Writes the file under a temporary name and puts it in place at `leaf`,
    // or at a numbered name made from `ownLeaf`, the entry's own spelling of
    // it. `decided` is what was chosen for a final name that existed at the
    // look; with `texture`, the file is its PNG instead of the entry's bytes.
    TOutcome Write(std::int32_t index, const std::string& path, std::size_t folderEnd,
                   const std::string& leaf, const std::string& ownLeaf, std::optional<TExistingFile> decided,
                   const TTextureToPng* texture, std::string& placedAt);
    // Records a failure when the run goes on past failures; false when it
    // does not, and the error is to propagate.
    bool Record(std::int32_t index, const ECoreError& error);
    void PassOver(std::int32_t index, TRefusal reason);
    void NoteUnconverted(std::int32_t index, std::string reason);

    const TRcfReader& FReader;
    const TRunNames& FRunNames;
    const TNameCodec& FNames;
    const std::string FDestinationPath;
    const TStepProgress& FStepProgress;
    const TExtractRunOptions FOptions;
    TExtractReport& FReport;
    TRunShared* const FShared;
    TDestinationFolder FDestination;
};
