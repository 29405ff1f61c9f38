#include "core/search/ContentScan.h"

#include "core/archive/FileLayer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kNotFound = std::string::npos;

} // namespace

TContentScanner::TContentScanner(const TFile& archive, const TContentPattern& pattern, std::size_t blockSize,
                                 TScanStop stop, std::atomic<std::uint64_t>* bytesDone)
    : FArchive(archive), FPattern(pattern), FBlockSize(std::max<std::size_t>(blockSize, 1)),
      FOverlap(pattern.LongestLength() - 1), FStop(stop), FBytesDone(bytesDone) {}

bool TContentScanner::Scan(const TContentRange& range, TRangeHits& hits) {
    const std::uint64_t scanEnd = std::min(range.End + FOverlap, range.Size);
    if (range.Begin >= scanEnd) return true;
    // Never more than the range holds, nor than the file holds behind its
    // start: a small entry costs a small buffer, and a size that the file
    // cannot back costs no more than a block. A buffer must hold a pattern
    // and one byte more to move on.
    const std::uint64_t start = range.Position + range.Begin;
    const std::uint64_t inFile = FArchive.SizeAtOpen() > start ? FArchive.SizeAtOpen() - start : 0;
    const std::uint64_t wanted =
        std::min({std::uint64_t{FBlockSize} + FOverlap, scanEnd - range.Begin, inFile});
    const auto capacity = static_cast<std::size_t>(std::max<std::uint64_t>(wanted, FOverlap + 1));
    if (FBuffer.size() < capacity) FBuffer.resize(capacity);
    std::uint64_t bufferStart = range.Begin;
    std::size_t held = 0;
    std::uint64_t counted = range.Begin; // progress reported up to here
    std::uint64_t resume = range.Begin;  // where the next hit may begin
    for (;;) {
        if (FStop()) return false;
        const std::uint64_t readFrom = bufferStart + held;
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity - held, scanEnd - readFrom));
        FArchive.ReadExactAt(FBuffer.data() + held, count, range.Position + readFrom);
        held += count;
        const std::uint64_t bufferEnd = bufferStart + held;
        const bool last = bufferEnd == scanEnd;
        if (FBytesDone != nullptr && std::min(bufferEnd, range.End) > counted) {
            FBytesDone->fetch_add(std::min(bufferEnd, range.End) - counted, std::memory_order_relaxed);
            counted = std::min(bufferEnd, range.End);
        }
        // Short of the end, a hit beginning in the last FOverlap bytes might
        // not fit yet: those bytes open the next buffer instead.
        const std::uint64_t limit = last ? range.End : std::min(range.End, bufferEnd - FOverlap);
        resume =
            std::max(resume, SearchBuffer(held, bufferStart, std::max(resume, bufferStart), limit, hits));
        if (last) return true;
        held = static_cast<std::size_t>(bufferEnd - limit);
        std::memmove(FBuffer.data(), FBuffer.data() + (limit - bufferStart), held);
        bufferStart = limit;
    }
}

std::uint64_t TContentScanner::SearchBuffer(std::size_t size, std::uint64_t base, std::uint64_t from,
                                            std::uint64_t limit, TRangeHits& hits) const {
    if (from >= limit) return from;
    const std::vector<TContentNeedle>& needles = FPattern.Needles();
    const unsigned char* data = FBuffer.data();
    auto pos = static_cast<std::size_t>(from - base);
    const auto startLimit = static_cast<std::size_t>(limit - base);
    // The next hit of each needle at or behind `pos`, beginning before startLimit.
    const auto next = [&](const TContentNeedle& needle, std::size_t at) {
        const std::size_t end = std::min(size, startLimit - 1 + needle.Length());
        return needle.Find(data, at, end);
    };
    std::array<std::size_t, TContentPattern::kMaxNeedles> found{};
    for (std::size_t k = 0; k < needles.size(); ++k)
        found[k] = next(needles[k], pos);
    for (;;) {
        std::size_t best = kNotFound;
        for (std::size_t k = 0; k < needles.size(); ++k) {
            if (found[k] == kNotFound) continue;
            if (best == kNotFound || found[k] < found[best] ||
                (found[k] == found[best] && needles[k].Length() > needles[best].Length()))
                best = k;
        }
        if (best == kNotFound) break;
        hits.First = std::min(hits.First, base + found[best]);
        ++hits.Hits;
        pos = found[best] + needles[best].Length();
        for (std::size_t k = 0; k < needles.size(); ++k)
            if (found[k] != kNotFound && found[k] < pos)
                found[k] = pos < startLimit ? next(needles[k], pos) : kNotFound;
    }
    return base + pos;
}
