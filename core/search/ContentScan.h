#pragma once

#include "core/search/ContentPattern.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

class TFile;

// One piece of one entry that one thread searches: the hits that begin in
// [Begin, End) of the entry, which may end up to a pattern's length behind End.
struct TContentRange {
    static constexpr std::int32_t kWhole = -1;
    std::int32_t Index = 0;
    std::int32_t Part = kWhole; // the entry's split state, or kWhole
    std::uint64_t Position = 0; // of the entry's first byte in the archive
    std::uint64_t Size = 0;     // of the entry
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;
};

struct TRangeHits {
    std::uint64_t First = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t Hits = 0;
};

// What ends a scan between two blocks: the caller's stop, or another thread's
// failure.
struct TScanStop {
    const std::atomic<bool>* Asked = nullptr;
    const std::atomic<bool>* Failed = nullptr;
    bool operator()() const {
        return (Asked != nullptr && Asked->load(std::memory_order_relaxed)) ||
               (Failed != nullptr && Failed->load(std::memory_order_relaxed));
    }
};

// Searches ranges block by block with one buffer, kept from range to range.
// Each block is searched together with the last pattern-length-minus-one
// bytes of the one before, so that a hit across the seam is found once.
class TContentScanner {
  public:
    TContentScanner(const TFile& archive, const TContentPattern& pattern, std::size_t blockSize,
                    TScanStop stop, std::atomic<std::uint64_t>* bytesDone);

    // False when a stop came before the range's end. A short read is EReadError.
    bool Scan(const TContentRange& range, TRangeHits& hits);

  private:
    // Counts the hits beginning in [from, limit) (entry offsets) of the
    // buffer's `size` bytes, which begin at entry offset `base`; returns
    // where the next hit may begin.
    std::uint64_t SearchBuffer(std::size_t size, std::uint64_t base, std::uint64_t from, std::uint64_t limit,
                               TRangeHits& hits) const;

    const TFile& FArchive;
    const TContentPattern& FPattern;
    const std::size_t FBlockSize;
    const std::size_t FOverlap;
    const TScanStop FStop;
    std::atomic<std::uint64_t>* FBytesDone;
    std::vector<unsigned char> FBuffer;
};
