#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

// Pages of their own for a large block: mapped on allocation and given back
// to the system when freed. Throw std::bad_alloc when the system has none.
void* MapLargeBlock(std::size_t bytes);
void UnmapLargeBlock(void* block, std::size_t bytes) noexcept;

// The allocator of large arrays that are made, used and dropped in one go
// (sort keys and sort items of every entry, a number for each entry while
// loading). Each block of kLargeBlockBytes or more is a mapping of its own,
// so its memory leaves the process as soon as the array goes, whichever
// thread made it and whatever the heap would keep of a block that size;
// smaller blocks come from the usual allocator.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{1} << 20;

template <class T> class TLargeAllocator {
  public:
    using value_type = T;

    TLargeAllocator() noexcept = default;
    template <class U> TLargeAllocator(const TLargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kLargeBlockBytes) return std::allocator<T>().allocate(count);
        return static_cast<T*>(MapLargeBlock(bytes));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kLargeBlockBytes) return std::allocator<T>().deallocate(block, count);
        UnmapLargeBlock(block, bytes);
    }

    friend bool operator==(const TLargeAllocator&, const TLargeAllocator&) noexcept { return true; }
};
