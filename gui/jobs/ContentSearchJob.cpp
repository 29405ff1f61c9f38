/*
 * Searches the targets one after another on the worker and gathers their hits under a lock, from
 * which TakeFound drains them in batches; the byte total is summed beforehand, so progress has a
 * fixed end.
 */
#include "gui/jobs/ContentSearchJob.h"

#include "core/archive/uRcfReader.h"

TContentSearchJob::TContentSearchJob(std::vector<TTarget> targets, TContentPattern pattern, unsigned threads,
                                     QObject* parent)
    : TJob(parent), FTargets(std::move(targets)), FPattern(std::move(pattern)), FThreads(threads) {
    for (const TTarget& target : FTargets)
        for (const std::int32_t index : target.Entries)
            FBytesTotal += target.Reader->FileSize(index);
}

// The worker uses this class's members, so it must end here, before they are destroyed.
TContentSearchJob::~TContentSearchJob() {
    Kill();
    WaitForWorker();
}

std::vector<TContentSearchJob::TFound> TContentSearchJob::TakeFound() {
    std::vector<TFound> taken;
    const std::lock_guard lock(FFoundLock);
    // Leaves FFound empty, so each hit is handed out once, and the lock is held only for the swap.
    taken.swap(FFound);
    return taken;
}

void TContentSearchJob::Work() {
    TContentSearchOptions options;
    options.Jobs = FThreads;
    options.Stop = &KillFlag();
    options.BytesDone = &FBytesDone;
    for (std::size_t target = 0; target < FTargets.size() && !KillRequested(); ++target) {
        const TTarget& searched = FTargets[target];
        SearchContents(*searched.Reader, searched.Entries, FPattern, options,
                       [this, target](const TContentHit& hit) {
                           // The worker may add a hit while TakeFound swaps the list on another
                           // thread.
                           const std::lock_guard lock(FFoundLock);
                           FFound.push_back({target, hit});
                       });
    }
}
