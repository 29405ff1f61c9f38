/*
 * Turns the command line into one of six commands and the process's exit status. Each command's
 * options are bound by reference to an options struct that lives in main, so parsing fills the
 * structs and the code after it only picks the Run function to call. Misuse that the parser can
 * tell ends in the ParseError handler; the rules between extract's two forms are checked after
 * parsing. All commands then run through RunCommand.
 */
#include "cli/ArchiveArguments.h"
#include "cli/CliCommands.h"
#include "cli/NameEncoding.h"
#include "cli/NameMatch.h"
#include "core/Version.h"
#include "core/platform/PlatformConsole.h"
#include "core/platform/PlatformProcess.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <vector>

namespace {

// Footer of the program and, by inheritance, of the commands that set none of their own. The worst
// status goes by severity, not by number: archives ending in 0, 3 and 1 give 1.
constexpr const char* kExitCodes =
    "Exit status: 0 success, 1 failure, 2 wrong usage, 3 done but some entries "
    "were passed over or failed (--keep-going), or textures written unchanged (--convert). Over several "
    "archives the worst of theirs, in the order 2, 1, 3, 0.\n";

constexpr const char* kArchivesHelp =
    "RCF archives, and host folders standing for every *.rcf below them (any case, sorted by path); "
    "one that cannot be read is reported and the others still run";

// Grep needs its own text because its status 1 means that nothing was found, not that something
// failed.
constexpr const char* kGrepExitCodes =
    "Exit status, as grep's: 0 when some entry holds the pattern, 1 when none does, 2 on wrong usage or "
    "when any archive could not be searched (the others are searched all the same).\n";

// The statuses follow the shell's convention of 128 plus the signal number: 128 + 2 for SIGINT,
// 128 + 15 for SIGTERM, 128 + 1 for SIGHUP.
constexpr const char* kInterruptedExit =
    "SIGINT, SIGTERM and SIGHUP stop an extraction cleanly, with status 130, 143 and 129.\n";

// The one value of extract --convert.
constexpr const char* kDdsToPng = "dds=png";

// Runs one command and turns what it throws into a message and an exit status.
int RunCommand(const std::function<TExitCode()>& command) {
    return static_cast<int>(RunGuarded(command));
}

// Wrong usage that CLI11 cannot tell: the two forms of extract share their
// positionals.
int UsageError(const std::string& message) {
    // The same hint and status as for a ParseError in main, so that both kinds of wrong usage look
    // alike to the user and to scripts.
    ShowMessage(message);
    ShowMessage("run with --help for the usage");
    return static_cast<int>(TExitCode::Usage);
}

} // namespace

