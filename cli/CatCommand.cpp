#include "cli/CliCommands.h"
#include "cli/CliText.h"
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/platform/PlatformConsole.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace {

// "#N" with N decimal digits names entry index N.
bool ParseIndexArgument(std::string_view text, std::int64_t& index) {
    if (text.size() < 2 || text.front() != '#') return false;
    const char* first = text.data() + 1;
    const char* last = text.data() + text.size();
    if (!std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) return false;
    // Too many digits for any archive: still an index, just one that is absent.
    if (std::from_chars(first, last, index).ec != std::errc{})
        index = std::numeric_limits<std::int64_t>::max();
    return true;
}

std::string EntryRangeText(std::int32_t count) {
    if (count == 0) return "the archive has no entries";
    return "the archive has " + std::to_string(count) + " entries, #0 to #" + std::to_string(count - 1);
}

std::vector<std::int32_t> EntriesNamed(const TRcfReader& reader, const std::string& name) {
    std::vector<std::int32_t> found;
    const std::int32_t count = reader.Count();
    for (std::int32_t i = 0; i < count; ++i)
        if (reader.FileNameView(i) == name) found.push_back(i);
    return found;
}

std::int32_t FindEntry(const TRcfReader& reader, const TCatOptions& options) {
    std::int64_t index = 0;
    if (!options.LiteralName && ParseIndexArgument(options.Name, index)) {
        if (index >= reader.Count())
            throw ECliError("there is no entry " + options.Name + ": " + EntryRangeText(reader.Count()));
        return static_cast<std::int32_t>(index);
    }
    const TNameCodec& names = TNameCodec::For(options.Encoding);
    const std::string name = ArchiveBytesOfArgument(options.Name, names);
    std::vector<std::int32_t> found = EntriesNamed(reader, name);
    // Archive names separate folders with backslashes; a slash typed instead
    // is taken as one when no name holds the slash itself. No code page writes
    // a slash byte as part of another character.
    if (found.empty() && name.find('/') != std::string::npos) {
        std::string withBackslashes = name;
        std::replace(withBackslashes.begin(), withBackslashes.end(), '/', '\\');
        found = EntriesNamed(reader, withBackslashes);
    }
    if (found.empty()) throw ECliError("no entry is named " + QuotedName(name, names));
    if (found.size() > 1) {
        std::string message = std::to_string(found.size()) + " entries are named " +
                              QuotedName(reader.FileNameView(found.front()), names) + ":";
        for (const std::int32_t i : found)
            message += " #" + std::to_string(i);
        message += "; name one by its index";
        throw ECliError(message);
    }
    return found.front();
}

} // namespace

TExitCode RunCat(const TCatOptions& options) {
    TRcfReader reader;
    reader.Open(options.Archive);
    // The same copy as an extraction's, into standard output, which may be a
    // pipe: a read that falls short leaves the whole chunks before it.
    reader.WriteEntryTo(FindEntry(reader, options), kStandardOutput);
    return TExitCode::Ok;
}
