#include "gui/models/ArchiveNameOrder.h"

#include "core/archive/uRcfReader.h"
#include "core/tree/DirectoryTree.h"
#include "gui/models/ArchiveNameText.h"
#include "gui/models/WordSort.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Entries between two looks at the cancel flag while keys are made, and
// comparisons between two while they are sorted.
constexpr std::int32_t kKeysBetweenChecks = 4096;
constexpr std::uint32_t kComparisonsBetweenChecks = 1u << 16;

struct TCancelled {};

bool IsCancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

void AppendFileNameKey(const TWordSortCollator& collator, const TNameCodec& names,
                       std::string_view archiveName, std::string& key) {
    const QString text = FileNameText(archiveName, names);
    collator.AppendSortKey(
        {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())}, key);
}

// The sort keys of every entry end to end in one buffer: a string each would
// cost an allocation and twice the memory.
class TKeyTable {
  public:
    void Append(const TWordSortCollator& collator, const TNameCodec& names, std::string_view archiveName) {
        AppendFileNameKey(collator, names, archiveName, FBytes);
        FEnds.push_back(FBytes.size());
    }
    std::string_view Key(std::int32_t at) const {
        const std::size_t begin = at == 0 ? 0 : FEnds[static_cast<std::size_t>(at) - 1];
        return std::string_view(FBytes).substr(begin, FEnds[static_cast<std::size_t>(at)] - begin);
    }
    void Reserve(std::size_t keys) { FEnds.reserve(keys); }

  private:
    std::string FBytes;
    std::vector<std::size_t> FEnds;
};

// A key's first sixteen bytes as numbers that compare as the bytes do
// (missing bytes as zero, which orders a shorter key first as the bytes do):
// most comparisons of the sort then read no key.
struct TSortItem {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
    std::int32_t Entry = 0;
};

std::uint64_t BigEndianAt(std::string_view key, std::size_t offset) {
    unsigned char bytes[8] = {};
    if (offset < key.size())
        std::memcpy(bytes, key.data() + offset, std::min<std::size_t>(8, key.size() - offset));
    std::uint64_t value = 0;
    for (const unsigned char byte : bytes)
        value = value << 8 | byte;
    return value;
}

} // namespace

QString FileNameText(std::string_view archiveName, const TNameCodec& names) {
    return ArchiveNameText(StripDirectory(archiveName, names), names);
}

std::vector<std::uint32_t> OrderOfSortKeys(const std::vector<std::string>& keys) {
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) {
        const int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : a < b;
    });
    return order;
}

std::vector<std::int32_t> SortByFileName(const TRcfReader& reader, const TWordSortCollator& collator,
                                         const TNameCodec& names, std::span<const std::int32_t> entries) {
    std::vector<std::string> keys(entries.size());
    for (std::size_t at = 0; at < entries.size(); ++at)
        AppendFileNameKey(collator, names, reader.FileNameView(entries[at]), keys[at]);
    // Entries are ascending, so a tie on position is a tie on entry index.
    std::vector<std::int32_t> sorted;
    sorted.reserve(entries.size());
    for (const std::uint32_t at : OrderOfSortKeys(keys))
        sorted.push_back(entries[at]);
    return sorted;
}

std::optional<TArchiveNameOrder> TArchiveNameOrder::Compute(const TRcfReader& reader,
                                                            const TWordSortCollator& collator,
                                                            const TNameCodec& names,
                                                            const std::atomic<bool>* cancel) {
    const std::int32_t count = reader.Count();
    TKeyTable keys;
    keys.Reserve(static_cast<std::size_t>(count));
    std::vector<TSortItem> items(static_cast<std::size_t>(count));
    for (std::int32_t entry = 0; entry < count; ++entry) {
        if (entry % kKeysBetweenChecks == 0 && IsCancelled(cancel)) return std::nullopt;
        keys.Append(collator, names, reader.FileNameView(entry));
        const std::string_view key = keys.Key(entry);
        items[static_cast<std::size_t>(entry)] = {BigEndianAt(key, 0), BigEndianAt(key, 8), entry};
    }
    std::uint32_t comparisons = 0;
    try {
        std::sort(items.begin(), items.end(), [&](const TSortItem& a, const TSortItem& b) {
            if (++comparisons % kComparisonsBetweenChecks == 0 && IsCancelled(cancel)) throw TCancelled();
            if (a.High != b.High) return a.High < b.High;
            if (a.Low != b.Low) return a.Low < b.Low;
            const int byKey = keys.Key(a.Entry).compare(keys.Key(b.Entry));
            return byKey != 0 ? byKey < 0 : a.Entry < b.Entry;
        });
    } catch (const TCancelled&) {
        return std::nullopt;
    }
    std::vector<std::int32_t> sorted;
    sorted.reserve(items.size());
    for (const TSortItem& item : items)
        sorted.push_back(item.Entry);
    return TArchiveNameOrder(std::move(sorted));
}

std::vector<std::int32_t> TArchiveNameOrder::Sort(std::span<const std::int32_t> entries) const {
    // Ascending and distinct: as many as there are entries means all of them.
    if (entries.size() == FSorted.size()) return FSorted;
    std::vector<std::uint64_t> members((FSorted.size() + 63) / 64);
    for (const std::int32_t entry : entries)
        members[static_cast<std::uint32_t>(entry) / 64] |= std::uint64_t{1} << (entry % 64);
    std::vector<std::int32_t> sorted;
    sorted.reserve(entries.size());
    for (const std::int32_t entry : FSorted)
        if ((members[static_cast<std::uint32_t>(entry) / 64] >> (entry % 64) & 1) != 0)
            sorted.push_back(entry);
    return sorted;
}
