#pragma once

#include "core/extract/DestinationFolder.h"
#include "core/extract/ExtractEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TRcfReader;
struct TRunShared;

// Writes the entries of one run below one destination folder: decides
// containment, announces, creates the folder chain and has the reader copy the
// data into a file opened through the folder's handle. Both kinds of run go
// through it, so the rules live in one place.
class TEntryWriter {
  public:
    // `destinationFolder` is normalised already. Clears `report`. With
    // `shared`, one of several writers of a run on threads of their own.
    TEntryWriter(const TRcfReader& reader, std::string destinationFolder, const TStepProgress& stepProgress,
                 const TExtractRunOptions& options, TExtractReport& report, TRunShared* shared = nullptr);

    // One entry, written to the destination folder + its name without the
    // first `prefixLength` bytes. True when the callback asked to stop.
    bool Extract(std::int32_t index, std::size_t prefixLength);

    // Puts the passed-over entries and the failures that KeepGoing collected
    // in entry-index order.
    void Finish();

  private:
    // True when the run stops before this file.
    bool Announce(const std::string& text);
    // False when a symbolic link stood in the way after all.
    bool Write(std::int32_t index, const std::string& path, std::size_t folderEnd);
    void PassOver(std::int32_t index, TRefusal reason);

    const TRcfReader& FReader;
    const TNameCodec& FNames;
    const std::string FDestinationPath;
    const TStepProgress& FStepProgress;
    const TExtractRunOptions FOptions;
    TExtractReport& FReport;
    TRunShared* const FShared;
    TDestinationFolder FDestination;
};
