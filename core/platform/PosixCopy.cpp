#include "core/platform/PlatformCopy.h"

#include "core/archive/FileErrors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Below this a range goes in one copy_file_range call: a pipe of our own
// takes four more system calls, which small entries would pay each time.
constexpr std::uint64_t kPipeThreshold = std::uint64_t{1} << 20;

// The kernel's own copy moves at most 64 KiB through its internal pipe per
// round, and on data that do not start on a page boundary it then writes
// every page of the target in two pieces. A larger pipe of our own lets each
// round write whole runs of pages. Larger pipes measured slower again, and
// less steady.
constexpr int kPipeSize = 256 * 1024;

constexpr std::uint64_t kMaxPerCall = std::uint64_t{1} << 30;

// Failures that can only be the target's. (EIO may be either file's.)
bool IsTargetFull(int error) {
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

class TPipe {
  public:
    TPipe() {
        if (::pipe2(FEnds, O_CLOEXEC) != 0) FEnds[0] = FEnds[1] = -1;
    }
    ~TPipe() {
        for (const int end : FEnds)
            if (end >= 0) ::close(end);
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;
    bool IsOpen() const { return FEnds[0] >= 0; }
    int ReadEnd() const { return FEnds[0]; }
    int WriteEnd() const { return FEnds[1]; }

  private:
    int FEnds[2];
};

TKernelCopyResult SpliceThroughPipe(int source, std::uint64_t position, int target, std::uint64_t count) {
    TKernelCopyResult result{TKernelCopyEnd::NotSupported, 0};
    TPipe pipe;
    if (!pipe.IsOpen()) return result;
    const int capacity = ::fcntl(pipe.WriteEnd(), F_SETPIPE_SZ, kPipeSize);
    if (capacity <= 0) return result;
    while (result.Written < count) {
        auto from = static_cast<loff_t>(position + result.Written);
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(count - result.Written, capacity));
        const ssize_t filled = ::splice(source, &from, pipe.WriteEnd(), nullptr, wanted, SPLICE_F_MOVE);
        if (filled < 0 && errno == EINTR) continue;
        if (filled == 0) return {TKernelCopyEnd::SourceEnded, result.Written};
        if (filled < 0) return result; // the pipe is empty: the caller goes on from here
        auto left = static_cast<std::size_t>(filled);
        while (left > 0) {
            const ssize_t drained = ::splice(pipe.ReadEnd(), nullptr, target, nullptr, left, SPLICE_F_MOVE);
            if (drained < 0 && errno == EINTR) continue;
            if (drained == 0 || (drained < 0 && (IsTargetFull(errno) || errno == EIO)))
                throw EWriteError(drained < 0 ? errno : 0);
            // What still sits in the pipe is dropped with it; the caller reads
            // those bytes again from the source.
            if (drained < 0) return result;
            left -= static_cast<std::size_t>(drained);
            result.Written += static_cast<std::uint64_t>(drained);
        }
    }
    result.End = TKernelCopyEnd::Complete;
    return result;
}

TKernelCopyResult CopyFileRange(int source, std::uint64_t position, int target, std::uint64_t count) {
    TKernelCopyResult result{TKernelCopyEnd::NotSupported, 0};
    while (result.Written < count) {
        auto from = static_cast<loff_t>(position + result.Written);
        const auto wanted = static_cast<std::size_t>(std::min(count - result.Written, kMaxPerCall));
        const ssize_t copied = ::copy_file_range(source, &from, target, nullptr, wanted, 0);
        if (copied < 0 && errno == EINTR) continue;
        if (copied == 0) return {TKernelCopyEnd::SourceEnded, result.Written};
        if (copied < 0 && IsTargetFull(errno)) throw EWriteError(errno);
        if (copied < 0) return result; // the caller finds out whose failure it was
        result.Written += static_cast<std::uint64_t>(copied);
    }
    result.End = TKernelCopyEnd::Complete;
    return result;
}

} // namespace

TKernelCopyResult KernelCopy(int source, std::uint64_t position, int target, std::uint64_t count) {
    TKernelCopyResult result{TKernelCopyEnd::NotSupported, 0};
    if (count >= kPipeThreshold) result = SpliceThroughPipe(source, position, target, count);
    if (result.End != TKernelCopyEnd::NotSupported) return result;
    const TKernelCopyResult rest =
        CopyFileRange(source, position + result.Written, target, count - result.Written);
    return {rest.End, result.Written + rest.Written};
}
