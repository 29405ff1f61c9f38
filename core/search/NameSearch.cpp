/*
 * Runs compiled name patterns over a range of entries and collects the indices that match. Both
 * FindMatchingEntries forms hand their test to one shared loop, which clamps the range and reports
 * how far it got. SearchEntries calls the single-pattern form slice by slice and compares that
 * index with the slice's end to notice a cancel.
 */
#include "core/search/NameSearch.h"

#include "core/archive/uRcfReader.h"

#include <algorithm>

namespace {

// Relaxed order is enough because the flag only asks the loop to stop and guards no other data.
bool IsCancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// The loop behind both forms, with the test of one name as a parameter so
// that a single pattern pays for no loop over patterns.
template <class FTest>
std::int32_t FindMatching(const TRcfReader& reader, FTest&& test, std::int32_t begin, std::int32_t end,
                          std::vector<std::int32_t>& matches, const std::atomic<bool>* cancel) {
    end = std::min(end, reader.Count());
    std::int32_t index = std::max(begin, std::int32_t{0});
    while (index < end) {
        if (IsCancelled(cancel)) return index;
        // Comparing the distance left keeps index + kSearchCheckInterval from overflowing; 10000
        // entries from 0 stop at 4096, 8192 and 10000.
        const std::int32_t stop = end - index > kSearchCheckInterval ? index + kSearchCheckInterval : end;
        for (; index < stop; ++index)
            if (test(reader.FileNameView(index))) matches.push_back(index);
    }
    return end;
}

} // namespace

std::int32_t FindMatchingEntries(const TRcfReader& reader, std::span<const TNamePattern> patterns,
                                 std::int32_t begin, std::int32_t end, std::vector<std::int32_t>& matches,
                                 const std::atomic<bool>* cancel) {
    const auto anyMatches = [patterns](std::string_view name) {
        // Stops at the first pattern that matches, so an entry is appended once however many
        // match; an empty span matches nothing.
        return std::any_of(patterns.begin(), patterns.end(),
                           [name](const TNamePattern& pattern) { return pattern.Matches(name); });
    };
    return FindMatching(reader, anyMatches, begin, end, matches, cancel);
}

std::int32_t FindMatchingEntries(const TRcfReader& reader, const TNamePattern& pattern, std::int32_t begin,
                                 std::int32_t end, std::vector<std::int32_t>& matches,
                                 const std::atomic<bool>* cancel) {
    const auto matchesName = [&pattern](std::string_view name) { return pattern.Matches(name); };
    return FindMatching(reader, matchesName, begin, end, matches, cancel);
}

TSearchOutcome SearchEntries(const TRcfReader& reader, const TNamePattern& pattern, std::int32_t sliceEntries,
                             const TSearchSliceSink& sink, const std::atomic<bool>* cancel) {
    // With 0 a slice would end where it begins and the loop would never advance.
    sliceEntries = std::max(sliceEntries, std::int32_t{1});
    const std::int32_t count = reader.Count();
    std::vector<std::int32_t> matches; // one buffer, reused by every slice
    for (std::int32_t begin = 0; begin < count;) {
        const std::int32_t end = count - begin > sliceEntries ? begin + sliceEntries : count;
        matches.clear();
        const std::int32_t reached = FindMatchingEntries(reader, pattern, begin, end, matches, cancel);
        const bool goOn = sink({matches, begin, reached});
        // A sink that returns false on the last slice still yields Cancelled, although every entry
        // was scanned.
        if (reached < end || !goOn) return TSearchOutcome::Cancelled;
        begin = end;
    }
    return TSearchOutcome::Finished;
}
