#include "gui/models/ArchiveNameOrder.h"

#include "core/archive/LargeAllocator.h"
#include "core/archive/uRcfReader.h"
#include "core/tree/DirectoryTree.h"
#include "gui/models/ArchiveNameText.h"
#include "gui/models/WordSort.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <numeric>
#include <thread>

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
// cost an allocation and twice the memory. The buffer is dropped once the
// order is made.
class TKeyTable {
  public:
    void Append(const TWordSortCollator& collator, const TNameCodec& names, std::string_view archiveName) {
        FKey.clear();
        AppendFileNameKey(collator, names, archiveName, FKey);
        // Once the first keys tell their size, the buffer takes room for all
        // of them at once instead of growing by copies.
        if (FEnds.size() == kKeysBeforeEstimate)
            FBytes.reserve(FBytes.size() / kKeysBeforeEstimate * FKeys * 9 / 8);
        FBytes.insert(FBytes.end(), FKey.begin(), FKey.end());
        if (FBytes.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
        FEnds.push_back(static_cast<std::uint32_t>(FBytes.size()));
    }
    std::string_view Key(std::int32_t at) const {
        const std::size_t begin = at == 0 ? 0 : FEnds[static_cast<std::size_t>(at) - 1];
        return {FBytes.data() + begin, FEnds[static_cast<std::size_t>(at)] - begin};
    }
    void Reserve(std::size_t keys) {
        FKeys = keys;
        FEnds.reserve(keys);
    }

  private:
    static constexpr std::size_t kKeysBeforeEstimate = 1024;
    std::vector<char, TLargeAllocator<char>> FBytes;
    std::vector<std::uint32_t, TLargeAllocator<std::uint32_t>> FEnds;
    std::size_t FKeys = 0;
    std::string FKey;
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

// Entries split into contiguous parts of nearly equal size, at least one.
class TEntryParts {
  public:
    TEntryParts(std::int32_t entries, int parts)
        : FCount(std::max(1, std::min(parts, static_cast<int>(std::max<std::int32_t>(entries, 1))))),
          FSize(entries / FCount + (entries % FCount != 0 ? 1 : 0)), FEntries(entries) {}
    int Count() const { return FCount; }
    std::int32_t Begin(int part) const { return std::min(FEntries, part * FSize); }
    std::int32_t End(int part) const { return Begin(part + 1); }
    int PartOf(std::int32_t entry) const { return FSize == 0 ? 0 : entry / FSize; }

  private:
    int FCount;
    std::int32_t FSize;
    std::int32_t FEntries;
};

std::string_view KeyOf(const std::vector<TKeyTable>& keys, const TEntryParts& split, std::int32_t entry) {
    const int part = split.PartOf(entry);
    return keys[static_cast<std::size_t>(part)].Key(entry - split.Begin(part));
}

// The comparison `less`, which looks at `stop` now and then and leaves by
// throwing once it is set.
template <class FLess, class FStop> auto StoppableLess(const FLess& less, const FStop& stop) {
    return [&less, &stop, comparisons = std::uint32_t{0}](const TSortItem& a, const TSortItem& b) mutable {
        if (++comparisons % kComparisonsBetweenChecks == 0 && stop()) throw TCancelled();
        return less(a, b);
    };
}

// Runs `work`, whose comparisons come from StoppableLess: false when it was
// stopped, and the items are then in no particular order.
template <class FWork> bool FinishedUnlessStopped(const FWork& work) {
    try {
        work();
    } catch (const TCancelled&) {
        return false;
    }
    return true;
}

using TSortItems = std::vector<TSortItem, TLargeAllocator<TSortItem>>;

// The entries of the sorted parts of `items` merged into one order: each step
// takes the least of the parts' first items, so `less`, a total order, gives
// the one order a single sort would.
template <class FLess>
std::vector<std::int32_t> MergeParts(const TSortItems& items, const TEntryParts& split, FLess& less) {
    std::vector<std::size_t> next(static_cast<std::size_t>(split.Count()));
    std::vector<int> heads;
    for (int part = 0; part < split.Count(); ++part) {
        next[static_cast<std::size_t>(part)] = static_cast<std::size_t>(split.Begin(part));
        if (split.Begin(part) < split.End(part)) heads.push_back(part);
    }
    // A heap of the parts by their first items, the least on top.
    const auto later = [&](int a, int b) {
        return less(items[next[static_cast<std::size_t>(b)]], items[next[static_cast<std::size_t>(a)]]);
    };
    std::make_heap(heads.begin(), heads.end(), later);
    std::vector<std::int32_t> sorted;
    sorted.reserve(items.size());
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        const int part = heads.back();
        std::size_t& at = next[static_cast<std::size_t>(part)];
        sorted.push_back(items[at].Entry);
        if (++at < static_cast<std::size_t>(split.End(part)))
            std::push_heap(heads.begin(), heads.end(), later);
        else
            heads.pop_back();
    }
    return sorted;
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
                                                            const std::atomic<bool>* cancel, int parts) {
    const std::int32_t count = reader.Count();
    const TEntryParts split(count, parts);
    std::vector<TKeyTable> keys(static_cast<std::size_t>(split.Count()));
    TSortItems items(static_cast<std::size_t>(count));
    // Set when a part fails, so that the others give up early too.
    std::atomic<bool> failed{false};
    const auto stop = [cancel, &failed] {
        return IsCancelled(cancel) || failed.load(std::memory_order_relaxed);
    };
    const auto less = [&keys, &split](const TSortItem& a, const TSortItem& b) {
        if (a.High != b.High) return a.High < b.High;
        if (a.Low != b.Low) return a.Low < b.Low;
        const int byKey = KeyOf(keys, split, a.Entry).compare(KeyOf(keys, split, b.Entry));
        return byKey != 0 ? byKey < 0 : a.Entry < b.Entry;
    };
    // Each part makes its keys and sorts its items on a thread of its own,
    // with a collator of its own; the sorted parts are merged at the end.
    const auto keyAndSortPart = [&](int part, const TWordSortCollator& partCollator) {
        const std::int32_t begin = split.Begin(part);
        const std::int32_t end = split.End(part);
        TKeyTable& table = keys[static_cast<std::size_t>(part)];
        table.Reserve(static_cast<std::size_t>(end - begin));
        for (std::int32_t entry = begin; entry < end; ++entry) {
            if ((entry - begin) % kKeysBetweenChecks == 0 && stop()) return false;
            table.Append(partCollator, names, reader.FileNameView(entry));
            const std::string_view key = table.Key(entry - begin);
            items[static_cast<std::size_t>(entry)] = {BigEndianAt(key, 0), BigEndianAt(key, 8), entry};
        }
        return FinishedUnlessStopped(
            [&] { std::sort(items.begin() + begin, items.begin() + end, StoppableLess(less, stop)); });
    };
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(split.Count()));
    std::vector<char> done(static_cast<std::size_t>(split.Count()), 0);
    {
        std::vector<std::jthread> helpers;
        try {
            for (int part = 1; part < split.Count(); ++part)
                helpers.emplace_back([&, part] {
                    try {
                        const TWordSortCollator own(collator.Locale());
                        done[static_cast<std::size_t>(part)] = keyAndSortPart(part, own);
                    } catch (...) {
                        errors[static_cast<std::size_t>(part)] = std::current_exception();
                    }
                    if (done[static_cast<std::size_t>(part)] == 0) failed.store(true);
                });
            done[0] = keyAndSortPart(0, collator);
        } catch (...) {
            failed.store(true);
            throw; // the helpers are joined on the way out
        }
        if (done[0] == 0) failed.store(true);
    }
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
    if (std::count(done.begin(), done.end(), 0) != 0) return std::nullopt;
    std::vector<std::int32_t> sorted;
    auto stoppable = StoppableLess(less, stop);
    if (!FinishedUnlessStopped([&] { sorted = MergeParts(items, split, stoppable); })) return std::nullopt;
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
