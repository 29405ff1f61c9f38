/*
 * Extracts archive entries into a destination folder: all of them, the subtrees of chosen folders,
 * or those matching patterns. RunExtract resolves the selection, creates the destination, sizes
 * the progress bar and then hands the work to TExtraction, which starts one engine run per folder
 * or a single run otherwise. Each run fills its own report, which is merged into shared totals
 * even when the run throws. Messages and the exit status are drawn from those totals.
 */
#include "cli/ArchiveFolders.h"
#include "cli/CliCommands.h"
#include "cli/CliText.h"
#include "cli/NameMatch.h"
#include "cli/ProgressBar.h"
#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/extract/ExtractEngine.h"

#include <algorithm>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

// What the runs of one command did, over all the folders it was given.
struct TExtractTotals {
    TExtractReport Report;

    // Moves the elements out of the run's lists, so the run is spent afterwards. The lists grow in
    // run order, which for several folders need not be index order.
    void Add(TExtractReport&& run) {
        Report.Written += run.Written;
        Report.PassedOver.insert(Report.PassedOver.end(), std::make_move_iterator(run.PassedOver.begin()),
                                 std::make_move_iterator(run.PassedOver.end()));
        Report.Failures.insert(Report.Failures.end(), std::make_move_iterator(run.Failures.begin()),
                               std::make_move_iterator(run.Failures.end()));
    }
};

unsigned JobsOf(const TExtractOptions& options) {
    if (options.Jobs > 0) return options.Jobs;
    // hardware_concurrency may return 0 when the number is unknown; the lower bound still leaves
    // one thread.
    return std::max(1u, std::thread::hardware_concurrency());
}

class TExtraction {
  public:
    // Keeps references to the archive, the options and the bar, and a pointer to the archive's
    // codec, so all of them must outlive this object.
    TExtraction(TArchive& archive, const TExtractOptions& options, TProgressBar& progress)
        : FArchive(archive),
          FOptions(options), FRunOptions{options.KeepGoing, JobsOf(options), &archive.Names()},
          FStepProgress([&progress](const std::string& text) {
              progress.Announce(text);
              return false;
          }) {}

    // Every entry, as Extract > All files.
    void All(TExtractTotals& totals) {
        Run(totals, [&](TExtractReport& report) {
            ExtractFilesTo(FArchive.Reader(), FOptions.Destination, FStepProgress, report, FRunOptions);
        });
    }

    // One folder's subtree, as Extract directory with that folder selected.
    void Folder(const TDirectoryNode& node, TExtractTotals& totals) {
        TDirectoryExtraction extraction(FArchive.Reader(), FStepProgress, FRunOptions);
        // The returned count is not used here; the bar's total was already taken by FileTotal with
        // a separate object.
        extraction.CountFiles(&node);
        Run(totals,
            [&](TExtractReport& report) { extraction.ExtractTo(&node, FOptions.Destination, report); });
    }

    // The entries --match took, each to DEST + its whole archive name.
    void Matching(const std::vector<std::int32_t>& entries, TExtractTotals& totals) {
        Run(totals, [&](TExtractReport& report) {
            ExtractEntriesTo(FArchive.Reader(), FOptions.Destination, entries, FStepProgress, report,
                             FRunOptions);
        });
    }

  private:
    // What a run did before an error ended it still counts.
    template <class TRun> static void Run(TExtractTotals& totals, TRun run) {
        // Declared outside the try so that the handler can still read what the run recorded
        // through the reference before it threw.
        TExtractReport report;
        try {
            run(report);
        } catch (...) {
            totals.Add(std::move(report));
            throw;
        }
        totals.Add(std::move(report));
    }

    TArchive& FArchive;
    const TExtractOptions& FOptions;
    const TExtractRunOptions FRunOptions;
    TStepProgress FStepProgress;
};

// Resolves every folder before returning, in the order typed. The nodes belong to the archive's
// tree. Duplicates stay, so a folder typed twice is extracted twice, and an argument of separators
// alone gives the root.
std::vector<const TDirectoryNode*> FindFolders(const TArchive& archive, const TExtractOptions& options) {
    std::vector<const TDirectoryNode*> nodes;
    for (const std::string& folder : options.Folders) {
        const TDirectoryNode* node = FindFolder(archive, folder);
        if (node == nullptr) throw ECliError("the archive has no folder \"" + PrintableText(folder) + "\"");
        nodes.push_back(node);
    }
    return nodes;
}

