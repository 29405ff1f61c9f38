#pragma once

#include "core/search/ContentPattern.h"
#include "core/search/NameSearch.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class TRcfReader;

// Finding a byte string in the data of archive entries. Entries are read in
// blocks by position from the reader's open archive, never whole, on several
// threads; a search may run on another thread than the one that opened the
// archive, which must stay open and unchanged while it runs.

// Bytes read at once per thread.
inline constexpr std::size_t kContentBlockSize = std::size_t{1} << 20;
// An entry longer than this is searched in ranges of this size, side by side,
// when the pattern's occurrences cannot overlap (TContentPattern); otherwise
// whole by one thread.
inline constexpr std::uint64_t kContentRangeSize = std::uint64_t{16} << 20;

// One entry that holds the pattern. Hits counts occurrences that do not
// overlap, taken from the left as a search that goes on behind each hit finds
// them ("aa" is in "aaaaa" twice); of two forms (text and UTF-16LE) found at
// one offset the longer counts. FirstOffset is that of the first hit, from
// the entry's start.
struct TContentHit {
    std::int32_t Index = 0;
    std::uint64_t FirstOffset = 0;
    std::uint64_t Hits = 0;

    bool operator==(const TContentHit&) const = default;
};

struct TContentSearchOptions {
    unsigned Jobs = 0; // threads; 0: one per hardware thread
    std::size_t BlockSize = kContentBlockSize;
    std::uint64_t RangeSize = kContentRangeSize;
    // Looked at between blocks; once set, every thread ends after its block.
    const std::atomic<bool>* Stop = nullptr;
    // Grows by the bytes of the given entries as they are searched; reaches
    // their total when the search finishes.
    std::atomic<std::uint64_t>* BytesDone = nullptr;
};

// Called by one thread at a time, in no fixed order of entries, once for each
// entry searched to its end that holds the pattern. What it throws ends the
// search as a read error does.
using TContentHitSink = std::function<void(const TContentHit& hit)>;

// Searches the entries `entries` (indices of `reader`, each at most once) for
// `pattern`. Returns Cancelled when the stop flag ended the search before
// every entry was searched. The first exception of any thread (a read error
// as the core's EReadError, naming the archive) stops every thread and is
// rethrown here once all have ended. An index outside the archive is an
// ERangeError before anything is read.
TSearchOutcome SearchContents(const TRcfReader& reader, std::span<const std::int32_t> entries,
                              const TContentPattern& pattern, const TContentSearchOptions& options,
                              const TContentHitSink& sink);

// The same, collecting the hits in ascending order of index.
TSearchOutcome SearchContentsSorted(const TRcfReader& reader, std::span<const std::int32_t> entries,
                                    const TContentPattern& pattern, const TContentSearchOptions& options,
                                    std::vector<TContentHit>& hits);
