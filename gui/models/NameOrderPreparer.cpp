#include "gui/models/NameOrderPreparer.h"

#include "core/archive/uRcfReader.h"
#include "gui/models/WordSort.h"

#include <algorithm>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Fewer entries than this a part are made faster by one thread than by
// starting another.
constexpr std::int32_t kLeastEntriesPerPart = 50000;

// One part of the names per processor: the keys, most of the time, are made
// by the collator one name at a time and gain from every core.
int PartsFor(std::int32_t entries) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<int>(std::clamp<std::int32_t>(entries / kLeastEntriesPerPart, 1, cores));
}

// The order is wanted soon, but never before the window's own work: with the
// window's thread and a thread per core all runnable, the window would get
// only part of a core, and paint and answer keys that much later. Threads
// started from this one inherit its priority.
void YieldToTheWindowThread() {
#if defined(__linux__)
    // Linux keeps the nice value per thread, and raising it needs no rights.
    constexpr int kNiceness = 5;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceness);
#endif
}

} // namespace

TNameOrderPreparer::TNameOrderPreparer(std::string collationLocale, QObject* parent)
    : QObject(parent), FLocale(std::move(collationLocale)) {}

TNameOrderPreparer::~TNameOrderPreparer() {
    Drop();
}

void TNameOrderPreparer::Prepare(const TRcfReader& reader, const TNameCodec& names) {
    Drop();
    FCancel.store(false);
    const unsigned run = FRun;
    FThread = std::thread([this, &reader, &names, run] {
        YieldToTheWindowThread();
        try {
            auto result = std::make_shared<std::optional<TArchiveNameOrder>>();
            try {
                const TWordSortCollator collator(FLocale);
                *result =
                    TArchiveNameOrder::Compute(reader, collator, names, &FCancel, PartsFor(reader.Count()));
            } catch (...) {
                // Without the order the list sorts every set of matches itself.
            }
            QMetaObject::invokeMethod(
                this, [this, run, result] { Take(run, result); }, Qt::QueuedConnection);
        } catch (...) {
            // Out of memory before anything could be handed over: the order
            // stays missing until the next Prepare.
        }
    });
}

void TNameOrderPreparer::Drop() {
    ++FRun;
    FCancel.store(true);
    if (FThread.joinable()) FThread.join();
    FOrder.reset();
}

void TNameOrderPreparer::Take(unsigned run, const TResult& result) {
    if (run != FRun) return;
    FThread.join();
    FOrder = std::move(*result);
    emit Finished();
}
