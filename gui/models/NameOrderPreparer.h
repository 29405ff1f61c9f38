#pragma once

#include "gui/models/ArchiveNameOrder.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class TNameCodec;
class TRcfReader;

// Computes the open archive's TArchiveNameOrder on a thread of its own, so
// that the event loop goes on meanwhile, and hands it over on the thread that
// owns this object.
class TNameOrderPreparer final : public QObject {
    Q_OBJECT

  public:
    // `collationLocale` as for TWordSortCollator: the thread makes a collator
    // of its own, as one collator must not serve two threads at once.
    explicit TNameOrderPreparer(std::string collationLocale, QObject* parent = nullptr);
    ~TNameOrderPreparer() override;
    TNameOrderPreparer(const TNameOrderPreparer&) = delete;
    TNameOrderPreparer& operator=(const TNameOrderPreparer&) = delete;

    // Drops the order held or being computed and computes `reader`'s. The
    // reader must stay open and unchanged until Finished or Drop.
    void Prepare(const TRcfReader& reader, const TNameCodec& names);
    // Stops a computation, waiting for its thread, and forgets the order: to
    // be called before the reader closes or changes.
    void Drop();

    // Null until Finished, or when the computation failed (out of memory).
    const TArchiveNameOrder* Order() const { return FOrder ? &*FOrder : nullptr; }
    bool Preparing() const { return FThread.joinable(); }

  signals:
    // A computation has ended, with Order() set or, having failed, null.
    void Finished();

  private:
    using TResult = std::shared_ptr<std::optional<TArchiveNameOrder>>;
    void Take(unsigned run, const TResult& result);

    std::string FLocale;
    std::thread FThread;
    std::atomic<bool> FCancel{false};
    // A result handed over after its run was dropped finds another number.
    unsigned FRun = 0;
    std::optional<TArchiveNameOrder> FOrder;
};
