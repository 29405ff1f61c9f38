#include "gui/window/ListRowMemory.h"

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QTreeView>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <system_error>

#if defined(__GLIBC__)
#include <sys/mman.h>
#include <unistd.h>
#define VS_LIST_ROW_MEMORY 1
#endif

namespace {

#if defined(VS_LIST_ROW_MEMORY)
// What a QTreeView keeps per row (Qt 6, 64-bit): the row's model index, its
// parent's position, a few flags and a height.
constexpr std::size_t kViewBytesPerRow = 40;
// Room for the headers of Qt's array and of the allocator's chunk.
constexpr std::size_t kSlack = 64 * 1024;
// glibc maps a block of 128 KiB or more on its own (and unmaps it when it is
// freed) unless it has seen larger blocks come and go; anything smaller comes
// from the heap. Pieces this large are taken one after the other from the top
// of the heap, side by side, and freed together they are one free block.
constexpr std::size_t kPieceBytes = 120 * 1024;
// Below the view's block, room for the first lists of matches the window makes
// (an entry index of 4 bytes each, two lists at a time), written as well and
// freed into the heap as soon as it is written: the view's block above keeps
// it from being the top of the heap.
constexpr std::size_t kSpareBytesPerRow = 8;
// Side by side: only a chunk header lies between one piece and the next.
constexpr std::size_t kMostBetweenPieces = 64;

bool FollowsDirectly(const void* piece, const void* previous) {
    const auto at = reinterpret_cast<std::uintptr_t>(piece);
    const auto end = reinterpret_cast<std::uintptr_t>(previous) + kPieceBytes;
    return at >= end && at - end <= kMostBetweenPieces;
}

// Faults in every page of the pieces' first `bytes`, a piece at a time between
// looks at `stop`: the kernel makes the pages in one call where it can, and a
// byte is written to each, which is what makes a later first write cheap in a
// virtual machine (reading a fresh page would only map the zero page). Only the
// pieces' own bytes are written, never the allocator's headers between them.
bool WritePages(std::span<void* const> pieces, std::size_t bytes, const std::atomic<bool>& stop) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::size_t written = 0;
    for (void* const piece : pieces) {
        if (written >= bytes) break;
        if (stop.load(std::memory_order_relaxed)) return false;
#if defined(MADV_POPULATE_WRITE)
        // Changes no byte; a kernel without it (before 5.14) refuses, and the
        // writes below fault the pages in.
        const auto start = reinterpret_cast<std::uintptr_t>(piece);
        const std::uintptr_t firstPage = (start + page - 1) & ~(page - 1);
        const std::uintptr_t endPage = (start + kPieceBytes) & ~(page - 1);
        if (endPage > firstPage)
            ::madvise(reinterpret_cast<void*>(firstPage), endPage - firstPage, MADV_POPULATE_WRITE);
#endif
        volatile char* const bytesOf = static_cast<char*>(piece);
        for (std::size_t at = 0; at < kPieceBytes; at += page)
            bytesOf[at] = 0;
        bytesOf[kPieceBytes - 1] = 0;
        written += kPieceBytes;
    }
    return true;
}
#endif

} // namespace

TListRowMemory::TListRowMemory(QTreeView& view) : QObject(&view), FView(view) {
    // Connected after the view's own slot: the view has forgotten its old
    // rows, and lays the new ones out when asked.
    connect(view.model(), &QAbstractItemModel::modelReset, this, &TListRowMemory::ListReset);
}

TListRowMemory::~TListRowMemory() {
    Drop();
}

void TListRowMemory::Prepare(std::size_t rows) {
    Drop();
#if defined(VS_LIST_ROW_MEMORY)
    if (rows < kRowsWorthPreparing || rows <= FRowsLaidOut || rows > static_cast<std::size_t>(INT_MAX))
        return;
    const std::size_t warm = rows * kViewBytesPerRow + kSlack;
    const std::size_t sparePieces = (rows * kSpareBytesPerRow + kPieceBytes - 1) / kPieceBytes;
    // Qt grows an array to a power of two bytes; the last piece stays taken
    // while the view takes the rest, so that the free block is not the top of
    // the heap, which the allocator would give back to the system at once.
    const std::size_t needed = sparePieces * kPieceBytes + std::bit_ceil(warm) + kSlack + kPieceBytes;
    const std::size_t mostPieces = 2 * (needed / kPieceBytes) + 16;
    // Pieces that fill holes lower in the heap break the run; the run that
    // counts is the last one. Nothing else may be allocated between pieces.
    FPieces.reserve(mostPieces);
    std::size_t runStart = 0;
    while (FPieces.size() < mostPieces) {
        void* const piece = std::malloc(kPieceBytes);
        if (piece == nullptr) break;
        if (!FPieces.empty() && !FollowsDirectly(piece, FPieces.back())) runStart = FPieces.size();
        FPieces.push_back(piece);
        if ((FPieces.size() - runStart) * kPieceBytes >= needed) break;
    }
    if ((FPieces.size() - runStart) * kPieceBytes < needed) {
        Drop();
        return;
    }
    FRunStart = runStart;
    FSparePieces = sparePieces;
    FStop.store(false, std::memory_order_relaxed);
    FWarmed.store(false, std::memory_order_relaxed);
    try {
        FWorker = std::thread([this, warm, generation = ++FGeneration] {
            const std::span<void* const> run = std::span<void* const>(FPieces).subspan(FRunStart);
            // The view's part first: it may be asked for before the rest.
            if (!WritePages(run.subspan(FSparePieces), warm, FStop) ||
                !WritePages(run.first(FSparePieces), FSparePieces * kPieceBytes, FStop))
                return;
            FWarmed.store(true, std::memory_order_release);
            QMetaObject::invokeMethod(
                this, [this, generation] { FreeSpare(generation); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread: the view takes fresh memory, as without this.
        Drop();
    }
#else
    (void)rows;
#endif
}

void TListRowMemory::Drop() {
    StopWorker();
    for (void* const piece : FPieces)
        std::free(piece);
    FPieces.clear();
    FSparePieces = 0;
}

void TListRowMemory::FreeSpare(unsigned generation) {
    if (generation != FGeneration || !Held()) return;
    for (std::size_t at = FRunStart; at < FRunStart + FSparePieces; ++at) {
        std::free(FPieces[at]);
        FPieces[at] = nullptr;
    }
    FSparePieces = 0;
}

void TListRowMemory::StopWorker() {
    if (!FWorker.joinable()) return;
    FStop.store(true, std::memory_order_relaxed);
    FWorker.join();
}

void TListRowMemory::ListReset() {
    const auto rows = static_cast<std::size_t>(FView.model()->rowCount());
    if (Held() && rows >= kRowsWorthPreparing && rows > FRowsLaidOut) HandOver(rows);
}

void TListRowMemory::HandOver(std::size_t rows) {
    // The worker stops within a piece; pages it has not reached fault as they
    // would have anyway.
    StopWorker();
    // The run of pieces ends the list.
    void* const last = FPieces.back();
    FPieces.pop_back();
    for (void* const piece : FPieces)
        std::free(piece);
    FPieces.clear();
    FSparePieces = 0;
    FView.doItemsLayout();
    std::free(last);
    FRowsLaidOut = rows;
}
