/*
 * Checks that vectors using TLargeAllocator keep their contents at sizes around kLargeBlockBytes,
 * and that an impossible size throws. Off Windows it also measures resident memory before, during
 * and after a set of large arrays, to see that dropped arrays go back to the system.
 */
#include "core/archive/LargeAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <numeric>
#include <vector>

namespace {

#ifndef _WIN32
// Resident pages of this process, from the kernel's own count.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // statm counts in pages, so the product is in bytes; if it cannot be read, the result is 0.
    return resident * ::sysconf(_SC_PAGESIZE);
}
#endif

TEST(LargeAllocator, ArraysOfEverySizeKeepTheirContents) {
    // An element takes 4 bytes, so kLargeBlockBytes / 4 of them fill exactly kLargeBlockBytes, and
    // one less stays 4 bytes under it.
    for (const std::size_t count : {std::size_t{1}, std::size_t{1000}, kLargeBlockBytes / 4 - 1,
                                    kLargeBlockBytes / 4, kLargeBlockBytes}) {
        std::vector<std::uint32_t, TLargeAllocator<std::uint32_t>> values(count);
        std::iota(values.begin(), values.end(), 7u);
        values.push_back(1);
        values.shrink_to_fit();
        EXPECT_EQ(values[count - 1], static_cast<std::uint32_t>(count - 1 + 7));
        EXPECT_EQ(values.back(), 1u);
    }
}

#ifndef _WIN32
template <class TAllocator> void ExpectArraysLeaveTheProcessWhenDropped() {
    constexpr std::size_t kArrays = 12;
    constexpr std::size_t kBytes = std::size_t{4} << 20;
    const long before = ResidentBytes();
    long held = 0;
    {
        std::vector<std::vector<char, TAllocator>> arrays;
        arrays.reserve(kArrays);
        for (std::size_t i = 0; i < kArrays; ++i)
            arrays.emplace_back(kBytes, static_cast<char>('a' + i));
        held = ResidentBytes();
        EXPECT_EQ(arrays.back()[kBytes / 2], static_cast<char>('a' + kArrays - 1));
    }
    const long after = ResidentBytes();
    constexpr auto kTotal = static_cast<long>(kArrays * kBytes);
    // The arrays come to 48 MiB: at least 43.2 MiB must show while they live, and at most 12 MiB
    // may stay afterwards.
    EXPECT_GE(held - before, kTotal * 9 / 10);
    EXPECT_LE(after - before, kTotal / 4);
}

TEST(LargeAllocator, LargeArraysLeaveTheProcessWhenDropped) {
    ExpectArraysLeaveTheProcessWhenDropped<TLargeAllocator<char>>();
}
#endif

TEST(LargeAllocator, AnImpossibleSizeThrows) {
    TLargeAllocator<std::uint64_t> allocator;
    // 2^62 elements of 8 bytes are 2^65 bytes, which wraps to 0 in a 64-bit size, so an unchecked
    // product would ask for nothing.
    EXPECT_THROW((void)allocator.allocate(std::size_t{1} << 62), std::bad_alloc);
}

} // namespace
