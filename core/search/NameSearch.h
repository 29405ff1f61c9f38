#pragma once

#include "core/search/NamePattern.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class TRcfReader;

// Finding entries of the open archive by name. The names are read where the
// reader keeps them, never copied; nothing is allocated per entry. The reader
// must stay open and unchanged while a search runs; a search may run on
// another thread than the one that opened the archive.

// A search looks at its cancel flag once per this many entries.
inline constexpr std::int32_t kSearchCheckInterval = 4096;

// Appends to `matches`, in ascending order, the indices in [begin, end) whose
// names match any of `patterns`, and returns the first index not looked at:
// `end`, or less when `cancel` was set. Calling it again from there resumes
// the search, so a caller can spread one search over several turns.
std::int32_t FindMatchingEntries(const TRcfReader& reader, std::span<const TNamePattern> patterns,
                                 std::int32_t begin, std::int32_t end, std::vector<std::int32_t>& matches,
                                 const std::atomic<bool>* cancel = nullptr);
std::int32_t FindMatchingEntries(const TRcfReader& reader, const TNamePattern& pattern, std::int32_t begin,
                                 std::int32_t end, std::vector<std::int32_t>& matches,
                                 const std::atomic<bool>* cancel = nullptr);

// One slice of a search: the matches among the entries [ScannedBegin,
// ScannedEnd), ascending. The span is valid only during the call.
struct TSearchSlice {
    std::span<const std::int32_t> Matches;
    std::int32_t ScannedBegin = 0;
    std::int32_t ScannedEnd = 0;
};
// Returning false ends the search as cancelling it does.
using TSearchSliceSink = std::function<bool(const TSearchSlice& slice)>;

enum class TSearchOutcome : bool { Finished = false, Cancelled = true };

// Searches every entry in index order and hands over the matches after each
// `sliceEntries` entries (at least 1), an empty slice included, so that a
// caller can show them as they come and report progress. Together the slices
// cover every entry looked at once, in ascending order. A cancelled search
// delivers the slice it was in, up to the entry where it stopped.
TSearchOutcome SearchEntries(const TRcfReader& reader, const TNamePattern& pattern, std::int32_t sliceEntries,
                             const TSearchSliceSink& sink, const std::atomic<bool>* cancel = nullptr);