// Counts the way the runs will work: overlapping folders are added separately because each is
// extracted separately. A folder of 10 files plus its own subfolder holding 4 of them gives 14.
std::int64_t FileTotal(TArchive& archive, const std::vector<const TDirectoryNode*>& nodes) {
    if (nodes.empty()) return archive.Reader().Count();
    std::int64_t total = 0;
    // This object only counts, so its progress callback is left empty.
    TDirectoryExtraction counter(archive.Reader(), {});
    for (const TDirectoryNode* node : nodes)
        total += counter.CountFiles(node);
    return total;
}

// Reorders the caller's list in place and shows a single message with one line per failure. The
// sort is stable, so an entry that failed under two overlapping folders is listed twice, in run
// order.
void ReportFailures(std::vector<TEntryFailure>& failures, const TArchive& archive) {
    if (failures.empty()) return;
    // Each run's are in index order already; several folders interleave them.
    std::stable_sort(failures.begin(), failures.end(),
                     [](const TEntryFailure& a, const TEntryFailure& b) { return a.Index < b.Index; });
    std::string message = std::to_string(failures.size()) + (failures.size() == 1 ? " entry" : " entries") +
                          " could not be extracted:";
    for (const TEntryFailure& failure : failures)
        message += "\n#" + std::to_string(failure.Index) + " " +
                   QuotedName(archive.Reader().FileNameView(failure.Index), archive.Names()) + ": " +
                   failure.Message;
    ShowMessage(message);
}

// The entries --match takes; none is a failure, found before anything is written.
std::vector<std::int32_t> MatchedEntries(TArchive& archive, const std::vector<TNamePattern>& patterns,
                                         const TExtractOptions& options) {
    std::vector<std::int32_t> entries = MatchingEntries(archive.Reader(), patterns);
    if (entries.empty()) {
        // Quotes the patterns as typed, not as compiled; two of them read: any of "*.txt",
        // "*.dat".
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
    // Ends with the usage status instead of ECliError's default Failure, before the archive is
    // opened.
    if (options.Destination.empty()) throw ECliError("the destination folder is empty", TExitCode::Usage);
    TArchive archive;
    // Must come before Names() is used: the patterns are compiled with that codec, and FindFolders
    // encodes the typed folders with it.
    archive.SetCodePage(options.Encoding);
    const std::vector<TNamePattern> patterns =
        CompileMatchPatterns(options.Match, options.CaseSensitive, archive.Names());
    archive.Load(options.Archive);
    // Unknown folders, and patterns that match nothing, are refused before anything is written.
    const std::vector<const TDirectoryNode*> nodes = FindFolders(archive, options);
    const std::vector<std::int32_t> matched =
        patterns.empty() ? std::vector<std::int32_t>{} : MatchedEntries(archive, patterns, options);

    ForceDirectories(options.Destination);
    // Judged by whether the folder is there, not by the outcome of the call above.
    if (!DirectoryExists(options.Destination))
        throw ECliError("the destination folder \"" + PrintableText(options.Destination) +
                        "\" cannot be created");

    // Needs a terminal on standard error, so redirected messages are not mixed with a bar. The
    // total follows the same choice as the runs below.
    TProgressBar progress(!options.Quiet && ::isatty(STDERR_FILENO) == 1,
                          patterns.empty() ? FileTotal(archive, nodes)
                                           : static_cast<std::int64_t>(matched.size()));
    TExtraction extraction(archive, options, progress);
    TExtractTotals totals;
    try {
        // Match excludes Folders, so nodes is empty after either of the first two branches and the
        // loop then does nothing.
        if (!patterns.empty())
            extraction.Matching(matched, totals);
        else if (nodes.empty())
            extraction.All(totals);
        for (const TDirectoryNode* node : nodes)
            extraction.Folder(*node, totals);
    } catch (...) {
        // The bar ends before any message is written. Entries passed over so far are told here
        // because the rethrow skips the reporting below.
        progress.Finish();
        if (!totals.Report.PassedOver.empty()) ShowMessage(PassedOverMessage(totals.Report));
        throw;
    }
    progress.Finish();

    if (!totals.Report.PassedOver.empty()) ShowMessage(PassedOverMessage(totals.Report));
    ReportFailures(totals.Report.Failures, archive);
    // A single entry passed over or failed is enough for Incomplete, however many were written.
    return totals.Report.PassedOver.empty() && totals.Report.Failures.empty() ? TExitCode::Ok
                                                                              : TExitCode::Incomplete;
}
