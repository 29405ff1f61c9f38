#pragma once

#include "core/extract/ExtractEngine.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

class TRcfReader;

// Writes the entries of one run below one destination folder: decides
// containment, announces, creates the folder chain and has the reader copy the
// data. Both kinds of run go through it, so the rules live in one place.
class TEntryWriter {
  public:
    // `destinationFolder` is normalised already. Clears `report`.
    TEntryWriter(TRcfReader& reader, std::string destinationFolder, const TStepProgress& stepProgress,
                 TExtractReport& report);

    // One entry, written to the destination folder + its name without the
    // first `prefixLength` bytes. True when the callback asked to stop.
    bool Extract(std::int32_t index, std::size_t prefixLength);

  private:
    // Existing links on the path below the destination folder. The folder
    // that the archive's own run made or met as a real folder is not looked at
    // again: the run itself never makes links.
    std::optional<TRefusal> CheckLinks(const std::string& path);
    void ForceFolderChain(std::string_view chain);

    TRcfReader& FReader;
    const std::string FDestinationFolder;
    const TStepProgress& FStepProgress;
    TExtractReport& FReport;
    // Looked up by views into the path being formed, without a copy.
    struct TPathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const noexcept {
            return std::hash<std::string_view>{}(path);
        }
    };
    using TPathSet = std::unordered_set<std::string, TPathHash, std::equal_to<>>;

    TPathSet FRealFolders;
    TPathSet FForcedChains;
};
