#include "cli/ArchiveFolders.h"
#include "cli/CliCommands.h"
#include "cli/CliText.h"
#include "cli/NameMatch.h"
#include "cli/ProgressBar.h"
#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/extract/EntryWriter.h"
#include "core/extract/ExtractEngine.h"

#include <numeric>
#include <unistd.h>

namespace {

// One entry that --keep-going went past.
struct TFailure {
    std::int32_t Index = 0;
    std::string Message;
};

// What the runs of one command did, over all the folders it was given.
struct TExtractTotals {
    TExtractReport Report;
    std::vector<TFailure> Failures;

    void Add(TExtractReport&& run) {
        Report.Written += run.Written;
        Report.PassedOver.insert(Report.PassedOver.end(), std::make_move_iterator(run.PassedOver.begin()),
                                 std::make_move_iterator(run.PassedOver.end()));
    }
};

// The entries of `node`'s subtree in the order a directory extraction writes
// them: a node's own files, then each child's whole subtree in child order.
std::vector<std::int32_t> SubtreeEntries(const TDirectoryNode& node) {
    std::vector<std::int32_t> entries;
    std::vector<const TDirectoryNode*> pending{&node};
    while (!pending.empty()) {
        const TDirectoryNode* current = pending.back();
        pending.pop_back();
        if (current->Entries)
            entries.insert(entries.end(), current->Entries->begin(), current->Entries->end());
        for (auto child = current->Children.rbegin(); child != current->Children.rend(); ++child)
            pending.push_back(child->get());
    }
    return entries;
}

class TExtraction {
  public:
    TExtraction(TArchive& archive, const TExtractOptions& options, TProgressBar& progress)
        : FArchive(archive), FOptions(options), FStepProgress([&progress](const std::string& text) {
              progress.Announce(text);
              return false;
          }) {}

    // Every entry, as Extract > All files.
    void All(TExtractTotals& totals) {
        if (FOptions.KeepGoing) {
            std::vector<std::int32_t> entries(static_cast<std::size_t>(FArchive.Reader().Count()));
            std::iota(entries.begin(), entries.end(), 0);
            EachEntry(entries, 0, totals);
            return;
        }
        TExtractReport report;
        try {
            ExtractFilesTo(FArchive.Reader(), FOptions.Destination, FStepProgress, report);
        } catch (...) {
            totals.Add(std::move(report));
            throw;
        }
        totals.Add(std::move(report));
    }

    // One folder's subtree, as Extract directory with that folder selected.
    void Folder(const TDirectoryNode& node, TExtractTotals& totals) {
        if (FOptions.KeepGoing) {
            EachEntry(SubtreeEntries(node), NodePrefixLength(node), totals);
            return;
        }
        TDirectoryExtraction extraction(FArchive.Reader(), FStepProgress);
        extraction.CountFiles(&node);
        TExtractReport report;
        try {
            extraction.ExtractTo(&node, FOptions.Destination, report);
        } catch (...) {
            totals.Add(std::move(report));
            throw;
        }
        totals.Add(std::move(report));
    }

    // The entries --match took, each to DEST + its whole archive name.
    void Matching(const std::vector<std::int32_t>& entries, TExtractTotals& totals) {
        EachEntry(entries, 0, totals);
    }

  private:
    // The engine's runs end at the first failure; going past it needs the
    // entries one at a time, through the engine's own writer so that
    // containment and the report stay the same. Without --keep-going the
    // first failure ends the run, as in the engine's.
    void EachEntry(const std::vector<std::int32_t>& entries, std::size_t prefixLength,
                   TExtractTotals& totals) {
        TExtractReport report;
        TEntryWriter writer(FArchive.Reader(), NormaliseDestinationFolder(FOptions.Destination),
                            FStepProgress, report);
        for (const std::int32_t index : entries) {
            try {
                writer.Extract(index, prefixLength);
            } catch (const ECoreError& error) {
                if (!FOptions.KeepGoing) {
                    totals.Add(std::move(report));
                    throw;
                }
                totals.Failures.push_back({index, error.what()});
            }
        }
        totals.Add(std::move(report));
    }

