#pragma once

#include <cstdint>

// Moving bytes from one open file to another inside the kernel (Linux), so
// that they never pass through our memory.

enum class TKernelCopyEnd {
    Complete,    // every byte arrived
    SourceEnded, // the source file ends before the range does
    NotSupported // the kernel cannot copy between these files; the rest is the caller's
};

struct TKernelCopyResult {
    TKernelCopyEnd End;
    std::uint64_t Written; // bytes appended to the target, also when not Complete
};

// Copies `count` bytes of `source` at `position` to `target` at its current
// position. Throws EWriteError when `target` takes no more (full disk, size
// limit, I/O error).
TKernelCopyResult KernelCopy(int source, std::uint64_t position, int target, std::uint64_t count);
