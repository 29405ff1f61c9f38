#pragma once

#include "core/extract/HostPath.h"
#include "core/tree/DirectoryTree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TRcfReader;
class TNameCodec;

// The progress callback, called once per file before its folders are created
// and before it is written. `text` is UTF-8 with the archive's backslashes
// kept, ready to show: the archive name in ExtractFilesTo, the name relative to
// the selected folder in a directory extraction. Returning true stops the run:
// the announced file is not written and nothing further is announced. An empty
// function announces nothing and never stops.
using TStepProgress = std::function<bool(const std::string& text)>;

// What a run does with a file whose final name exists already.
enum class TExistingFile { Replace, Skip, KeepBoth };
// Asked once for each file whose final name exists, before anything of it is
// written, by one thread at a time; it may block (a window asks its user). The
// host path is UTF-8. Nothing stops the run like a stop of the progress
// callback does: the file is not written and the run ends as Stopped.
using TAskExistingFile = std::function<std::optional<TExistingFile>(const std::string& hostPath)>;
struct TSkippedFile {
    std::int32_t Index = 0;
    std::string Path;
}; // left as it was
struct TRenamedFile {
    std::int32_t Index = 0;
    std::string Path;
}; // the name it was written under
// Under WindowsNames, an entry whose path equals an earlier entry's of the run
// ignoring case, spelt otherwise: Windows keeps one file for both, so it was
// handled at that path, as a file that exists already is (replacing it,
// skipped or written under a numbered name of its own spelling, as the
// existing-file choice says; then it is listed in Skipped or Renamed as well).
// Files are compared with the run's own entries only, not with what was on
// the disk before.
struct TCaseTwin {
    std::int32_t Index = 0;
    std::string Path; // the host path it met, folder included
};

// The name KeepBoth writes a file under when `name` is taken: the number
// before the last dot ("a.tar.gz" gives "a.tar (2).gz"), or at the end when
// there is none or the only dot starts the name (".profile (2)").
std::string NumberedFileName(const std::string& name, int number);

// An entry that was not written because its host path would not stay below the
// destination folder.
struct TPassedOver {
    std::int32_t Index = 0;
    std::string Name; // the whole archive name, UTF-8
    TRefusal Reason = TRefusal::ParentComponent;
};

// An entry whose extraction failed in a run that went on past failures.
struct TEntryFailure {
    std::int32_t Index = 0;
    std::string Message;     // the core error's message, UTF-8
    std::string Path = {};   // the core error's Path(): the file concerned, when known
    std::string Reason = {}; // the core error's Reason(): the system's, in English, when known
};

// A texture that DdsToPng was to write as PNG but that was written unchanged,
// under its own name.
struct TUnconverted {
    std::int32_t Index = 0;
    std::string Name;   // the whole archive name, UTF-8
    std::string Reason; // the decoder's message, or why the bytes were not decoded
};

// What a run did besides writing files. Filled while the run goes, so it is
// complete up to the failing entry when an error ends the run.
//
// Neither a passed-over entry nor a skipped one is announced: every announced
// file is written unless the callback stops at it or its copy (or conversion) fails. So a stop
// at the n-th announcement leaves exactly n - 1 files written, whatever was
// passed over or skipped in between; a run that is neither stopped nor failed
// makes Written + PassedOver.size() + Failures.size() + Skipped.size() equal
// to the number of entries it covered (CaseTwins, like Renamed and Unconverted, lists entries counted there
// already). Written counts the renamed files too, and the textures written
// unchanged that Unconverted lists (they are among the written files, and the sum does not add them again).
// Only a symbolic link that another process puts in the way passes over an announced entry: after the
// announcement, or, in a folder the run made itself, at any time after the folder was made. Likewise only a
// file that another process puts at a free name while it is written is skipped (with Skip) after its
// announcement; when the choice was to be asked, both are kept instead.
struct TExtractReport {
    std::int32_t Written = 0;
    bool Stopped = false;
    std::vector<TPassedOver> PassedOver;
    std::vector<TEntryFailure> Failures;   // KeepGoing only; in entry-index order
    std::vector<TSkippedFile> Skipped;     // in entry-index order
    std::vector<TRenamedFile> Renamed;     // in entry-index order
    std::vector<TUnconverted> Unconverted; // in entry-index order
    std::vector<TCaseTwin> CaseTwins;      // in entry-index order
};

// Whether runs name their files as Windows takes them unless told otherwise:
// on Windows alone.
#ifdef _WIN32
inline constexpr bool kWindowsNamesByDefault = true;
#else
inline constexpr bool kWindowsNamesByDefault = false;
#endif

