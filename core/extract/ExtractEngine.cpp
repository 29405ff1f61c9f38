/*
 * Leads every kind of extraction, be it a whole archive, a list of entries or a folder's subtree,
 * into ExtractEntriesBelow, and turns the finished report into text for the user. That function
 * plans the names of the run once, then either hands the entries in turn to one writer or groups
 * them by folder chain for several threads. Both ways work from the same name plan and fill the
 * same report. The message functions only read that report, so they belong after the run.
 * TDirectoryExtraction keeps the destination, the prefix length and the file total as state
 * between its calls.
 */
#include "core/extract/ExtractEngine.h"

#include "core/archive/NameCodec.h"
#include "core/archive/PrintableText.h"
#include "core/archive/uRcfReader.h"
#include "core/extract/DestinationFolder.h"
#include "core/extract/EntryWriter.h"
#include "core/extract/ParallelRun.h"
#include "core/extract/RunNames.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// The entries in their order, one unit per folder chain in the order of its
// first entry, so that one thread writes all files of a folder (and, with
// Windows names, all files that may meet another ignoring case).
TWorkUnits UnitsByFolder(const TRcfReader& reader, const TRunNames& names, std::size_t prefixLength,
                         std::span<const std::int32_t> entries,
                         std::vector<std::vector<std::int32_t>>& lists) {
    // Maps a chain's key to the position of its list in `lists`.
    std::unordered_map<std::string, std::size_t> unitOfChain;
    for (const std::int32_t index : entries) {
        const std::string_view name = reader.FileNameView(index);
        // substr throws when its start lies past the end, so the prefix is cut to the name's size;
        // a name shorter than the prefix becomes empty.
        const std::string relative = names.Place(name.substr(std::min(prefixLength, name.size()))).Path;
        // The current size is the position the next list will get, and emplace ignores it when the
        // chain is known. Entries 0, 1, 2 in chains A, B, A give the lists {0, 2} and {1}.
        const auto [it, added] = unitOfChain.emplace(names.ChainKey(relative), lists.size());
        if (added) lists.emplace_back();
        lists[it->second].push_back(index);
    }
    return TWorkUnits(lists.begin(), lists.end());
}

} // namespace

