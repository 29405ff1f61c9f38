#pragma once

#include "cli/CliOutput.h"
#include "core/archive/CodePage.h"
#include "core/extract/ExtractEngine.h"

#include <string>
#include <vector>

// The commands of vaultscope-cli. Each opens the archive itself, writes its
// data to standard output and its messages to standard error, and returns the
// exit status; failures of the core propagate as ECoreError, the program's own
// as ECliError. Every command reads the archive's names in the code page of
// its Encoding.

// list, info, tree and grep take several archives and host folders, as
// ArchivesOfArguments reads them, and run over each in turn: one that cannot be
// read is reported and the others still run, and the exit status is the worst
// of theirs (grep keeps to grep's statuses instead).

struct TListOptions {
    std::vector<std::string> Archives; // ARCHIVE|FOLDER...
    ECodePage Encoding = ECodePage::Windows1252;
    bool Long = false;
    bool Json = false;
    bool NullTerminated = false;
    std::vector<std::string> Match; // --match patterns, UTF-8; empty: every entry
    bool CaseSensitive = false;
};
TExitCode RunList(const TListOptions& options);

struct TCatOptions {
    std::string Archive;
    ECodePage Encoding = ECodePage::Windows1252;
    std::string Name; // UTF-8 as typed; "#N" is entry index N unless LiteralName
    bool LiteralName = false;
};
TExitCode RunCat(const TCatOptions& options);

struct TInfoOptions {
    std::vector<std::string> Archives; // ARCHIVE|FOLDER...
    ECodePage Encoding = ECodePage::Windows1252;
    bool Check = false;
    bool All = false;
};
TExitCode RunInfo(const TInfoOptions& options);

struct TTreeOptions {
    std::vector<std::string> Archives; // ARCHIVE|FOLDER...
    ECodePage Encoding = ECodePage::Windows1252;
};
TExitCode RunTree(const TTreeOptions& options);

struct TGrepOptions {
    std::string Pattern;               // UTF-8 text, or hex digits with Hex
    std::vector<std::string> Archives; // ARCHIVE|FOLDER...
    ECodePage Encoding = ECodePage::Windows1252;
    bool Hex = false;
    bool IgnoreCase = false; // ASCII letters
    bool Utf16 = false;      // also the text as UTF-16LE
    bool NamesOnly = false;  // -l
    bool Count = false;      // -c
    bool Json = false;
    std::vector<std::string> Match; // --match patterns, UTF-8; empty: every entry
    unsigned Jobs = 0;              // threads that search; 0: one per processor
};
// Prints each entry whose data hold the pattern, in entry-index order per
// archive. As grep: 0 when any entry holds it, 1 when none does, 2 when any
// archive could not be searched; the others are searched all the same.
TExitCode RunGrep(const TGrepOptions& options);

struct TExtractOptions {
    std::string Archive; // the ARCHIVE DEST form
    // The -o DEST form: ARCHIVE|FOLDER..., as list reads them, each archive into
    // a folder of its own below Destination; empty in the ARCHIVE DEST form.
    std::vector<std::string> Sources;
    ECodePage Encoding = ECodePage::Windows1252;
    std::string Destination;
    std::vector<std::string> Folders; // UTF-8 archive paths; empty: every entry
    bool Quiet = false;
    bool KeepGoing = false;
    std::vector<std::string> Match; // --match patterns, UTF-8; excludes Folders
    bool CaseSensitive = false;
    unsigned Jobs = 0;                               // threads that write files; 0: one per processor
    TExistingFile Existing = TExistingFile::Replace; // --overwrite
    bool DdsToPng = false;                           // --convert dds=png
    bool WindowsNames = kWindowsNamesByDefault;      // --windows-names
};
// In the -o form an archive that cannot be extracted is reported and the
// others still run; the exit status is the worst of theirs.
// SIGINT, SIGTERM and SIGHUP end an extraction cleanly: the files in hand are
// finished or dropped, none is left half written, and the exit status is
// 128 + the signal's number.
TExitCode RunExtract(const TExtractOptions& options);
