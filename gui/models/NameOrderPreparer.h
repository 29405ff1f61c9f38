#pragma once

#include "gui/models/ArchiveNameOrder.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class TNameCodec;
class TRcfReader;

// One computation of an archive's TArchiveNameOrder on a thread of its own.
// It may be started and dropped on any thread, such as a loading job's,
// and taken over by another once that thread is done with it.
class TNameOrderComputation {
  public:
    // The reader and `names` must stay unchanged until the computation has
    // ended or been destroyed. `ended` runs on the computation's thread once
    // the result is there.
    TNameOrderComputation(const TRcfReader& reader, const TNameCodec& names,
                          const std::string& collationLocale, std::function<void()> ended);
    // Stops the computation and waits for its thread.
    ~TNameOrderComputation();
    TNameOrderComputation(const TNameOrderComputation&) = delete;
    TNameOrderComputation& operator=(const TNameOrderComputation&) = delete;

    bool Ended() const { return FEnded.load(std::memory_order_acquire); }
    // Once Ended: the order, or nothing when it could not be made; nothing
    // when taken before.
    std::optional<TArchiveNameOrder> Take();

  private:
    std::atomic<bool> FCancel{false};
    std::atomic<bool> FEnded{false};
    std::optional<TArchiveNameOrder> FResult;
    std::thread FThread;
};

// The open archive's name order for the window, computed off its thread and
// handed over on the thread that owns this object.
class TNameOrderPreparer final : public QObject {
    Q_OBJECT

  public:
    // `collationLocale` as for TWordSortCollator: each computation makes a
    // collator of its own, as one collator must not serve two threads at once.
    explicit TNameOrderPreparer(std::string collationLocale, QObject* parent = nullptr);
    ~TNameOrderPreparer() override;
    TNameOrderPreparer(const TNameOrderPreparer&) = delete;
    TNameOrderPreparer& operator=(const TNameOrderPreparer&) = delete;

    // Drops the order held or being computed and computes `reader`'s. The
    // reader must stay open and unchanged until Finished or Drop.
    void Prepare(const TRcfReader& reader, const TNameCodec& names);
    // A computation whose end this object hears of, to be handed over with
    // Adopt; safe to call from any thread. Every computation it makes must be
    // destroyed before this object is.
    std::unique_ptr<TNameOrderComputation> Start(const TRcfReader& reader, const TNameCodec& names) const;
    // Drops what is held and takes over `computation`, made by Start.
    void Adopt(std::unique_ptr<TNameOrderComputation> computation);
    // Stops a computation, waiting for its thread, and forgets the order: to
    // be called before the reader closes or changes.
    void Drop();

    // Null until Finished, or when the computation failed (out of memory).
    const TArchiveNameOrder* Order() const { return FOrder ? &*FOrder : nullptr; }
    bool Preparing() const { return FComputation != nullptr; }

  signals:
    // A computation has ended, with Order() set or, having failed, null.
    void Finished();

  private:
    // Takes the result of the computation held, if it has ended.
    void TakeIfEnded();

    std::string FLocale;
    std::unique_ptr<TNameOrderComputation> FComputation;
    std::optional<TArchiveNameOrder> FOrder;
};
