#include "gui/models/NameOrderPreparer.h"

#include "gui/models/WordSort.h"

#include <utility>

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
        try {
            auto result = std::make_shared<std::optional<TArchiveNameOrder>>();
            try {
                const TWordSortCollator collator(FLocale);
                *result = TArchiveNameOrder::Compute(reader, collator, names, &FCancel);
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