namespace {

// `from` keeps its length, but its elements are moved from, so their strings must not be read
// afterwards.
template <class T> void MoveAppend(std::vector<T>& into, std::vector<T>& from) {
    into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

// Nothing is sorted here: adding a list with entry 3 to one with entries 1 and 5 gives 1, 5, 3, so
// entry-index order across merged reports takes a sort afterwards.
void AddReport(TExtractReport& into, TExtractReport&& run) {
    into.Written += run.Written;
    into.Stopped = into.Stopped || run.Stopped;
    MoveAppend(into.PassedOver, run.PassedOver);
    MoveAppend(into.Failures, run.Failures);
    MoveAppend(into.Skipped, run.Skipped);
    MoveAppend(into.Renamed, run.Renamed);
    MoveAppend(into.Unconverted, run.Unconverted);
    MoveAppend(into.CaseTwins, run.CaseTwins);
}

const TNameCodec& NamesOf(const TExtractRunOptions& options) {
    // A codec set in the options is returned by reference, not copied, so it must outlive whoever
    // keeps the result.
    return options.Names != nullptr ? *options.Names : TNameCodec::For(ECodePage::Windows1252);
}

void ExtractFilesTo(const TRcfReader& reader, std::string_view folder, const TStepProgress& stepProgress,
                    TExtractReport& report, const TExtractRunOptions& options) {
    std::vector<std::int32_t> entries(static_cast<std::size_t>(reader.Count()));
    std::iota(entries.begin(), entries.end(), 0);
    ExtractEntriesTo(reader, folder, entries, stepProgress, report, options);
}

void ExtractEntriesTo(const TRcfReader& reader, std::string_view folder,
                      std::span<const std::int32_t> entries, const TStepProgress& stepProgress,
                      TExtractReport& report, const TExtractRunOptions& options) {
    // Prefix length 0 keeps the whole archive name.
    ExtractEntriesBelow(reader, folder, 0, entries, stepProgress, report, options);
}

void ExtractEntriesBelow(const TRcfReader& reader, std::string_view folder, std::size_t prefixLength,
                         std::span<const std::int32_t> entries, const TStepProgress& stepProgress,
                         TExtractReport& report, const TExtractRunOptions& options) {
    // Made from the full entry list before any work is split: the spelling of a name can depend on
    // an earlier entry, which may not be in the same unit.
    const TRunNames names(reader, options, entries, prefixLength);
    // A job count of 0 runs on the caller's thread just as 1 does.
    if (options.Jobs > 1) {
        // Declared here so that the lists behind the units live until RunInParallel returns.
        std::vector<std::vector<std::int32_t>> lists;
        RunInParallel(reader, NormaliseDestinationFolder(folder), prefixLength,
                      UnitsByFolder(reader, names, prefixLength, entries, lists), stepProgress, options,
                      names, report);
        return;
    }
    TEntryWriter writer(reader, NormaliseDestinationFolder(folder), stepProgress, options, names, report);
    // A stop leaves the loop but still reaches Finish, so a partial report is put in order too; an
    // exception from Extract skips it.
    for (const std::int32_t index : entries)
        if (writer.Extract(index, prefixLength)) break;
    writer.Finish();
}

namespace {

// Beyond this many lines a message box stops being read; the rest is counted.
constexpr std::size_t kListedEntries = 20;

// `message`, then the first entries by name, each with what `reasonOf` gives,
// and the rest counted.
template <class TEntries, class TReasonOf>
std::string WithListedEntries(std::string message, const TEntries& entries, TReasonOf reasonOf) {
    // With 23 entries, 20 are listed and the last line reads "... and 3 more".
    const std::size_t listed = std::min(entries.size(), kListedEntries);
    for (std::size_t i = 0; i < listed; ++i)
        message += "\n" + PrintableText(entries[i].Name) + " (" + reasonOf(entries[i]) + ")";
    if (entries.size() > listed) message += "\n... and " + std::to_string(entries.size() - listed) + " more";
    return message;
}

} // namespace

std::string PassedOverMessage(const TExtractReport& report) {
    if (report.PassedOver.empty()) return {};
    // The reasons that are about containment share their words; a name the
    // host cannot take is no such reason, and then each line says why alone.
    const bool containment =
        std::all_of(report.PassedOver.begin(), report.PassedOver.end(), [](const TPassedOver& entry) {
            // A single entry with another reason switches the heading to the neutral one for the
            // whole list.
            return entry.Reason == TRefusal::ParentComponent || entry.Reason == TRefusal::ZeroByte ||
                   entry.Reason == TRefusal::SymbolicLink;
        });
    return WithListedEntries(containment ? "These entries were not extracted because they would not stay "
                                           "inside the destination folder:"
                                         : "These entries were not extracted:",
                             report.PassedOver,
                             [](const TPassedOver& entry) { return RefusalText(entry.Reason); });
}

std::string UnconvertedMessage(const TExtractReport& report) {
    if (report.Unconverted.empty()) return {};
    return WithListedEntries(
        "These textures were written unchanged because they could not be converted to PNG:",
        report.Unconverted, [](const TUnconverted& entry) { return PrintableText(entry.Reason); });
}

namespace {

// Lists all paths or none, unlike WithListedEntries: 20 files are all named, while 21 give the
// count alone. `one` and `many` bring their own leading space.
template <class TFiles> std::string CountedList(const TFiles& files, const char* one, const char* many) {
    if (files.empty()) return {};
    std::string message = std::to_string(files.size()) + (files.size() == 1 ? one : many);
    if (files.size() > kListedEntries) return message;
    message += ':';
    for (const auto& file : files)
        message += "\n" + PrintableText(file.Path);
    return message;
}

} // namespace

std::string SkippedMessage(const TExtractReport& report) {
    return CountedList(report.Skipped, " existing file skipped", " existing files skipped");
}

std::string RenamedMessage(const TExtractReport& report) {
    return CountedList(report.Renamed, " file written under a new name", " files written under new names");
}

// The paths shown are those of the files that were met, so two entries meeting the same file show
// its path twice.
std::string CaseTwinsMessage(const TExtractReport& report) {
    return CountedList(report.CaseTwins, " file met one whose name differs only in case",
                       " files met ones whose names differ only in case");
}

std::size_t NodePrefixLength(const TDirectoryNode& node) {
    std::size_t length = 0;
    // The root ends the loop before its own text is counted. For folder "b" in "a" below the root
    // this gives 2 + 2 = 4, which cuts "a\b\c.txt" to "c.txt".
    for (const TDirectoryNode* n = &node; n->Parent != nullptr; n = n->Parent)
        length += n->Text.size() + 1;
    return length;
}

// The options are copied but the codec they point to is not, and the reader is held by reference;
// both must outlive this object.
TDirectoryExtraction::TDirectoryExtraction(const TRcfReader& reader, TStepProgress stepProgress,
                                           const TExtractRunOptions& options)
    : FReader(reader), FStepProgress(std::move(stepProgress)), FOptions(options) {}

std::int32_t TDirectoryExtraction::CountFiles(const TDirectoryNode* selected) {
    FFileTotal = selected ? CountEntriesBelow(*selected) : 0;
    return FFileTotal;
}

void TDirectoryExtraction::ExtractTo(const TDirectoryNode* selected, std::string_view folder,
                                     TExtractReport& report) {
    // ExtractEntriesBelow normalises this path once more, so normalising must leave an already
    // normalised folder unchanged.
    FDestinationFolder = NormaliseDestinationFolder(folder);
    FPrefixLength = selected ? NodePrefixLength(*selected) : 0;
    // Without a selection the run still takes place with no entries, so `report` is handled as in
    // any other run.
    const std::vector<std::int32_t> entries =
        selected ? EntriesBelow(*selected) : std::vector<std::int32_t>{};
    ExtractEntriesBelow(FReader, FDestinationFolder, FPrefixLength, entries, FStepProgress, report, FOptions);
}
