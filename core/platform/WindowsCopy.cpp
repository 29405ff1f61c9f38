#include "core/platform/PlatformCopy.h"

// Windows copies whole files inside the system (CopyFileEx), but no range of
// one open file to another: the caller copies through its own buffer.
TKernelCopyResult KernelCopy(int, std::uint64_t, int, std::uint64_t) {
    return {TKernelCopyEnd::NotSupported, 0};
}
