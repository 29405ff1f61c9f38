#include "gui/models/NameOrderPreparer.h"

#include "core/archive/uRcfReader.h"
#include "core/platform/PlatformProcess.h"
#include "gui/models/WordSort.h"

#include <algorithm>
#include <thread>
#include <utility>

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
    LowerThisThreadsPriority();
}

} // namespace

TNameOrderComputation::TNameOrderComputation(const TRcfReader& reader, const TNameCodec& names,
                                             const std::string& collationLocale,
                                             std::function<void()> ended) {
    FThread = std::thread([this, &reader, &names, locale = collationLocale, ended = std::move(ended)] {
        YieldToTheWindowThread();
        try {
            const TWordSortCollator collator(locale);
            FResult = TArchiveNameOrder::Compute(reader, collator, names, &FCancel, PartsFor(reader.Count()));
        } catch (...) {
            // Without the order the list sorts every set of matches itself.
        }
        FEnded.store(true, std::memory_order_release);
        if (ended) ended();
    });
}

TNameOrderComputation::~TNameOrderComputation() {
    FCancel.store(true);
    if (FThread.joinable()) FThread.join();
}

std::optional<TArchiveNameOrder> TNameOrderComputation::Take() {
    if (FThread.joinable()) FThread.join();
    std::optional<TArchiveNameOrder> result = std::move(FResult);
    FResult.reset();
    return result;
}

TNameOrderPreparer::TNameOrderPreparer(std::string collationLocale, QObject* parent)
    : QObject(parent), FLocale(std::move(collationLocale)) {}

TNameOrderPreparer::~TNameOrderPreparer() {
    Drop();
}

std::unique_ptr<TNameOrderComputation> TNameOrderPreparer::Start(const TRcfReader& reader,
                                                                 const TNameCodec& names) const {
    auto* self = const_cast<TNameOrderPreparer*>(this);
    return std::make_unique<TNameOrderComputation>(reader, names, FLocale, [self] {
        QMetaObject::invokeMethod(
            self, [self] { self->TakeIfEnded(); }, Qt::QueuedConnection);
    });
}

void TNameOrderPreparer::Prepare(const TRcfReader& reader, const TNameCodec& names) {
    Drop();
    Adopt(Start(reader, names));
}

void TNameOrderPreparer::Adopt(std::unique_ptr<TNameOrderComputation> computation) {
    Drop();
    FComputation = std::move(computation);
    // One that ended before it was handed over sent its notice to nobody.
    if (FComputation && FComputation->Ended())
        QMetaObject::invokeMethod(
            this, [this] { TakeIfEnded(); }, Qt::QueuedConnection);
}

void TNameOrderPreparer::Drop() {
    FComputation.reset();
    FOrder.reset();
}

void TNameOrderPreparer::TakeIfEnded() {
    // A notice of a computation dropped since, or of one adopted after its
    // end and taken already, finds nothing to take.
    if (!FComputation || !FComputation->Ended()) return;
    FOrder = FComputation->Take();
    FComputation.reset();
    emit Finished();
}
