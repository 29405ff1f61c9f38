/*
 * Prints a summary of each archive and what its integrity check found. RunInfo walks the archives
 * and InfoOf handles one: it loads the archive, has CheckIntegrity build a report, prints the
 * totals and passes the report to PrintReport. That function pairs each list of the report with a
 * lambda that words one finding, and TInfoPrinter does the counting, cutting and writing. Long
 * lists are cut unless --all is given, but the counts are always those of the full lists.
 */
#include "cli/ArchiveArguments.h"
#include "cli/ArchiveFolders.h"
#include "cli/CliCommands.h"
#include "cli/CliText.h"
#include "cli/Integrity.h"

#include <algorithm>
#include <functional>

namespace {

// Without --all each kind of finding shows this many examples.
constexpr std::size_t kExamples = 10;
// Without --all a duplicate name shows this many of its entries: one name
// shared by a hundred thousand entries would otherwise fill one line of
// hundreds of kilobytes.
constexpr std::size_t kEntriesPerName = 5;

// Keeps only references, to the archive's reader and codec as well as to the options and the
// output, so all of these must outlive the printer.
class TInfoPrinter {
  public:
    TInfoPrinter(const TArchive& archive, const TInfoOptions& options, TStdout& out)
        : FReader(archive.Reader()), FNames(archive.Names()), FOptions(options), FOut(out) {}

    void Line(const std::string& text) {
        FOut.Write(text);
        FOut.Write('\n');
    }

    std::string Entry(std::int32_t index) const {
        return "#" + std::to_string(index) + " " + QuotedName(FReader.FileNameView(index), FNames);
    }

    std::string Quoted(std::string_view name) const { return QuotedName(name, FNames); }

    std::string Indices(const std::vector<std::int32_t>& indices) const {
        // With 8 indices and no --all, 5 are printed, followed by " ... and 3 more (--all)". Each
        // index brings its own leading space, so callers put none before the text.
        const std::size_t shown = FOptions.All ? indices.size() : std::min(indices.size(), kEntriesPerName);
        std::string text;
        for (std::size_t i = 0; i < shown; ++i)
            text += " #" + std::to_string(indices[i]);
        if (shown < indices.size())
            text += " ... and " + std::to_string(indices.size() - shown) + " more (--all)";
        return text;
    }

    std::string Extent(std::int32_t index) const {
        const TFileEntry entry = FReader.Entry(index);
        return "offset " + std::to_string(entry.Offset) + ", size " + std::to_string(entry.Size);
    }

    // A heading with the number of findings, then one line per finding.
    template <typename T>
    void Findings(const std::string& heading, const std::vector<T>& items,
                  const std::function<std::string(const T&)>& describe) {
        // The heading is printed for an empty list too, with 0, so every report has the same
        // headings.
        Line("  " + heading + ": " + std::to_string(items.size()));
        // Of 12 items without --all, 10 are described and a last line tells of 2 more; describe is
        // not called for those left out.
        const std::size_t shown = FOptions.All ? items.size() : std::min(items.size(), kExamples);
        for (std::size_t i = 0; i < shown; ++i)
            Line("    " + describe(items[i]));
        if (shown < items.size())
            Line("    ... and " + std::to_string(items.size() - shown) + " more (--all)");
    }

  private:
    const TRcfReader& FReader;
    const TNameCodec& FNames;
    const TInfoOptions& FOptions;
    TStdout& FOut;
};

void PrintReport(TInfoPrinter& print, const TIntegrityReport& report) {
    using TOutside = TIntegrityReport::TOutside;
    // The item type is spelled out in these calls because a lambda is no std::function, and the
    // compiler could not deduce T from it.
    print.Findings<TOutside>("data partly outside the file", report.PartlyOutside, [&](const TOutside& item) {
        // End lies behind the file's end for every item of this list, so the unsigned subtraction
        // cannot wrap: offset 90 and size 20 in a file of 100 bytes end at 110, 10 bytes behind
        // the end.
        return print.Entry(item.Index) + ": " + print.Extent(item.Index) + ", ends " +
               std::to_string(item.End - report.FileSize) + " bytes behind the end";
    });
    print.Findings<TOutside>("data wholly outside the file", report.WhollyOutside, [&](const TOutside& item) {
        return print.Entry(item.Index) + ": " + print.Extent(item.Index);
    });
    using TOverlap = TIntegrityReport::TOverlap;
    print.Findings<TOverlap>("overlapping data", report.Overlaps, [&](const TOverlap& item) {
        return print.Entry(item.Index) + " (" + print.Extent(item.Index) + ") overlaps " +
               print.Entry(item.With) + " (" + print.Extent(item.With) + ")";
    });
    using TDuplicate = TIntegrityReport::TDuplicate;
    // One finding is one name, however many entries share it: a name used by 4 entries adds 1 to
    // the count.
    print.Findings<TDuplicate>("duplicate names", report.Duplicates, [&](const TDuplicate& item) {
        return print.Quoted(item.Name) + ":" + print.Indices(item.Indices);
    });
    using TRefused = TIntegrityReport::TRefused;
    print.Findings<TRefused>(
        "names extraction would pass over", report.PassedOver,
        [&](const TRefused& item) { return print.Entry(item.Index) + ": " + RefusalText(item.Reason); });
    print.Findings<std::int32_t>("names without a file part", report.NoFilePart,
                                 [&](const std::int32_t& index) { return print.Entry(index); });
}

} // namespace

namespace {

TExitCode InfoOf(const std::string& path, const std::string& heading, const TInfoOptions& options) {
    TArchive archive;
    archive.SetCodePage(options.Encoding);
    archive.Load(path);
    TRcfReader& reader = archive.Reader();
    // The check gets the same codec the printer quotes names with, so a finding and its printed
    // name rest on one reading of the bytes.
    const TIntegrityReport report = CheckIntegrity(reader, ArchiveFileSize(path), archive.Names());

    // Output starts only after loading and checking, so an archive that throws there leaves no
    // heading or half a report behind.
    TStdout out;
    out.Write(heading);
    TInfoPrinter print(archive, options, out);
    print.Line("archive: " + path);
    print.Line("file size: " + std::to_string(report.FileSize) + " bytes");
    print.Line("entries: " + std::to_string(reader.Count()));
    print.Line("folders: " + std::to_string(CountFolders(*archive.Root())));
    print.Line("total bytes: " + std::to_string(report.TotalBytes));
    print.Line("integrity:");
    PrintReport(print, report);
    const std::size_t findings = report.FindingCount();
    print.Line(findings == 0 ? "no findings" : std::to_string(findings) + " findings");
    out.Flush();
    // Findings change the exit status only with --check; without it a damaged archive that could
    // be reported still gives Ok.
    return options.Check && findings > 0 ? TExitCode::Failure : TExitCode::Ok;
}

} // namespace

TExitCode RunInfo(const TInfoOptions& options) {
    const TArchiveArguments arguments = ArchivesOfArguments(options.Archives);
    const bool several = arguments.Archives.size() > 1;
    std::size_t shown = 0;
    return RunEachArchive(arguments, [&](const std::string& path, std::size_t) {
        const TExitCode status = InfoOf(path, several ? ArchiveHeading(path, shown) : std::string(), options);
        // Reached only when InfoOf returns, so an archive that threw is not counted, and the next
        // heading is still given the number of reports printed before it.
        ++shown;
        return status;
    });
}
