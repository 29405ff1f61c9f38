#include "cli/ArchiveArguments.h"
#include "cli/ArchiveFolders.h"
#include "cli/CliCommands.h"
#include "cli/CliText.h"
#include "cli/NameMatch.h"
#include "cli/ProgressBar.h"
#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/archive/NameCodec.h"
#include "core/extract/ArchiveFolderNames.h"
#include "core/extract/ExtractEngine.h"
#include "core/platform/PlatformConsole.h"
#include "core/platform/PlatformPaths.h"
#include "core/platform/PlatformProcess.h"

#include <algorithm>
#include <filesystem>
#include <thread>
#include <utility>

namespace {

// An interrupted command ends as the shells report a program ended by the signal.
constexpr int kSignalExitBase = 128;

// What the runs of one command did, over all the folders it was given.
struct TExtractTotals {
    TExtractReport Report;

    void Add(TExtractReport&& run) { AddReport(Report, std::move(run)); }
};

unsigned JobsOf(const TExtractOptions& options) {
    if (options.Jobs > 0) return options.Jobs;
    // hardware_concurrency may return 0 when the number is unknown; the lower bound still leaves
    // one thread.
    return std::max(1u, std::thread::hardware_concurrency());
}

TExtractRunOptions RunOptionsOf(const TArchive& archive, const TExtractOptions& options) {
    TExtractRunOptions run;
    run.KeepGoing = options.KeepGoing;
    run.Jobs = JobsOf(options);
    run.Names = &archive.Names();
    run.Existing = options.Existing;
    run.DdsToPng = options.DdsToPng;
    run.WindowsNames = options.WindowsNames;
    return run;
}

class TExtraction {
  public:
    TExtraction(TArchive& archive, const TExtractOptions& options, TProgressBar& progress)
        : FArchive(archive), FOptions(options), FRunOptions(RunOptionsOf(archive, options)),
          FStepProgress([&progress](const std::string& text) {
              if (TStopRequests::Caught() != 0) return true;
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

// Opens each message of one archive's run; empty in the ARCHIVE DEST form.
using TMessagePrefix = std::string;

void ReportFailures(std::vector<TEntryFailure>& failures, const TArchive& archive,
                    const TMessagePrefix& prefix) {
    if (failures.empty()) return;
    // Each run's are in index order already; several folders interleave them.
    std::stable_sort(failures.begin(), failures.end(),
                     [](const TEntryFailure& a, const TEntryFailure& b) { return a.Index < b.Index; });
    std::string message = prefix + std::to_string(failures.size()) +
                          (failures.size() == 1 ? " entry" : " entries") + " could not be extracted:";
    for (const TEntryFailure& failure : failures)
        message += "\n#" + std::to_string(failure.Index) + " " +
                   QuotedName(archive.Reader().FileNameView(failure.Index), archive.Names()) + ": " +
                   (failure.Reason.empty() ? failure.Message
                    : failure.Path.empty() ? failure.Reason
                                           : failure.Path + ": " + failure.Reason);
    ShowMessage(message);
}

// What --overwrite skip and rename did, so that no one takes a skipped file
// for a new one.
void ReportExisting(const TExtractReport& report, const TMessagePrefix& prefix) {
    if (const std::string skipped = SkippedMessage(report); !skipped.empty()) ShowMessage(prefix + skipped);
    if (const std::string renamed = RenamedMessage(report); !renamed.empty()) ShowMessage(prefix + renamed);
}

// Everything a run has to say besides the files it wrote, also when an error
// ended it.
void ReportRun(const TExtractReport& report, const TMessagePrefix& prefix) {
    if (!report.PassedOver.empty()) ShowMessage(prefix + PassedOverMessage(report));
    if (!report.Unconverted.empty()) ShowMessage(prefix + UnconvertedMessage(report));
    if (!report.CaseTwins.empty()) ShowMessage(prefix + CaseTwinsMessage(report));
    ReportExisting(report, prefix);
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

// One archive's extraction into `destination`, with every option; adds the
// files it wrote to `written`, also when an error ends it.
TExitCode ExtractArchive(const std::string& path, const std::string& destination,
                         const std::vector<TNamePattern>& patterns, const TExtractOptions& options,
                         const TMessagePrefix& prefix, std::int64_t& written) {
    TArchive archive;
    archive.SetCodePage(options.Encoding);
    archive.Load(path);
    // Unknown folders, and patterns that match nothing, are refused before anything is written.
    const std::vector<const TDirectoryNode*> nodes = FindFolders(archive, options);
    const std::vector<std::int32_t> matched =
        patterns.empty() ? std::vector<std::int32_t>{} : MatchedEntries(archive, patterns, options);

    ForceDirectories(destination);
    if (!DirectoryExists(destination))
        throw ECliError("the destination folder \"" + PrintableText(destination) + "\" cannot be created");

    TProgressBar progress(!options.Quiet && IsTerminal(kStandardError),
                          patterns.empty() ? FileTotal(archive, nodes)
                                           : static_cast<std::int64_t>(matched.size()));
    TExtractOptions archiveOptions = options;
    archiveOptions.Destination = destination;
    TExtraction extraction(archive, archiveOptions, progress);
    TExtractTotals totals;
    try {
        if (!patterns.empty())
            extraction.Matching(matched, totals);
        else if (nodes.empty())
            extraction.All(totals);
        for (const TDirectoryNode* node : nodes)
            if (TStopRequests::Caught() == 0) extraction.Folder(*node, totals);
    } catch (...) {
        progress.Finish();
        written += totals.Report.Written;
        ReportRun(totals.Report, prefix);
        throw;
    }
    progress.Finish();
    written += totals.Report.Written;

    ReportRun(totals.Report, prefix);
    ReportFailures(totals.Report.Failures, archive, prefix);
    // A texture written unchanged is not what was asked for, as an entry
    // passed over is not.
    return totals.Report.PassedOver.empty() && totals.Report.Failures.empty() &&
                   totals.Report.Unconverted.empty()
               ? TExitCode::Ok
               : TExitCode::Incomplete;
}

// An interrupted run says so, with what was written by then.
TExitCode Interrupted(int signal, std::int64_t written) {
    ShowMessage("Interrupted: " + std::to_string(written) + (written == 1 ? " file" : " files") + " written");
    return static_cast<TExitCode>(kSignalExitBase + signal);
}

TExitCode ExtractEach(const std::vector<TNamePattern>& patterns, const TExtractOptions& options) {
    const TArchiveArguments arguments = ArchivesOfArguments(options.Sources);
    const bool several = arguments.Archives.size() > 1;
    TArchiveFolderNames folderNames;
    std::int64_t written = 0;
    std::vector<std::string> failed;
    TExitCode worst = arguments.Incomplete ? TExitCode::Failure : TExitCode::Ok;
    for (const std::string& path : arguments.Archives) {
        if (TStopRequests::Caught() != 0) break;
        const std::string destination =
            Utf8Of(Utf8Path(options.Destination) / Utf8Path(folderNames.Next(path)));
        const TMessagePrefix prefix = several ? path + ": " : std::string();
        const TExitCode status =
            RunGuarded([&] { return ExtractArchive(path, destination, patterns, options, prefix, written); },
                       several ? path : "");
        if (status == TExitCode::Failure || status == TExitCode::Usage) failed.push_back(path);
        worst = WorseExit(worst, status);
    }
    if (several && !failed.empty()) {
        std::string message = std::to_string(failed.size()) + " of " +
                              std::to_string(arguments.Archives.size()) + " archives could not be extracted:";
        for (const std::string& path : failed)
            message += "\n" + path;
        ShowMessage(message);
    }
    if (const int signal = TStopRequests::Caught(); signal != 0) return Interrupted(signal, written);
    return worst;
}

} // namespace

TExitCode RunExtract(const TExtractOptions& options) {
    if (options.Destination.empty()) throw ECliError("the destination folder is empty", TExitCode::Usage);
    const std::vector<TNamePattern> patterns =
        CompileMatchPatterns(options.Match, options.CaseSensitive, TNameCodec::For(options.Encoding));
    // SIGINT, SIGTERM and SIGHUP (on Windows their console counterparts) are
    // handled while an extraction runs, so that it stops between files instead
    // of leaving its workers' files half written.
    const TStopRequests stopRequests;
    if (!options.Sources.empty()) return ExtractEach(patterns, options);

    std::int64_t written = 0;
    const TExitCode status =
        ExtractArchive(options.Archive, options.Destination, patterns, options, {}, written);
    // A signal that came after the last file still asked to stop: the caller
    // learns that it did, with what was written by then.
    if (const int signal = TStopRequests::Caught(); signal != 0) return Interrupted(signal, written);
    return status;
}
