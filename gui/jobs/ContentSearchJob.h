#pragma once

#include "core/search/ContentPattern.h"
#include "core/search/ContentSearch.h"
#include "gui/jobs/Job.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class TRcfReader;

// A search in the contents of entries of one or several open archives, on
// all cores, the archives one after the other. The hits gather as they come
// and the window takes them at its own pace, so that the list fills while the
// search goes on; Kill ends it after the block each thread is reading. The
// readers must stay open and unchanged until Finished.
class TContentSearchJob final : public TJob {
    Q_OBJECT

  public:
    struct TTarget {
        const TRcfReader* Reader = nullptr;
        // Indices of the reader's entries, each at most once.
        std::vector<std::int32_t> Entries;
    };
    struct TFound {
        // The target's position in the list the job was given.
        std::size_t Target = 0;
        TContentHit Hit;
    };

    TContentSearchJob(std::vector<TTarget> targets, TContentPattern pattern, unsigned threads = 0,
                      QObject* parent = nullptr);
    ~TContentSearchJob() override;

    // The hits found since the last call, in no fixed order.
    std::vector<TFound> TakeFound();
    // Bytes searched so far, of BytesTotal.
    std::uint64_t BytesDone() const { return FBytesDone.load(std::memory_order_relaxed); }
    std::uint64_t BytesTotal() const { return FBytesTotal; }

  protected:
    void Work() override;

  private:
    std::vector<TTarget> FTargets;
    TContentPattern FPattern;
    unsigned FThreads;
    std::uint64_t FBytesTotal = 0;
    std::atomic<std::uint64_t> FBytesDone{0};
    std::mutex FFoundLock;
    std::vector<TFound> FFound;
};