    TArchive& FArchive;
    const TExtractOptions& FOptions;
    TStepProgress FStepProgress;
};

std::vector<const TDirectoryNode*> FindFolders(const TArchive& archive, const TExtractOptions& options) {
    std::vector<const TDirectoryNode*> nodes;
    for (const std::string& folder : options.Folders) {
        const TDirectoryNode* node = FindFolder(archive, folder);
        if (node == nullptr) throw ECliError("the archive has no folder \"" + PrintableText(folder) + "\"");
        nodes.push_back(node);
    }
    return nodes;
}

std::int64_t FileTotal(TArchive& archive, const std::vector<const TDirectoryNode*>& nodes) {
    if (nodes.empty()) return archive.Reader().Count();
    std::int64_t total = 0;
    TDirectoryExtraction counter(archive.Reader(), {});
    for (const TDirectoryNode* node : nodes)
        total += counter.CountFiles(node);
    return total;
}

void ReportFailures(const std::vector<TFailure>& failures, TRcfReader& reader) {
    if (failures.empty()) return;
    std::string message = std::to_string(failures.size()) + (failures.size() == 1 ? " entry" : " entries") +
                          " could not be extracted:";
    for (const TFailure& failure : failures)
        message += "\n#" + std::to_string(failure.Index) + " " +
                   QuotedName(reader.FileNameView(failure.Index)) + ": " + failure.Message;
    ShowMessage(message);
}

// The entries --match takes; none is a failure, found before anything is written.
std::vector<std::int32_t> MatchedEntries(TArchive& archive, const std::vector<TNamePattern>& patterns,
                                         const TExtractOptions& options) {
    std::vector<std::int32_t> entries = MatchingEntries(archive.Reader(), patterns);
    if (entries.empty()) {
        std::string quoted;
        for (const std::string& text : options.Match)
            quoted += (quoted.empty() ? "\"" : ", \"") + PrintableText(text) + "\"";
        throw ECliError(std::string("no entry matches ") + (options.Match.size() > 1 ? "any of " : "") +
                        quoted);
    }
    return entries;
}

} // namespace

TExitCode RunExtract(const TExtractOptions& options) {
    if (options.Destination.empty()) throw ECliError("the destination folder is empty", TExitCode::Usage);
    const std::vector<TNamePattern> patterns = CompileMatchPatterns(options.Match, options.CaseSensitive);
    TArchive archive;
    archive.Load(options.Archive);
    // Unknown folders, and patterns that match nothing, are refused before anything is written.
    const std::vector<const TDirectoryNode*> nodes = FindFolders(archive, options);
    const std::vector<std::int32_t> matched =
        patterns.empty() ? std::vector<std::int32_t>{} : MatchedEntries(archive, patterns, options);

    ForceDirectories(options.Destination);
    if (!DirectoryExists(options.Destination))
        throw ECliError("the destination folder \"" + PrintableText(options.Destination) +
                        "\" cannot be created");

    TProgressBar progress(!options.Quiet && ::isatty(STDERR_FILENO) == 1,
                          patterns.empty() ? FileTotal(archive, nodes)
                                           : static_cast<std::int64_t>(matched.size()));
    TExtraction extraction(archive, options, progress);
    TExtractTotals totals;
    try {
        if (!patterns.empty())
            extraction.Matching(matched, totals);
        else if (nodes.empty())
            extraction.All(totals);
        for (const TDirectoryNode* node : nodes)
            extraction.Folder(*node, totals);
    } catch (...) {
        progress.Finish();
        if (!totals.Report.PassedOver.empty()) ShowMessage(PassedOverMessage(totals.Report));
        throw;
    }
    progress.Finish();

    if (!totals.Report.PassedOver.empty()) ShowMessage(PassedOverMessage(totals.Report));
    ReportFailures(totals.Failures, archive.Reader());
    return totals.Report.PassedOver.empty() && totals.Failures.empty() ? TExitCode::Ok
                                                                       : TExitCode::Incomplete;
}
