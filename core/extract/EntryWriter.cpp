#include "core/extract/EntryWriter.h"

#include "core/archive/FileLayer.h"
#include "core/archive/uRcfReader.h"

#include <algorithm>
#include <sys/stat.h>
#include <utility>

TEntryWriter::TEntryWriter(TRcfReader& reader, std::string destinationFolder,
                           const TStepProgress& stepProgress, TExtractReport& report)
    : FReader(reader), FDestinationFolder(std::move(destinationFolder)), FStepProgress(stepProgress),
      FReport(report) {
    FReport = {};
}

bool TEntryWriter::Extract(std::int32_t index, std::size_t prefixLength) {
    // Not used after the announcement, when the callback may have run events.
    const std::string_view name = FReader.FileNameView(index);
    const std::string_view relative = name.substr(std::min(prefixLength, name.size()));
    const std::string text = DisplayName(relative);
    const std::string path = FDestinationFolder + HostRelativePathOfDisplayName(text);
    const std::string_view below = std::string_view(path).substr(FDestinationFolder.size());

    // Decided before the announcement, so that an announced file is always one
    // that is going to be written.
    std::optional<TRefusal> refusal = CheckHostRelativePath(below);
    if (!refusal) refusal = CheckLinks(path);
    if (refusal) {
        FReport.PassedOver.push_back({index, DisplayName(name), *refusal});
        return false;
    }

    if (FStepProgress && FStepProgress(text)) {
        FReport.Stopped = true;
        return true;
    }
    ForceFolderChain(
        std::string_view(path).substr(0, FDestinationFolder.size() + HostFolderPart(below).size()));
    FReader.ExtractFile(index, path);
    ++FReport.Written;
    return false;
}

std::optional<TRefusal> TEntryWriter::CheckLinks(const std::string& path) {
    const std::size_t start = FDestinationFolder.size();
    const std::size_t lastSlash = path.rfind('/');
    struct stat info {};
    if (lastSlash >= start) {
        const std::string_view folder = std::string_view(path).substr(0, lastSlash);
        if (!FRealFolders.contains(folder)) {
            for (std::size_t slash = path.find('/', start); slash != std::string::npos && slash <= lastSlash;
                 slash = path.find('/', slash + 1)) {
                // An empty component names the folder already looked at.
                if (path[slash - 1] == '/') continue;
                if (lstat(path.substr(0, slash).c_str(), &info) != 0) break; // nothing below to follow
                if (S_ISLNK(info.st_mode)) return TRefusal::SymbolicLink;
                // A file in the way: creating the entry fails and says where.
                if (!S_ISDIR(info.st_mode)) break;
                if (slash == lastSlash) FRealFolders.emplace(folder);
            }
        }
    }
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return TRefusal::SymbolicLink;
    return std::nullopt;
}

void TEntryWriter::ForceFolderChain(std::string_view chain) {
    if (FForcedChains.contains(chain)) return;
    ForceDirectories(*FForcedChains.emplace(chain).first);
}
