/*
 * Looks for data outside the file, overlapping data and troublesome names among an archive's
 * entries and gathers them in one report. CheckIntegrity stores the file size first because
 * FindDataOutside compares against it; the three passes then go through the entries separately and
 * fill their own lists, so one entry can turn up under several kinds.
 */
#include "cli/Integrity.h"

#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

void FindDataOutside(const TRcfReader& reader, TIntegrityReport& report) {
    const std::int32_t count = reader.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const TFileEntry entry = reader.Entry(i);
        // Counted for entries that lie outside the file or share bytes as well, so the total can
        // exceed the file size.
        report.TotalBytes += entry.Size;
        if (entry.Size == 0) continue;
        // Widened first, because the sum can pass 32 bits: offset 4294967000 plus size 1000 is
        // 4294968000, which would wrap to 704.
        const std::uint64_t end = std::uint64_t{entry.Offset} + entry.Size;
        if (entry.Offset >= report.FileSize)
            report.WhollyOutside.push_back({i, end});
        else if (end > report.FileSize)
            report.PartlyOutside.push_back({i, end});
    }
}

// Entries stand in ascending offset order, so an entry overlaps an earlier
// one exactly when it begins before the furthest end seen so far.
void FindOverlaps(const TRcfReader& reader, TIntegrityReport& report) {
    std::uint64_t furthestEnd = 0;
    std::int32_t furthest = -1;
    const std::int32_t count = reader.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const TFileEntry entry = reader.Entry(i);
        if (entry.Size == 0) continue;
        // With data at 0-100, 10-20 and 50-60, the second and third are both reported against the
        // first; data starting exactly at 100 do not overlap it.
        if (furthest >= 0 && entry.Offset < furthestEnd) report.Overlaps.push_back({i, furthest});
        const std::uint64_t end = std::uint64_t{entry.Offset} + entry.Size;
        if (end > furthestEnd) {
            furthestEnd = end;
            furthest = i;
        }
    }
}

void FindNameFindings(const TRcfReader& reader, const TNameCodec& codec, TIntegrityReport& report) {
    const std::int32_t count = reader.Count();
    std::vector<std::string_view> names(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view name = reader.FileNameView(i);
        names[static_cast<std::size_t>(i)] = name;
        // A last backslash byte can be the second half of a character in a double-byte code page,
        // so the codec decides whether it is a separator.
        if (name.empty() || (name.back() == '\\' && codec.LastSeparator(name) == name.size() - 1))
            report.NoFilePart.push_back(i);
        if (const auto refusal = CheckHostRelativePath(HostRelativePath(name, codec)))
            report.PassedOver.push_back({i, *refusal});
    }

    // Equal names end up side by side; a stable sort keeps each group's
    // indices ascending, and groups are reported by their first index.
    std::vector<std::int32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&names](std::int32_t a, std::int32_t b) {
        return names[static_cast<std::size_t>(a)] < names[static_cast<std::size_t>(b)];
    });
    // For the names b, a, b, a the order is 1, 3, 0, 2, giving groups a with 1, 3 and b with 0, 2;
    // the sort below then puts b first.
    for (std::size_t first = 0; first < order.size();) {
        const std::string_view name = names[static_cast<std::size_t>(order[first])];
        std::size_t last = first + 1;
        while (last < order.size() && names[static_cast<std::size_t>(order[last])] == name)
            ++last;
        if (last - first > 1)
            report.Duplicates.push_back(
                {std::string(name),
                 std::vector<std::int32_t>(order.begin() + static_cast<std::ptrdiff_t>(first),
                                           order.begin() + static_cast<std::ptrdiff_t>(last))});
        first = last;
    }
    std::sort(report.Duplicates.begin(), report.Duplicates.end(),
              [](const auto& a, const auto& b) { return a.Indices.front() < b.Indices.front(); });
}

} // namespace

TIntegrityReport CheckIntegrity(const TRcfReader& reader, std::uint64_t fileSize, const TNameCodec& names) {
    TIntegrityReport report;
    report.FileSize = fileSize;
    FindDataOutside(reader, report);
    FindOverlaps(reader, report);
    FindNameFindings(reader, names, report);
    return report;
}
