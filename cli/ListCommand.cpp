#include "cli/ArchiveArguments.h"
#include "cli/CliCommands.h"
#include "cli/CliText.h"
#include "cli/NameMatch.h"
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

using nlohmann::ordered_json;

// The entries a listing shows, ascending: every entry, or those --match took.
using TListed = std::vector<std::int32_t>;

// One archive of those a listing covers; Prefix opens each of its lines, and
// is empty when the listing covers one archive alone.
struct TListedArchive {
    const std::string& Path;
    std::string Prefix;
};

void ListPlain(const TRcfReader& reader, const TListed& listed, const TListOptions& options,
               const TListedArchive& archive, TStdout& out) {
    const TNameCodec& names = TNameCodec::For(options.Encoding);
    const char terminator = options.NullTerminated ? '\0' : '\n';
    std::string text;
    for (const std::int32_t i : listed) {
        text.assign(archive.Prefix);
        names.AppendText(text, reader.FileNameView(i));
        out.Write(text);
        out.Write(terminator);
    }
}

void ListLong(const TRcfReader& reader, const TListed& listed, const TListOptions& options,
              const TListedArchive& archive, TStdout& out) {
    std::uint32_t maxSize = 0;
    std::uint32_t maxOffset = 0;
    for (const std::int32_t i : listed) {
        const TFileEntry entry = reader.Entry(i);
        maxSize = std::max(maxSize, entry.Size);
        maxOffset = std::max(maxOffset, entry.Offset);
    }
    const int indexWidth = DecimalWidth(listed.empty() ? 0 : static_cast<std::uint64_t>(listed.back()));
    const int sizeWidth = DecimalWidth(maxSize);
    const int offsetWidth = DecimalWidth(maxOffset);
    const char terminator = options.NullTerminated ? '\0' : '\n';
    const TNameCodec& names = TNameCodec::For(options.Encoding);
    char columns[96];
    for (const std::int32_t i : listed) {
        const TFileEntry entry = reader.Entry(i);
        std::snprintf(columns, sizeof columns, "%*" PRId32 "  %*" PRIu32 "  %*" PRIu32 "  0x%08" PRIX32 "  ",
                      indexWidth, i, sizeWidth, entry.Size, offsetWidth, entry.Offset, entry.Ident);
        out.Write(archive.Prefix);
        out.Write(columns);
        out.Write(names.Text(entry.Name));
        out.Write(terminator);
    }
}

ordered_json ArchiveHead(const TRcfReader& reader, const std::string& path) {
    ordered_json head;
    head["archive"] = path;
    head["fileSize"] = ArchiveFileSize(path);
    head["count"] = reader.Count();
    return head;
}

std::string Dumped(const ordered_json& value) {
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// One document, written an entry at a time so that a million entries never
// stand in memory as a tree of values. "count" is the archive's entry count,
// whatever --match leaves out. Over several archives the document holds the
// entries of all, each with its "archive", and behind them "archives": the
// head of each archive that could be read; an archive's head is known only
// once it is open, and the entries must not wait for the last one.
class TJsonListing {
  public:
    TJsonListing(const TListOptions& options, bool several, TStdout& out)
        : FOptions(options), FSeveral(several), FOut(out) {
        if (FSeveral) FOut.Write("{\"entries\":[");
    }

    void Archive(const TRcfReader& reader, const TListed& listed, const std::string& path) {
        const TNameCodec& names = TNameCodec::For(FOptions.Encoding);
        ordered_json head = ArchiveHead(reader, path);
        if (!FSeveral) {
            head["entries"] = ordered_json::array();
            std::string text = Dumped(head);
            // Cut the closing "]}" of the empty entry array; the entries follow.
            text.resize(text.size() - 2);
            FOut.Write(text);
        }
        for (const std::int32_t i : listed) {
            const TFileEntry entry = reader.Entry(i);
            ordered_json item;
            if (FSeveral) item["archive"] = path;
            item["index"] = i;
            item["name"] = names.Text(entry.Name);
            item["nameBytes"] = HexBytes(entry.Name);
            item["size"] = entry.Size;
            item["offset"] = entry.Offset;
            item["ident"] = entry.Ident;
            FOut.Write(FEntriesWritten ? ",\n" : "\n");
            FOut.Write(Dumped(item));
            FEntriesWritten = true;
        }
        if (FSeveral)
            FHeads.push_back(std::move(head));
        else
            FOut.Write("\n]}\n");
    }

    void Finish() {
        if (!FSeveral) return;
        FOut.Write(FEntriesWritten ? "\n],\"archives\":" : "],\"archives\":");
        FOut.Write(Dumped(FHeads));
        FOut.Write("}\n");
    }

  private:
    const TListOptions& FOptions;
    const bool FSeveral;
    TStdout& FOut;
    bool FEntriesWritten = false;
    ordered_json FHeads = ordered_json::array();
};

} // namespace

TExitCode RunList(const TListOptions& options) {
    const std::vector<TNamePattern> patterns =
        CompileMatchPatterns(options.Match, options.CaseSensitive, TNameCodec::For(options.Encoding));
    const TArchiveArguments arguments = ArchivesOfArguments(options.Archives);
    const bool several = arguments.Archives.size() > 1;
    TStdout out;
    TJsonListing json(options, several && options.Json, out);
    const TExitCode status = RunEachArchive(arguments, [&](const std::string& path, std::size_t) {
        TRcfReader reader;
        reader.Open(path);
        TListed listed;
        if (patterns.empty()) {
            listed.resize(static_cast<std::size_t>(reader.Count()));
            std::iota(listed.begin(), listed.end(), 0);
        } else {
            listed = MatchingEntries(reader, patterns);
            // As grep: nothing found prints nothing and says so by the status
            // alone; a document over several archives still gives this one's head.
            if (listed.empty()) {
                if (options.Json && several) json.Archive(reader, listed, path);
                return TExitCode::Failure;
            }
        }
        const TListedArchive archive{path, several ? path + ":" : std::string()};
        if (options.Json)
            json.Archive(reader, listed, path);
        else if (options.Long)
            ListLong(reader, listed, options, archive, out);
        else
            ListPlain(reader, listed, options, archive, out);
        // Before the next archive's messages, so that both streams keep their order.
        out.Flush();
        return TExitCode::Ok;
    });
    if (options.Json) json.Finish();
    out.Flush();
    return status;
}
