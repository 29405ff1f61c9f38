#include "core/extract/EntryWriter.h"

#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/extract/ParallelRun.h"

#include <algorithm>
#include <optional>
#include <utility>

TEntryWriter::TEntryWriter(const TRcfReader& reader, std::string destinationFolder,
                           const TStepProgress& stepProgress, const TExtractRunOptions& options,
                           TExtractReport& report, TRunShared* shared)
    : FReader(reader), FNames(NamesOf(options)), FDestinationPath(destinationFolder),
      FStepProgress(stepProgress), FOptions(options), FReport(report), FShared(shared),
      FDestination(std::move(destinationFolder), shared ? &shared->FolderCreation : nullptr,
                   std::max(options.Jobs, 1u)) {
    FReport = {};
}

bool TEntryWriter::Extract(std::int32_t index, std::size_t prefixLength) {
    // Not used after the announcement, when the callback may have run events.
    const std::string_view name = FReader.FileNameView(index);
    const std::string_view relative = name.substr(std::min(prefixLength, name.size()));
    // The prefix is whole folder components, so `relative` starts a character.
    const std::string text = DisplayName(relative, FNames);
    const std::string path = FDestinationPath + HostRelativePath(relative, FNames);
    const std::string_view below = std::string_view(path).substr(FDestinationPath.size());
    const std::size_t folderEnd = HostFolderPart(below).size();

    // Decided before the announcement, so that an announced file is always one
    // that is going to be written.
    std::optional<TRefusal> refusal = CheckHostRelativePath(below);
    if (!refusal) refusal = FDestination.Probe(below.substr(0, folderEnd), below.substr(folderEnd));
    if (refusal) {
        PassOver(index, *refusal);
        return false;
    }

    if (Announce(text)) return true;
    try {
        if (Write(index, path, FDestinationPath.size() + folderEnd))
            ++FReport.Written;
        else
            PassOver(index, TRefusal::SymbolicLink);
    } catch (const ECoreError& error) {
        if (!FOptions.KeepGoing) throw;
        FReport.Failures.push_back({index, error.what()});
    }
    return false;
}

bool TEntryWriter::Announce(const std::string& text) {
    if (FShared == nullptr) {
        FReport.Stopped = FStepProgress && FStepProgress(text);
        return FReport.Stopped;
    }
    const std::lock_guard lock(FShared->Callback);
    // Another thread's stop, or its failure: nothing more is announced.
    if (FShared->Stop) return true;
    bool stop = false;
    try {
        stop = FStepProgress && FStepProgress(text);
    } catch (...) {
        // Raised before the lock is given up, so that no other thread
        // announces a file after the callback failed.
        FShared->Stop = true;
        throw;
    }
    if (!stop) return false;
    FShared->Stop = true;
    FReport.Stopped = true;
    return true;
}

bool TEntryWriter::Write(std::int32_t index, const std::string& path, std::size_t folderEnd) {
    const std::string_view below(path);
    const TDestinationFolder::TOpened folder =
        FDestination.OpenChain(below.substr(FDestinationPath.size(), folderEnd - FDestinationPath.size()));
    // A link made after the look before the announcement.
    if (folder.End == TDestinationFolder::TOpenEnd::SymbolicLink) return false;
    // A folder that could not be made shows up as the file that cannot be.
    if (folder.End == TDestinationFolder::TOpenEnd::Failed) throw EFCreateError(path);
    const std::optional<TFile> output =
        TFile::CreateIn(folder.Handle, path.substr(folderEnd), path, &FReader.ArchiveFile());
    if (!output) return false;
    FReader.WriteEntryTo(index, output->Handle());
    return true;
}

void TEntryWriter::PassOver(std::int32_t index, TRefusal reason) {
    FReport.PassedOver.push_back({index, DisplayName(FReader.FileNameView(index), FNames), reason});
}

void TEntryWriter::Finish() {
    // A directory extraction meets the entries in the order of its walk; the
    // report lists them as a run on several threads does.
    auto byIndex = [](const auto& a, const auto& b) { return a.Index < b.Index; };
    std::stable_sort(FReport.PassedOver.begin(), FReport.PassedOver.end(), byIndex);
    std::stable_sort(FReport.Failures.begin(), FReport.Failures.end(), byIndex);
}