int main(int argc, char** argv) {
    RaiseOpenHandleLimit();
    // Must come before the first output: a Windows stream in text mode turns each \n into \r\n,
    // which would alter the entry bytes that cat writes.
    UseBinaryStandardStreams();
    CLI::App app("Looks into RCF archives and extracts them, byte for byte. Archive names are read in the "
                 "code page --encoding names (Windows-1252 unless given) and shown as UTF-8 with their "
                 "backslashes; names typed on the command line are taken as UTF-8.",
                 kProgramName);
    // Options start with "-" on every system: on Windows a path may start
    // with "/". Subcommands take this from the program when they are added.
    app.allow_windows_style_options(false);
    // CLI11 copies the footer into a subcommand when it is added, so this has to precede the
    // add_subcommand calls; extract and grep replace their copy further down.
    app.footer(kExitCodes);
    app.set_version_flag("--version", std::string(kProgramName) + " " + kProgramVersion);
    // Exactly one command: none at all is a ParseError. The dispatch at the end relies on this
    // when it takes info as the remaining case.
    app.require_subcommand(1);

    // The parser keeps references to the fields of this struct, so it has to stay alive and in
    // place until parsing is done. A field whose option is not given keeps its default.
    TListOptions list;
    CLI::App* listCommand = app.add_subcommand(
        "list", "Print the archive names, one per line, in entry-index order; over several "
                "archives each line starts with ARCHIVE: and each --json entry has its "
                "\"archive\".");
    listCommand->add_option("ARCHIVE", list.Archives, kArchivesHelp)->required();
    AddEncodingOption(*listCommand, list.Encoding);
    auto* longFlag = listCommand->add_flag("-l,--long", list.Long,
                                           "Also entry index, size, offset and ident, in aligned columns");
    // Giving both is a ParseError. CLI11 records an exclusion on both sides, so it holds in
    // whichever order the two are typed.
    listCommand
        ->add_flag("--json", list.Json, "One JSON document with every field and the raw name bytes (hex)")
        ->excludes(longFlag);
    listCommand->add_flag("-0,--null", list.NullTerminated,
                          "End each name with a zero byte instead of a line break");
    auto* listMatch = listCommand
                          ->add_option("-m,--match", list.Match,
                                       std::string(kMatchHelp) + "; exit status 1 when none matches")
                          ->type_name("PATTERN")
                          ->allow_extra_args(false); // one pattern per --match, so ARCHIVE stays positional
    // Without --match there is nothing to compare, so the flag alone is refused as wrong usage
    // instead of being ignored.
    listCommand
        ->add_flag("--case-sensitive", list.CaseSensitive, "Tell upper and lower case apart in --match")
        ->needs(listMatch);

    TTreeOptions tree;
    CLI::App* treeCommand = app.add_subcommand(
        "tree", "Print the folder tree in the window's order, each folder with the number of its own files; "
                "over several archives each tree is headed by ==> ARCHIVE <==.");
    treeCommand->add_option("ARCHIVE", tree.Archives, kArchivesHelp)->required();
    AddEncodingOption(*treeCommand, tree.Encoding);

    TExtractOptions extract;
    CLI::App* extractCommand =
        app.add_subcommand("extract", "Extract every entry, or each named folder's subtree, below DEST. "
                                      "The second form, extract -o DEST ARCHIVE|FOLDER..., extracts each "
                                      "archive, and every *.rcf below each host folder, into DEST/NAME, NAME "
                                      "being the archive's file name without .rcf (NAME (2) for the next one "
                                      "of that name); the options apply to each.");
    // Positionals are filled in the order they are added, so ARCHIVE, DEST and FOLDER must stay in
    // this sequence; the regrouping for -o after parsing depends on it too.
    extractCommand
        ->add_option(
            "ARCHIVE", extract.Archive,
            "The RCF archive; with -o, an archive or a host folder of archives, as are DEST and FOLDER")
        ->required();
    AddEncodingOption(*extractCommand, extract.Encoding);
    // Not marked as required, because with -o a single archive is enough. The first form's need
    // for it is checked after parsing.
    auto* destination = extractCommand->add_option("DEST", extract.Destination,
                                                   "Destination folder; created when missing. Not with -o");
    // Kept apart from extract.Destination, which with -o holds the second positional, a source,
    // until the sources have been gathered.
    std::string outputFolder;
    auto* output = extractCommand
                       ->add_option("-o,--output", outputFolder,
                                    "Destination of the second form: every positional is an archive or a "
                                    "host folder of archives, each archive extracted into DEST/NAME; one "
                                    "that cannot be extracted is reported and the others still run")
                       ->type_name("DEST")
                       ->allow_extra_args(false);
    extractCommand->add_option("FOLDER", extract.Folders,
                               "Archive folder to extract, with backslashes or slashes ('data\\sounds' or "
                               "data/sounds); its files land directly in DEST");
    // Limiting the option to one value keeps it from swallowing positionals: in "extract -m *.dds
    // a.rcf out" the last two remain ARCHIVE and DEST.
    auto* extractMatch = extractCommand
                             ->add_option("-m,--match", extract.Match,
                                          std::string(kMatchHelp) +
                                              "; each lands in DEST with its folders; exit status 1 when "
                                              "none matches")
                             ->type_name("PATTERN")
                             ->allow_extra_args(false);
    extractCommand
        ->add_flag("--case-sensitive", extract.CaseSensitive, "Tell upper and lower case apart in --match")
        ->needs(extractMatch);
    extractCommand->add_flag("-q,--quiet", extract.Quiet, "No progress bar");
    extractCommand->add_flag("-k,--keep-going", extract.KeepGoing,
                             "Go on past an entry that fails and list every failure at the end");
    // The range is checked while parsing, so 0 and 1025 are wrong usage and never reach the
    // extraction.
    extractCommand
        ->add_option("-j,--jobs", extract.Jobs,
                     "Threads that write files side by side (default: one per processor); the first "
                     "failure stops them all unless --keep-going")
        ->check(CLI::Range(1u, 1024u));
    // The words typed after --overwrite and what they stand for; they are compared exactly, so
    // "Skip" is refused.
    const std::map<std::string, TExistingFile> existingChoices = {{"replace", TExistingFile::Replace},
                                                                  {"skip", TExistingFile::Skip},
                                                                  {"rename", TExistingFile::KeepBoth}};
    // The transformer replaces the typed word by its enumerator before the value is stored, and a
    // word outside the map is a ParseError.
    extractCommand
        ->add_option("--overwrite", extract.Existing,
                     "What to do with a file that exists already: replace it (the default), skip the entry, "
                     "or rename: write the new one as NAME (2).EXT")
        ->type_name("replace|skip|rename")
        ->transform(CLI::CheckedTransformer(existingChoices));
    extractCommand->add_flag(
        "--windows-names", extract.WindowsNames,
        "Name the files as Windows takes them (always so on Windows): what it refuses or reads as a "
        "device becomes %XX, and names that differ only in case are one file, as --overwrite says");
    // Only a place for the parser to store the value. As the validator lets a single value
    // through, the code after parsing asks just whether the option was given.
    std::string conversion;
    auto* convert =
        extractCommand
            ->add_option(
                "--convert", conversion,
                "dds=png: write each *.dds entry that can be decoded as a PNG file of its first "
                "image, NAME.png for NAME.dds; the others are written unchanged and listed at the end")
            ->type_name("dds=png")
            ->check(CLI::Validator(
                [](const std::string& value) {
                    // To CLI11 an empty result means that the value is accepted; any other text is
                    // the error message.
                    return value == kDdsToPng ? std::string()
                                              : "\"" + value + "\" is no conversion; the only one is dds=png";
                },
                ""));
    // Replaces the inherited footer, so the general exit statuses have to be repeated in front of
    // those for signals.
    extractCommand->footer(std::string(kExitCodes) + kInterruptedExit);

    TGrepOptions grep;
    CLI::App* grepCommand = app.add_subcommand(
        "grep",
        "Search the data of the entries for PATTERN and print ARCHIVE:ENTRY:OFFSET for each entry that "
        "holds it, OFFSET being that of its first hit within the entry, in entry-index order; the "
        "entries are read in blocks on several threads.");
    // Added before ARCHIVE so that the first positional is the pattern and the ones after it are
    // archives.
    grepCommand->add_option("PATTERN", grep.Pattern, "The text (UTF-8) to look for, or with --hex its bytes")
        ->required();
    grepCommand->add_option("ARCHIVE", grep.Archives, kArchivesHelp)->required();
    AddEncodingOption(*grepCommand, grep.Encoding);
    auto* hexFlag = grepCommand->add_flag(
        "--hex", grep.Hex, "PATTERN is bytes in hex: '48 65 6C' or 48656C (whitespace between whole bytes)");
    grepCommand->add_flag(
        "-i,--ignore-case", grep.IgnoreCase,
        "ASCII letters match their other case (in the UTF-16LE form and in --hex bytes too)");
    // Hex bytes are not text and have no UTF-16LE form, so the two flags together are refused.
    grepCommand
        ->add_flag(
            "--utf16", grep.Utf16,
            "Also look for the text as UTF-16LE; a hit of either form counts, and where both begin at one "
            "offset, once")
        ->excludes(hexFlag);
    auto* namesOnly =
        grepCommand->add_flag("-l,--files-with-matches", grep.NamesOnly, "Print ARCHIVE:ENTRY only");
    auto* countFlag =
        grepCommand
            ->add_flag(
                "-c,--count", grep.Count,
                "Print ARCHIVE:ENTRY:COUNT, COUNT being the hits that do not overlap, taken from the left")
            ->excludes(namesOnly);
    // Together with the exclusion on --count, this makes -l, -c and --json exclude one another in
    // pairs, so at most one output form is chosen.
    grepCommand
        ->add_flag("--json", grep.Json,
                   "One JSON array of objects with archive, entry, offset (of the first hit) and hits")
        ->excludes(namesOnly)
        ->excludes(countFlag);
    grepCommand->add_option("-m,--match", grep.Match, std::string(kMatchHelp) + "; only these are searched")
        ->type_name("PATTERN")
        ->allow_extra_args(false);
    grepCommand
        ->add_option("-j,--jobs", grep.Jobs, "Threads that search side by side (default: one per processor)")
        ->check(CLI::Range(1u, 1024u));
    grepCommand->footer(kGrepExitCodes);

    TCatOptions cat;
    CLI::App* catCommand = app.add_subcommand("cat", "Write one entry's bytes to standard output.");
    catCommand->add_option("ARCHIVE", cat.Archive, "The RCF archive")->required();
    AddEncodingOption(*catCommand, cat.Encoding);
    catCommand
        ->add_option("NAME", cat.Name, "The archive name (backslashes or slashes), or #N for entry index N")
        ->required();
    // Lets an entry whose archive name is itself like "#12" be reached, which would otherwise be
    // taken as entry index 12.
    catCommand->add_flag("--name", cat.LiteralName, "Take NAME as a name even when it looks like #N");

    TInfoOptions info;
    CLI::App* infoCommand =
        app.add_subcommand("info", "Print the counts and an integrity report of the archive; over several "
                                   "archives each report is headed by ==> ARCHIVE <==.");
    infoCommand->add_option("ARCHIVE", info.Archives, kArchivesHelp)->required();
    AddEncodingOption(*infoCommand, info.Encoding);
    infoCommand->add_flag("--check", info.Check, "Exit with status 1 when the report has any finding");
    infoCommand->add_flag("--all", info.All,
                          "List every finding, not only the first few of each kind, and every entry of a "
                          "duplicate name, not only its first few");

    // Only parsing is guarded here; a command's own errors are handled by RunCommand. Help and
    // version requests are exceptions derived from ParseError, so their handlers must stand before
    // the general one.
    try {
        std::vector<std::string> arguments = ProgramArguments(argc, argv);
        // CLI11 takes them last first.
        std::reverse(arguments.begin(), arguments.end());
        // This overload expects the list without the program's name and reversed: "extract a.rcf
        // out" is passed as out, a.rcf, extract.
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        // When a command was already selected, help() passes on to it, so "list --help" prints the
        // help of list. It goes to standard output because it was asked for.
        std::cout << app.help();
        return static_cast<int>(TExitCode::Ok);
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return static_cast<int>(TExitCode::Ok);
    } catch (const CLI::ParseError& error) {
        // --help of a command arrives as CallForHelp too, raised by that command.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
        // CLI11's own error codes are dropped in favour of Usage, so that the status is the 2
        // which the footers promise.
        ShowMessage(error.what());
        ShowMessage("run with --help for the usage");
        return static_cast<int>(TExitCode::Usage);
    }

    // The lambda runs before RunCommand returns, so capturing main's locals by reference is sound
    // here and in the calls below.
    if (listCommand->parsed()) return RunCommand([&] { return RunList(list); });
    if (treeCommand->parsed()) return RunCommand([&] { return RunTree(tree); });
    if (extractCommand->parsed()) {
        // Regroups the positionals for the second form. "extract -o out a.rcf b.rcf c.rcf" parses
        // as Archive a.rcf, Destination b.rcf and Folders c.rcf; afterwards Sources holds a.rcf,
        // b.rcf, c.rcf in the order typed, and Destination is out.
        if (output->count() > 0) {
            // Every positional names an archive or a folder of them.
            extract.Sources.push_back(extract.Archive);
            // Has to be read before Destination is overwritten with the -o folder below, or the
            // second source would be lost.
            if (destination->count() > 0) extract.Sources.push_back(extract.Destination);
            extract.Sources.insert(extract.Sources.end(), extract.Folders.begin(), extract.Folders.end());
            // These were sources, not folders inside an archive, and must not also select
            // subtrees.
            extract.Folders.clear();
            extract.Destination = outputFolder;
        } else if (destination->count() == 0) {
            return UsageError("DEST is required");
        } else if (!extract.Match.empty() && !extract.Folders.empty()) {
            // Applies to the first form only; with -o the extra positionals are sources, and
            // --match may be combined with them.
            return UsageError("--match excludes FOLDER");
        }
        extract.DdsToPng = convert->count() > 0;
        return RunCommand([&] { return RunExtract(extract); });
    }
    if (grepCommand->parsed()) return RunCommand([&] { return RunGrep(grep); });
    if (catCommand->parsed()) return RunCommand([&] { return RunCat(cat); });
    return RunCommand([&] { return RunInfo(info); });
}
