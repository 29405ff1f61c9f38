#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TNameCodec;
class TRcfReader;
class TWordSortCollator;

// What the file list shows, and sorts by, as a file's name: the part after
// its folder, as display text.
QString FileNameText(std::string_view archiveName, const TNameCodec& names);

// The positions of `keys` (sort keys) in the order of their bytes, equal keys
// by position.
std::vector<std::uint32_t> OrderOfSortKeys(const std::vector<std::string>& keys);

// The file list's order of `entries` (ascending indices of `reader`): by file
// name in word-sort order, equal names by entry index. Sorts through one sort
// key per entry.
std::vector<std::int32_t> SortByFileName(const TRcfReader& reader, const TWordSortCollator& collator,
                                         const TNameCodec& names, std::span<const std::int32_t> entries);

// Every entry of one archive in the file list's order, computed once after a
// load: the order of any set of entries then follows from one pass over it
// that keeps the set's members, with no name compared. Holds one index per
// entry.
class TArchiveNameOrder {
  public:
    // Names read with `names`, which, like the reader, must outlive the call.
    // Empty when `cancel` was set meanwhile. The reader must stay open and
    // unchanged until it returns; it may run on any thread, with a collator
    // that no other thread uses meanwhile. The entries are split into `parts`
    // (fewer when there are fewer entries) whose keys are made and sorted on
    // threads of their own, the first on the calling thread, each other with
    // a collator made for the same locale; the order is the same for any
    // number of parts.
    static std::optional<TArchiveNameOrder> Compute(const TRcfReader& reader,
                                                    const TWordSortCollator& collator,
                                                    const TNameCodec& names,
                                                    const std::atomic<bool>* cancel = nullptr, int parts = 1);

    // `entries`, ascending indices below EntryCount(), in the list's order:
    // the same as SortByFileName gives them.
    std::vector<std::int32_t> Sort(std::span<const std::int32_t> entries) const;
    std::int32_t EntryCount() const { return static_cast<std::int32_t>(FSorted.size()); }
    // Every entry in the list's order: the members of a set met first in it
    // are the first rows of the set's list.
    std::span<const std::int32_t> Entries() const { return FSorted; }

  private:
    explicit TArchiveNameOrder(std::vector<std::int32_t> sorted) : FSorted(std::move(sorted)) {}

    std::vector<std::int32_t> FSorted;
};
