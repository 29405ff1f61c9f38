#include "core/extract/EntryWriter.h"

#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/extract/ParallelRun.h"
#include "core/extract/RunNames.h"
#include "core/extract/TextureConversion.h"
#include "core/platform/PlatformErrors.h"
#include "core/platform/PlatformFolders.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Beyond this many numbered names of one file something other than other
// copies fills them; the file is reported instead of trying on.
constexpr int kMostNumberedNames = 100000;
constexpr int kFirstNumber = 2;

} // namespace

std::string NumberedFileName(const std::string& name, int number) {
    const std::string mark = " (" + std::to_string(number) + ")";
    const std::size_t dot = name.rfind('.');
    // A name whose only dot starts it (".profile") has no extension to keep.
    if (dot == std::string::npos || dot == 0) return name + mark;
    return name.substr(0, dot) + mark + name.substr(dot);
}

TEntryWriter::TEntryWriter(const TRcfReader& reader, std::string destinationFolder,
                           const TStepProgress& stepProgress, const TExtractRunOptions& options,
                           const TRunNames& names, TExtractReport& report, TRunShared* shared)
    : FReader(reader), FRunNames(names), FNames(names.Codec()), FDestinationPath(destinationFolder),
      FStepProgress(stepProgress), FOptions(options), FReport(report), FShared(shared),
      FDestination(std::move(destinationFolder), shared ? &shared->FolderCreation : nullptr,
                   std::max(options.Jobs, 1u)) {
    FReport = {};
}

bool TEntryWriter::Extract(std::int32_t index, std::size_t prefixLength) {
    // Not used after the announcement, when the callback may have run events.
    const std::string_view name = FReader.FileNameView(index);
    std::string_view relative = name.substr(std::min(prefixLength, name.size()));
    // A texture to convert is known before its name is: the name it is
    // written under depends on whether the decoder reads it.
    std::optional<TTextureToPng> texture;
    std::string unconverted;
    std::string pngName;
    if (FOptions.DdsToPng && HasDdsExtension(relative)) {
        texture = TTextureToPng::Look(FReader, index, unconverted);
        if (texture) {
            pngName = PngNameOf(relative);
            relative = pngName;
        }
    }
    // The prefix is whole folder components, so `relative` starts a character.
    const std::string text = DisplayName(relative, FNames);
    const TRunNames::THostPlace place = FRunNames.Place(relative);
    const std::string path = FDestinationPath + place.Path;
    const std::string_view below = std::string_view(path).substr(FDestinationPath.size());
    const std::size_t folderEnd = HostFolderPart(below).size();

    // Decided before the announcement, so that an announced file is always one
    // that is going to be written.
    std::optional<TRefusal> refusal = CheckHostRelativePath(below);
    if (!refusal) refusal = CheckHostNames(below);
    if (!refusal) refusal = FDestination.Probe(below.substr(0, folderEnd), below.substr(folderEnd));
    if (refusal) {
        PassOver(index, *refusal);
        return false;
    }
    const std::string leaf(below.substr(folderEnd));
    const std::size_t pathFolderEnd = FDestinationPath.size() + folderEnd;

    std::optional<TExistingFile> decided;
    if (LooksFirst()) {
        bool exists = false;
        try {
            exists = ExistsAtLook(path, folderEnd, leaf);
        } catch (const ECoreError& error) {
            // What must not be replaced fails as any file that cannot be
            // made: once announced, and without a question.
            if (Announce(text)) return true;
            if (!Record(index, error)) throw;
            return false;
        }
        if (exists) {
            if (Ask(path, decided)) return true;
            if (*decided == TExistingFile::Skip) {
                FReport.Skipped.push_back({index, path});
                if (place.CaseTwin) FReport.CaseTwins.push_back({index, path});
                return false;
            }
        }
    }

    if (Announce(text)) return true;
    try {
        std::string placedAt;
        const TOutcome outcome = Write(index, path, pathFolderEnd, leaf, place.OwnLeaf, decided,
                                       texture ? &*texture : nullptr, placedAt);
        if (place.CaseTwin && outcome != TOutcome::SymbolicLink) FReport.CaseTwins.push_back({index, path});
        switch (outcome) {
        case TOutcome::Renamed:
            FReport.Renamed.push_back({index, std::move(placedAt)});
            [[fallthrough]];
        case TOutcome::Written:
            ++FReport.Written;
            if (!unconverted.empty()) NoteUnconverted(index, std::move(unconverted));
            break;
        case TOutcome::Skipped:
            FReport.Skipped.push_back({index, path});
            break;
        case TOutcome::SymbolicLink:
            PassOver(index, TRefusal::SymbolicLink);
            break;
        }
    } catch (const ECoreError& error) {
        if (!Record(index, error)) throw;
    }
    return false;
}

bool TEntryWriter::Record(std::int32_t index, const ECoreError& error) {
    if (!FOptions.KeepGoing) return false;
    FReport.Failures.push_back({index, error.what(), error.Path(), error.Reason()});
    return true;
}

