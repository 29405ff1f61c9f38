/*
 * Plans the given entries as ranges, lets several threads search them, and passes each entry's
 * combined hits to the caller's sink. The calling thread plans alone, then works beside its
 * helpers; each thread draws range numbers from one atomic counter and scans with a buffer of its
 * own. Hits of a split entry gather in shared state until its last range is in. The first
 * exception is kept, makes the other threads stop, and is rethrown after all have been joined.
 */
#include "core/search/ContentSearch.h"

#include "core/archive/uRcfReader.h"
#include "core/search/ContentScan.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// What a split entry's ranges have found so far.
struct TSplitEntry {
    TRangeHits Hits;
    std::size_t RangesLeft = 0;
};

class TContentRun {
  public:
    TContentRun(const TRcfReader& reader, const TContentPattern& pattern,
                const TContentSearchOptions& options, const TContentHitSink& sink)
        : FReader(reader), FPattern(pattern), FOptions(options), FSink(sink) {}

    TSearchOutcome Run(std::span<const std::int32_t> entries) {
        Plan(entries);
        // hardware_concurrency() may return 0 when the count is unknown, hence the floor of one.
        const unsigned wanted =
            FOptions.Jobs > 0 ? FOptions.Jobs : std::max(1u, std::thread::hardware_concurrency());
        // No more threads than ranges; the inner max keeps the upper bound at 1 for an empty plan,
        // since clamp needs low <= high.
        const std::size_t threads =
            std::clamp<std::size_t>(wanted, 1, std::max<std::size_t>(FRanges.size(), 1));
        {
            // The jthreads join at the end of this block, so FError can be read below without its
            // lock.
            std::vector<std::jthread> helpers;
            helpers.reserve(threads - 1);
            try {
                for (std::size_t i = 1; i < threads; ++i)
                    helpers.emplace_back([this] { Work(); });
            } catch (...) {
                // Every thread takes the next range left, so fewer threads
                // only take longer.
            }
            Work();
        }
        if (FError) std::rethrow_exception(FError);
        // A scan cut short is not counted, so a stop that comes after the last range still gives
        // Finished, as does an empty list.
        return FRangesDone.load() == FRanges.size() ? TSearchOutcome::Finished : TSearchOutcome::Cancelled;
    }

  private:
    // An entry is one range, or, when long and its hits cannot overlap, several.
    void Plan(std::span<const std::int32_t> entries) {
        const std::int32_t count = FReader.Count();
        // All indices are checked before the first entry is looked up, so a bad one fails the
        // search with nothing delivered.
        for (const std::int32_t index : entries)
            if (index < 0 || index >= count) throw ERangeError();
        const bool split = FPattern.OccurrencesNeverOverlap() && FOptions.RangeSize > 0;
        const std::uint64_t fileSize = FReader.ArchiveFile().SizeAtOpen();
        FRanges.reserve(entries.size());
        for (const std::int32_t index : entries) {
            const TFileEntry entry = FReader.Entry(index);
            TContentRange range{index, TContentRange::kWhole, entry.Offset, entry.Size, 0, entry.Size};
            // Data that run past the file's end fail at the first read behind
            // it: split, a directory's sizes alone would decide how many
            // ranges are planned.
            const bool inFile = std::uint64_t{entry.Offset} + entry.Size <= fileSize;
            if (!split || !inFile || entry.Size <= FOptions.RangeSize) {
                FRanges.push_back(range);
                continue;
            }
            range.Part = static_cast<std::int32_t>(FSplit.size());
            TSplitEntry& state = FSplit.emplace_back();
            // With a RangeSize of 16 MiB, an entry of 40 MiB gives 0-16, 16-32 and 32-40 MiB, and
            // RangesLeft ends at 3.
            for (std::uint64_t begin = 0; begin < entry.Size; begin += FOptions.RangeSize) {
                range.Begin = begin;
                range.End = std::min<std::uint64_t>(entry.Size, begin + FOptions.RangeSize);
                FRanges.push_back(range);
                ++state.RangesLeft;
            }
        }
    }

    // Whatever a thread throws, out of memory included, is handed to the
    // calling thread.
    void Work() noexcept {
        try {
            TContentScanner scanner(FReader.ArchiveFile(), FPattern, FOptions.BlockSize,
                                    {FOptions.Stop, &FFailed}, FOptions.BytesDone);
            // The fetch-and-increment gives each range to exactly one thread; numbers past the end
            // just end the loop.
            for (std::size_t next = FNext++; next < FRanges.size(); next = FNext++) {
                TRangeHits hits;
                if (!scanner.Scan(FRanges[next], hits)) return;
                Deliver(FRanges[next], hits);
                ++FRangesDone;
            }
        } catch (ECoreError& error) {
            error.NamePathIfUnknown(FReader.ArchivePath());
            Fail();
        } catch (...) {
            Fail();
        }
    }

    // Call only from inside a catch handler: current_exception() is empty elsewhere. Later errors
    // are dropped, and FFailed makes the other scanners stop between blocks.
    void Fail() noexcept {
        const std::lock_guard lock(FErrorLock);
        if (!FError) FError = std::current_exception();
        FFailed = true;
    }

    void Deliver(const TContentRange& range, const TRangeHits& hits) {
        // Only whole entries may leave early without hits; a split range must still count down
        // RangesLeft, or its entry would never be reported.
        if (range.Part == TContentRange::kWhole && hits.Hits == 0) return;
        const std::lock_guard lock(FSinkLock);
        if (range.Part == TContentRange::kWhole) {
            FSink({range.Index, hits.First, hits.Hits});
            return;
        }
        TSplitEntry& state = FSplit[static_cast<std::size_t>(range.Part)];
        // A range without hits carries the largest value as First, so min leaves the earlier
        // result alone whatever order ranges finish in.
        state.Hits.First = std::min(state.Hits.First, hits.First);
        state.Hits.Hits += hits.Hits;
        if (--state.RangesLeft == 0 && state.Hits.Hits > 0)
            FSink({range.Index, state.Hits.First, state.Hits.Hits});
    }

    const TRcfReader& FReader;
    const TContentPattern& FPattern;
    const TContentSearchOptions& FOptions;
    const TContentHitSink& FSink;
    std::vector<TContentRange> FRanges; // never resized once threads run
    std::vector<TSplitEntry> FSplit;    // guarded by FSinkLock
    std::atomic<std::size_t> FNext{0};
    std::atomic<std::size_t> FRangesDone{0};
    std::mutex FSinkLock;
    std::mutex FErrorLock;
    std::exception_ptr FError;
    std::atomic<bool> FFailed{false};
};

} // namespace

TSearchOutcome SearchContents(const TRcfReader& reader, std::span<const std::int32_t> entries,
                              const TContentPattern& pattern, const TContentSearchOptions& options,
                              const TContentHitSink& sink) {
    return TContentRun(reader, pattern, options, sink).Run(entries);
}

TSearchOutcome SearchContentsSorted(const TRcfReader& reader, std::span<const std::int32_t> entries,
                                    const TContentPattern& pattern, const TContentSearchOptions& options,
                                    std::vector<TContentHit>& hits) {
    hits.clear();
    // The sink needs no lock of its own, because Deliver calls it under FSinkLock.
    const TSearchOutcome outcome = SearchContents(reader, entries, pattern, options,
                                                  [&hits](const TContentHit& hit) { hits.push_back(hit); });
    // Hits arrive in the order threads finish. A cancelled search is sorted too and keeps what it
    // found so far.
    std::sort(hits.begin(), hits.end(),
              [](const TContentHit& a, const TContentHit& b) { return a.Index < b.Index; });
    return outcome;
}
