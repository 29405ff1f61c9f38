#pragma once

// Memory for the rows of a long file list, made ready before the list needs it.
//
// A QTreeView keeps a record of about 40 bytes for every row it lays out, and
// makes all of them in the one event that lays the list out. The first list of
// a million rows therefore asks for some 40 MB of fresh memory inside a single
// event, and where a page fault is dear (15-20 µs a page in some virtual
// machines) that event alone kept the window from the user for 120-200 ms. The
// view keeps its records when a later list is shorter, so only the first long
// list of a window pays.
//
// Once an archive is open, a block of the window thread's heap as large as the
// view will ask for to show all of the archive's entries is taken, and a worker
// thread writes to its pages while the user does other things. The block is
// held until the list is about to show more rows than the view has laid out
// before, at least kRowsWorthPreparing; then it is freed and the view lays the
// list out at once, and its allocation is served from those pages. Below the
// view's part, room for the first lists of matches is written too and goes
// back to the heap as soon as it is written, for the window's own first large
// allocations. The block is taken as pieces small enough to come from the heap
// rather than be mapped on their own, side by side, so that freeing them
// leaves one free block in the heap and sets none of the allocator's
// parameters. With an allocator other than glibc's this does nothing; where
// the pieces do not lie side by side, nothing is held.
#include <QObject>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class QTreeView;

class TListRowMemory final : public QObject {
  public:
    // Lists shorter than this lay out fast enough with fresh memory.
    static constexpr std::size_t kRowsWorthPreparing = 100000;

    // Watches the view's model; create it after the view has its model.
    explicit TListRowMemory(QTreeView& view);
    ~TListRowMemory() override;
    TListRowMemory(const TListRowMemory&) = delete;
    TListRowMemory& operator=(const TListRowMemory&) = delete;

    // An archive of `rows` entries was opened: no list can be longer. Nothing
    // is taken when the view has laid out as many rows before.
    void Prepare(std::size_t rows);
    // The archive is closing: a block still held goes back to the heap.
    void Drop();

    // Whether a block is held for the view.
    bool Held() const { return !FPieces.empty(); }
    // Whether the worker has written to every page it was given.
    bool Ready() const { return FWarmed.load(std::memory_order_acquire); }

  private:
    void ListReset();
    void StopWorker();
    void HandOver(std::size_t rows);
    void FreeSpare(unsigned generation);

    QTreeView& FView;
    // The block, taken in pieces below the allocator's size for mapping a
    // block on its own; the pieces from FRunStart on lie side by side and
    // become the block, the first FSparePieces of them not for the view.
    std::vector<void*> FPieces;
    std::size_t FRunStart = 0;
    std::size_t FSparePieces = 0;
    // Which Prepare a worker's notice belongs to.
    unsigned FGeneration = 0;
    // The longest list laid out on a block: the view keeps records for it.
    std::size_t FRowsLaidOut = 0;
    std::thread FWorker;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FWarmed{false};
};