bool TEntryWriter::ExistsAtLook(const std::string& path, std::size_t folderEnd, const std::string& leaf) {
    const std::string_view below = std::string_view(path).substr(FDestinationPath.size());
    const int folder = FDestination.Existing(below.substr(0, folderEnd));
    if (folder < 0) return false;
    // The archive itself, or one another process holds, is refused before
    // anything is asked: no answer could make replacing it right.
    return CheckReplaceable(folder, leaf, path, &FReader.ArchiveFile()) != TReplaceable::Missing;
}

bool TEntryWriter::Ask(const std::string& path, std::optional<TExistingFile>& choice) {
    if (!FOptions.AskExisting) {
        choice = FOptions.Existing;
        return false;
    }
    std::unique_lock<std::mutex> lock;
    if (FShared != nullptr) {
        lock = std::unique_lock(FShared->Callback);
        // Another thread's stop, or its failure: nothing more is asked.
        if (FShared->Stop) return true;
    }
    try {
        choice = FOptions.AskExisting(path);
    } catch (...) {
        // As for the progress callback: no other thread asks or announces
        // once this one failed.
        if (FShared != nullptr) FShared->Stop = true;
        throw;
    }
    if (choice) return false;
    if (FShared != nullptr) FShared->Stop = true;
    FReport.Stopped = true;
    return true;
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

TEntryWriter::TOutcome TEntryWriter::Write(std::int32_t index, const std::string& path, std::size_t folderEnd,
                                           const std::string& leaf, const std::string& ownLeaf,
                                           std::optional<TExistingFile> decided, const TTextureToPng* texture,
                                           std::string& placedAt) {
    const std::string_view below(path);
    const TDestinationFolder::TOpened folder =
        FDestination.OpenChain(below.substr(FDestinationPath.size(), folderEnd - FDestinationPath.size()));
    // A link made after the look before the announcement.
    if (folder.End == TDestinationFolder::TOpenEnd::SymbolicLink) return TOutcome::SymbolicLink;
    // A folder that could not be made shows up as the file that cannot be.
    if (folder.End == TDestinationFolder::TOpenEnd::Failed) throw EFCreateError(path, LastSystemError());
    TPartFile part = TPartFile::CreateIn(folder.Handle, path);
    try {
        if (texture != nullptr)
            texture->WriteTo(part);
        else
            FReader.WriteEntryTo(index, part.Handle());
    } catch (EWriteError& error) {
        // The layer below knows only the descriptor.
        error.NamePathIfUnknown(path);
        throw;
    }
    if (part.PlaceIfFree(leaf, path)) return TOutcome::Written;

    // Something stands at the final name. When a choice was to be asked and
    // the name was free at the look, nothing was asked: both are kept, so that
    // nothing is lost that no one chose to lose.
    const TExistingFile choice =
        decided ? *decided : (FOptions.AskExisting ? TExistingFile::KeepBoth : FOptions.Existing);
    switch (choice) {
    case TExistingFile::Replace:
        if (CheckReplaceable(folder.Handle, leaf, path, &FReader.ArchiveFile()) == TReplaceable::SymbolicLink)
            return TOutcome::SymbolicLink;
        part.PlaceReplacing(leaf, path);
        return TOutcome::Written;
    case TExistingFile::Skip:
        return TOutcome::Skipped;
    case TExistingFile::KeepBoth:
        break;
    }
    const std::string folderPath = path.substr(0, folderEnd);
    for (int number = kFirstNumber; number < kMostNumberedNames; ++number) {
        const std::string numbered = NumberedFileName(ownLeaf, number);
        if (numbered.size() > kLongestFileName) throw EFCreateError(folderPath + numbered, kErrorNameTooLong);
        if (part.PlaceIfFree(numbered, folderPath + numbered)) {
            placedAt = folderPath + numbered;
            return TOutcome::Renamed;
        }
    }
    throw EFCreateError(path, kErrorExists);
}

void TEntryWriter::PassOver(std::int32_t index, TRefusal reason) {
    FReport.PassedOver.push_back({index, DisplayName(FReader.FileNameView(index), FNames), reason});
}

void TEntryWriter::NoteUnconverted(std::int32_t index, std::string reason) {
    FReport.Unconverted.push_back(
        {index, DisplayName(FReader.FileNameView(index), FNames), std::move(reason)});
}

void TEntryWriter::Finish() {
    // A directory extraction meets the entries in the order of its walk; the
    // report lists them as a run on several threads does.
    auto byIndex = [](const auto& a, const auto& b) { return a.Index < b.Index; };
    std::stable_sort(FReport.PassedOver.begin(), FReport.PassedOver.end(), byIndex);
    std::stable_sort(FReport.Failures.begin(), FReport.Failures.end(), byIndex);
    std::stable_sort(FReport.Skipped.begin(), FReport.Skipped.end(), byIndex);
    std::stable_sort(FReport.Renamed.begin(), FReport.Renamed.end(), byIndex);
    std::stable_sort(FReport.Unconverted.begin(), FReport.Unconverted.end(), byIndex);
    std::stable_sort(FReport.CaseTwins.begin(), FReport.CaseTwins.end(), byIndex);
}
