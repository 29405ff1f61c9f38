/*
 * Prints an archive's entries as bare names, aligned columns or one JSON document. RunList
 * compiles the patterns, opens the archive and settles an ascending list of entry indices; one of
 * three writers then walks that list and fetches each entry from the reader by index. They write
 * piece by piece to a shared output, which RunList flushes once at the end.
 */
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

// The entries a listing shows, ascending: every entry, or those --match took.
using TListed = std::vector<std::int32_t>;

void ListPlain(const TRcfReader& reader, const TListed& listed, const TListOptions& options, TStdout& out) {
    const TNameCodec& names = TNameCodec::For(options.Encoding);
    const char terminator = options.NullTerminated ? '\0' : '\n';
    std::string text;
    for (const std::int32_t i : listed) {
        text.clear();
        names.AppendText(text, reader.FileNameView(i));
        out.Write(text);
        out.Write(terminator);
    }
}

void ListLong(const TRcfReader& reader, const TListed& listed, const TListOptions& options, TStdout& out) {
    std::uint32_t maxSize = 0;
    std::uint32_t maxOffset = 0;
    for (const std::int32_t i : listed) {
        const TFileEntry entry = reader.Entry(i);
        maxSize = std::max(maxSize, entry.Size);
        maxOffset = std::max(maxOffset, entry.Offset);
    }
    // The list is ascending, so its last index is the largest; an empty archive falls back to 0.
    const int indexWidth = DecimalWidth(listed.empty() ? 0 : static_cast<std::uint64_t>(listed.back()));
    const int sizeWidth = DecimalWidth(maxSize);
    const int offsetWidth = DecimalWidth(maxOffset);
    const char terminator = options.NullTerminated ? '\0' : '\n';
    const TNameCodec& names = TNameCodec::For(options.Encoding);
    // Room enough: four numbers of at most 10 characters and four gaps of 2 make 48, plus the
    // final zero. The name, whose length has no such bound, is written apart from it.
    char columns[96];
    for (const std::int32_t i : listed) {
        const TFileEntry entry = reader.Entry(i);
        std::snprintf(columns, sizeof columns, "%*" PRId32 "  %*" PRIu32 "  %*" PRIu32 "  0x%08" PRIX32 "  ",
                      indexWidth, i, sizeWidth, entry.Size, offsetWidth, entry.Offset, entry.Ident);
        out.Write(columns);
        out.Write(names.Text(entry.Name));
        out.Write(terminator);
    }
}

// One document, written an entry at a time so that a million entries never
// stand in memory as a tree of values. "count" is the archive's entry count,
// whatever --match leaves out.
void ListJson(const TRcfReader& reader, const TListed& listed, const TListOptions& options, TStdout& out) {
    using nlohmann::ordered_json;
    const std::int32_t count = reader.Count();
    const TNameCodec& names = TNameCodec::For(options.Encoding);
    ordered_json head;
    head["archive"] = options.Archive;
    head["fileSize"] = ArchiveFileSize(options.Archive);
    head["count"] = count;
    // Has to stay the last key, since the cut below removes the final two characters and leaves
    // the array open.
    head["entries"] = ordered_json::array();
    // The path may hold bytes that are not UTF-8; the replace handler substitutes them where the
    // default would throw.
    std::string text = head.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    // Cut the closing "]}" of the empty entry array; the entries follow.
    text.resize(text.size() - 2);
    out.Write(text);
    for (const std::int32_t i : listed) {
        const TFileEntry entry = reader.Entry(i);
        ordered_json item;
        item["index"] = i;
        item["name"] = names.Text(entry.Name);
        item["nameBytes"] = HexBytes(entry.Name);
        item["size"] = entry.Size;
        item["offset"] = entry.Offset;
        item["ident"] = entry.Ident;
        // Only the first entry goes without a comma. Indices do not repeat, so comparing with the
        // front is enough; an empty list still closes as a valid document.
        out.Write(i == listed.front() ? "\n" : ",\n");
        out.Write(item.dump());
    }
    out.Write("\n]}\n");
}

} // namespace

TExitCode RunList(const TListOptions& options) {
    // Compiled before the archive is opened, so a malformed pattern is reported as wrong usage
    // even when the file cannot be read.
    const std::vector<TNamePattern> patterns =
        CompileMatchPatterns(options.Match, options.CaseSensitive, TNameCodec::For(options.Encoding));
    TRcfReader reader;
    reader.Open(options.Archive);
    TListed listed;
    if (patterns.empty()) {
        listed.resize(static_cast<std::size_t>(reader.Count()));
        std::iota(listed.begin(), listed.end(), 0);
    } else {
        listed = MatchingEntries(reader, patterns);
        // As grep: nothing found prints nothing and says so by the status alone.
        if (listed.empty()) return TExitCode::Failure;
    }
    TStdout out;
    if (options.Json)
        ListJson(reader, listed, options, out);
    else if (options.Long)
        ListLong(reader, listed, options, out);
    else
        ListPlain(reader, listed, options, out);
    out.Flush();
    return TExitCode::Ok;
}