struct TExtractRunOptions {
    // An error of one entry (creating its file, or the copy) is recorded in
    // the report's Failures and the run goes on with the next entry, instead
    // of ending the run and propagating.
    bool KeepGoing = false;
    // Threads that write files side by side, the caller's among them; 1 keeps
    // the run on the caller's thread, and a thread that cannot be started
    // leaves its share to the others. With more, the callback is still called
    // by one thread at a time, announcements come in no fixed order, and the
    // first failure (or a stop) ends every thread after the file it is
    // writing. A folder's files are written by one thread; with WindowsNames,
    // those of all folders that are one ignoring case, so that case twins
    // meet on one thread. Names that
    // collide (a file where another entry needs a folder) may then end as
    // the order of the threads has it, not as the order of the entries.
    unsigned Jobs = 1;
    // The code page of the archive's names: how each is shown in the
    // announcements and reports and which host path it is written to. Null
    // reads them as Windows-1252. A directory extraction must use the codec
    // its tree was built with, or the folder prefixes cut names elsewhere.
    const TNameCodec* Names = nullptr;
    // What happens to a file whose final name exists already. Replace puts
    // the new file in place of the old name: a hard link's other names keep
    // the old bytes.
    TExistingFile Existing = TExistingFile::Replace;
    // When set, asked instead of using Existing.
    TAskExistingFile AskExisting = {};
    // Each entry named *.dds (any ASCII case) whose bytes the DDS decoder
    // reads is written as a PNG file of its mip level 0 under its name with
    // ".png" for ".dds": the existing-file choice, the containment checks,
    // the announcement and the reports all concern that name. One that it
    // does not read is written unchanged under its own name and listed in
    // Unconverted.
    bool DdsToPng = false;
    // Names as Windows takes them (see WindowsNames.h and TCaseTwin): what
    // Windows refuses or reads as a device becomes "%XX", and paths equal
    // ignoring case are one path, spelt as the first entry spells it. On by
    // default where the files land on Windows; elsewhere for a disk that
    // Windows is to read.
    bool WindowsNames = kWindowsNamesByDefault;
};

// Adds what `run` did to `into`: its counts, and its lists after those of
// `into`, which keep their order. A stop of either is a stop.
void AddReport(TExtractReport& into, TExtractReport&& run);

// The codec `options` name: Windows-1252 when they name none.
const TNameCodec& NamesOf(const TExtractRunOptions& options);

// The host relative path that a run with `options` writes an archive name (or
// the part of it below the run's prefix) to: HostRelativePath, made as Windows
// takes it with WindowsNames. A name that meets an earlier one of its run
// ignoring case is spelt as that one instead, which only the whole run knows.
std::string RunHostPath(std::string_view archiveName, const TExtractRunOptions& options);

// Extracts every entry, in entry-index order, to folder + archive name.
// `report` is cleared first. Errors of the reader end the run and propagate
// unless `options` say to go on; files written before stay. Each file is
// written under a temporary name in its folder and given its final name only
// once whole, so a file that fails, or that a stop or an exception leaves
// unfinished, is removed and whatever stood at its name stays as it was. The
// skipped and renamed files' paths are host paths (UTF-8), folder included.
void ExtractFilesTo(const TRcfReader& reader, std::string_view folder, const TStepProgress& stepProgress,
                    TExtractReport& report, const TExtractRunOptions& options = {});

// The same for the given entries only (ascending entry indices), each to
// folder + its whole archive name.
void ExtractEntriesTo(const TRcfReader& reader, std::string_view folder,
                      std::span<const std::int32_t> entries, const TStepProgress& stepProgress,
                      TExtractReport& report, const TExtractRunOptions& options = {});
// The same with the first `prefixLength` bytes of each name left out, as a
// directory extraction of the folder they lie in leaves them out: a selection
// of a folder's files lands where extracting that folder would put them.
void ExtractEntriesBelow(const TRcfReader& reader, std::string_view folder, std::size_t prefixLength,
                         std::span<const std::int32_t> entries, const TStepProgress& stepProgress,
                         TExtractReport& report, const TExtractRunOptions& options = {});

// One message listing the entries a run passed over and why; empty when none.
std::string PassedOverMessage(const TExtractReport& report);
// One message listing the textures a run wrote unchanged and why; empty when
// none.
std::string UnconvertedMessage(const TExtractReport& report);
// One message each for the files a run skipped and those it wrote under new
// names, with their paths when few; empty when none.
std::string SkippedMessage(const TExtractReport& report);
std::string RenamedMessage(const TExtractReport& report);
// One message for the files that met an earlier file of the run whose name
// differs only in case, with their paths when few; empty when none.
std::string CaseTwinsMessage(const TExtractReport& report);

// Bytes of an archive name that lie above `node`: the texts of the node and of
// its ancestors below the root, each with its backslash. 0 for the root.
std::size_t NodePrefixLength(const TDirectoryNode& node);

// The context of one directory extraction: the destination folder, the prefix
// length and the file total, shared by the command and the walk. The command
// counts first, prepares its progress display with the total, then extracts.
// The tree and the reader must stay unchanged until ExtractTo returns.
class TDirectoryExtraction {
  public:
    TDirectoryExtraction(const TRcfReader& reader, TStepProgress stepProgress,
                         const TExtractRunOptions& options = {});
    TDirectoryExtraction(const TDirectoryExtraction&) = delete;
    TDirectoryExtraction& operator=(const TDirectoryExtraction&) = delete;

    // File total := 0, then the count walk: the number of entries filed in
    // `selected` and below it. Touches neither the reader nor the file system.
    std::int32_t CountFiles(const TDirectoryNode* selected);

    // Normalises `folder`, takes the prefix length of `selected` and writes
    // every entry of its subtree to folder + relative name: a node's own files
    // first, then each child's whole subtree in child order. `report` is
    // cleared first; errors propagate as in ExtractFilesTo.
    void ExtractTo(const TDirectoryNode* selected, std::string_view folder, TExtractReport& report);

    const std::string& DestinationFolder() const { return FDestinationFolder; }
    std::size_t PrefixLength() const { return FPrefixLength; }
    std::int32_t FileTotal() const { return FFileTotal; }

  private:
    const TRcfReader& FReader;
    TStepProgress FStepProgress;
    TExtractRunOptions FOptions;
    std::string FDestinationFolder;
    std::size_t FPrefixLength = 0;
    std::int32_t FFileTotal = 0;
};
