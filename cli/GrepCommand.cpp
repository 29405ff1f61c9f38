/*
 * Searches the contents of archive entries for one pattern and prints the hits as text lines or as
 * one JSON array. RunGrep compiles the content pattern and the name patterns before anything is
 * opened or printed, then takes the archives one by one: choose the entries, search them, hand the
 * hits to the printer, flush. A failed archive is remembered in a flag and the loop goes on to the
 * next, so the exit status is decided only at the end.
 */
#include "cli/ArchiveArguments.h"
#include "cli/CliCommands.h"
#include "cli/NameMatch.h"
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/search/ContentSearch.h"

#include <nlohmann/json.hpp>

#include <numeric>

namespace {

using nlohmann::ordered_json;

TContentPattern CompileContentPattern(const TGrepOptions& options) {
    try {
        return TContentPattern::Compile({options.Pattern, options.Hex, options.IgnoreCase, options.Utf16});
    } catch (const EContentPatternError& error) {
        // RunGrep calls this outside RunGuarded, so a malformed pattern leaves the command as an
        // exception before the opening bracket of the JSON array is written.
        throw ECliError(error.what(), TExitCode::Usage);
    }
}

// The entries of one archive that are searched: every entry, or those --match took.
std::vector<std::int32_t> SearchedEntries(const TRcfReader& reader,
                                          const std::vector<TNamePattern>& patterns) {
    // No patterns means no filter; patterns that match nothing give an empty list instead, and
    // nothing is searched.
    if (!patterns.empty()) return MatchingEntries(reader, patterns);
    std::vector<std::int32_t> all(static_cast<std::size_t>(reader.Count()));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// Writes the hits as they come, archive by archive: lines, or with --json the
// objects of one array, so that the hits of many archives never wait in memory.
class TGrepPrinter {
  public:
    TGrepPrinter(const TGrepOptions& options, TStdout& out) : FOptions(options), FOut(out) {
        if (FOptions.Json) FOut.Write('[');
    }

    void Archive(const std::string& path, const TRcfReader& reader, const std::vector<TContentHit>& hits) {
        const TNameCodec& names = TNameCodec::For(FOptions.Encoding);
        std::string text;
        for (const TContentHit& hit : hits) {
            // AppendText adds to the buffer, so without this each name would follow the one
            // before.
            text.clear();
            names.AppendText(text, reader.FileNameView(hit.Index));
            if (FOptions.Json) {
                ordered_json item;
                item["archive"] = path;
                item["entry"] = text;
                item["offset"] = hit.FirstOffset;
                item["hits"] = hit.Hits;
                // FItems counts over all archives, so the comma is right across their borders: two
                // hits give "[", the first object, a comma, the second, "]".
                FOut.Write(FItems++ == 0 ? "\n" : ",\n");
                // With the replace handler, bytes that are not valid UTF-8, say in a path, become
                // U+FFFD; the default handler would throw.
                FOut.Write(item.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
                continue;
            }
            FOut.Write(path);
            FOut.Write(':');
            FOut.Write(text);
            // Count wins over NamesOnly when both are set.
            if (FOptions.Count)
                FOut.Write(':' + std::to_string(hit.Hits));
            else if (!FOptions.NamesOnly)
                FOut.Write(':' + std::to_string(hit.FirstOffset));
            FOut.Write('\n');
        }
    }

    void Finish() {
        if (FOptions.Json) FOut.Write(FItems == 0 ? "]\n" : "\n]\n");
    }

  private:
    const TGrepOptions& FOptions;
    TStdout& FOut;
    std::size_t FItems = 0;
};

} // namespace

TExitCode RunGrep(const TGrepOptions& options) {
    const TContentPattern pattern = CompileContentPattern(options);
    const std::vector<TNamePattern> patterns =
        CompileMatchPatterns(options.Match, false, TNameCodec::For(options.Encoding));
    const TArchiveArguments arguments = ArchivesOfArguments(options.Archives);
    TStdout out;
    TGrepPrinter printer(options, out);
    bool found = false;
    bool failed = arguments.Incomplete;
    for (const std::string& path : arguments.Archives) {
        const TExitCode status = RunGuarded(
            [&] {
                TRcfReader reader;
                reader.Open(path);
                const std::vector<std::int32_t> entries = SearchedEntries(reader, patterns);
                TContentSearchOptions search;
                search.Jobs = options.Jobs;
                std::vector<TContentHit> hits;
                SearchContentsSorted(reader, entries, pattern, search, hits);
                printer.Archive(path, reader, hits);
                found = found || !hits.empty();
                // Before the next archive's messages, so that both streams keep their order.
                out.Flush();
                return TExitCode::Ok;
            },
            path);
        failed = failed || status != TExitCode::Ok;
    }
    // Runs after failed archives too, so that the JSON array is closed whatever happened before.
    const TExitCode finished = RunGuarded([&] {
        printer.Finish();
        out.Flush();
        return TExitCode::Ok;
    });
    failed = failed || finished != TExitCode::Ok;
    // As grep: trouble anywhere is status 2, whatever was found elsewhere.
    if (failed) return TExitCode::Usage;
    return found ? TExitCode::Ok : TExitCode::Failure;
}
