#include "gui/window/SearchController.h"

#include "core/search/NameSearch.h"
#include "core/tree/Archive.h"
#include "gui/models/ArchiveNameOrder.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/models/WordSort.h"

#include <QTimer>

#include <algorithm>
#include <span>
#include <utility>

namespace {

// Entries looked at per turn of the event loop; small enough that a key
// pressed meanwhile waits only a few milliseconds.
constexpr std::int32_t kSearchSliceEntries = 50000;
// Matches that are sorted by their names at once while the archive's name
// order is still being computed: so few take a few milliseconds, and a query
// typed right after a load that finds them need not wait for the order.
constexpr std::size_t kMatchesSortedAtOnce = 16384;
// Before a search looks at every entry, the first rows of its sorted list come
// from the entries first in the name order: a screenful of them is shown at
// once, looking at no more entries than take a millisecond or two.
constexpr std::size_t kFirstScreenRows = 100;
constexpr std::size_t kFirstScreenEntriesLookedAt = 20000;

} // namespace

TSearchController::TSearchController(TFileListModel& list, const TWordSortCollator& collator,
                                     TChosenEntry chosen, QObject* parent)
    : QObject(parent), FList(list), FCollator(collator), FChosen(std::move(chosen)),
      FNameOrder(new TNameOrderPreparer(collator.Locale(), this)) {
    connect(FNameOrder, &TNameOrderPreparer::Finished, this, [this] { NameOrderFinished(); });
}

TSearchController::~TSearchController() = default;

void TSearchController::SetArchive(const TArchive* archive) {
    EndSearch();
    // The matches read their texts from the archive when shown: they go
    // while it is still there.
    if (FList.ShowsFolders() && FArchive != nullptr) FList.Fill(FArchive->Reader(), nullptr);
    FArchive = archive;
    FFolder = nullptr;
    // The pattern's bytes are those of the archive's code page.
    SetText(FText);
}

void TSearchController::ShowFolder(const TDirectoryNode* node) {
    FFolder = node;
    LeaveAllFolders();
    RefillFolder(false);
}

void TSearchController::SetText(const QString& text) {
    FText = text;
    if (text.isEmpty() || FArchive == nullptr)
        FPattern.reset();
    else
        FPattern =
            TNamePattern::CompileOrLiteral(text.toStdString(), TCaseMode::Insensitive, FArchive->Names());
    Search();
}

void TSearchController::SetAllFolders(bool allFolders) {
    if (allFolders != FAllFolders) {
        FAllFolders = allFolders;
        emit AllFoldersChanged(allFolders);
    }
    Search();
}

void TSearchController::Clear() {
    LeaveAllFolders();
    FText.clear();
    FPattern.reset();
    emit TextCleared();
}

void TSearchController::LeaveAllFolders() {
    EndSearch();
    // The matches read their texts from the archive when shown: they must be
    // gone before it closes.
    if (FList.ShowsFolders() && FArchive != nullptr) FList.Fill(FArchive->Reader(), nullptr);
    if (!FAllFolders) return;
    FAllFolders = false;
    emit AllFoldersChanged(false);
}

void TSearchController::EndSearch() {
    ++FGeneration;
    FSearchRunning = false;
    FAwaitsOrder = false;
    FFirstScreenShown = false;
    FMatches.clear();
}

void TSearchController::Search() {
    EndSearch();
    if (FArchive == nullptr || !FArchive->Loaded()) return;
    if (!FPattern || !FAllFolders) return RefillFolder(true);
    FSearchRunning = true;
    FNext = 0;
    // Even the first slice waits for the keys already typed: each of them
    // would only start a search for the next to cancel.
    ScheduleStep(FGeneration);
}

void TSearchController::ScheduleStep(unsigned generation) {
    QTimer::singleShot(0, this, [this, generation] { Step(generation); });
}

void TSearchController::RefillFolder(bool filterChanged) {
    if (FArchive == nullptr) return;
    const std::vector<std::int32_t>* entries = FFolder != nullptr ? FFolder->Entries.get() : nullptr;
    FList.Fill(FArchive->Reader(), entries, FPattern ? &*FPattern : nullptr);
    // Choosing a folder without a filter leaves the status line alone.
    FInScope = entries != nullptr ? entries->size() : 0;
    if (FPattern || filterChanged) emit StatusChanged();
}

void TSearchController::Step(unsigned generation) {
    if (generation != FGeneration || !FSearchRunning || !FPattern || FArchive == nullptr) return;
    // Not running until the next step is scheduled: a step that throws (out
    // of memory) ends the search instead of leaving it pending for ever.
    FSearchRunning = false;
    if (FNext == 0) ShowFirstScreenOfMatches();
    const TRcfReader& reader = FArchive->Reader();
    const std::int32_t count = reader.Count();
    const std::int32_t end = count - FNext > kSearchSliceEntries ? FNext + kSearchSliceEntries : count;
    FNext = FindMatchingEntries(reader, *FPattern, FNext, end, FMatches);
    if (FNext < count) {
        ShowFirstScreenInArchiveOrder();
        FSearchRunning = true;
        return ScheduleStep(generation);
    }
    ShowMatches();
}

void TSearchController::ShowFirstScreenOfMatches() {
    const TArchiveNameOrder* order = FNameOrder->Order();
    if (order == nullptr) return;
    const std::span<const std::int32_t> sorted = order->Entries();
    const std::size_t lookedAt = std::min(sorted.size(), kFirstScreenEntriesLookedAt);
    std::vector<std::int32_t> first;
    for (std::size_t at = 0; at < lookedAt && first.size() < kFirstScreenRows; ++at)
        if (FPattern->Matches(FArchive->Reader().FileNameView(sorted[at]))) first.push_back(sorted[at]);
    if (first.size() < kFirstScreenRows) return;
    ShowMatchRows(std::move(first));
    FFirstScreenShown = true;
}

// Until the name order is ready, more matches than are sorted at once are
// shown in archive order; once the slices so far have found that many, the
// list will begin with the first of them, and they can show before the rest
// of the archive is searched.
void TSearchController::ShowFirstScreenInArchiveOrder() {
    if (FFirstScreenShown || FNameOrder->Order() != nullptr || !FNameOrder->Preparing() ||
        FMatches.size() <= kMatchesSortedAtOnce)
        return;
    ShowMatchRows({FMatches.begin(), FMatches.begin() + static_cast<std::ptrdiff_t>(kFirstScreenRows)});
    FFirstScreenShown = true;
}

void TSearchController::ShowMatchRows(std::vector<std::int32_t> entriesInOrder) {
    const bool hadFolders = FList.ShowsFolders();
    FList.ShowAcrossFolders(FArchive->Reader(), std::move(entriesInOrder));
    if (!hadFolders) emit ShowingMatchesAcrossFolders();
}

void TSearchController::ShowMatches() {
    const TArchiveNameOrder* order = FNameOrder->Order();
    FAwaitsOrder = order == nullptr && FNameOrder->Preparing() && FMatches.size() > kMatchesSortedAtOnce;
    if (order != nullptr)
        ShowMatchRows(order->Sort(FMatches));
    else if (FAwaitsOrder)
        ShowMatchRows(FMatches);
    else // few matches, or the order could not be made
        ShowMatchRows(SortByFileName(FArchive->Reader(), FCollator, FArchive->Names(), FMatches));
    FInScope = static_cast<std::size_t>(FArchive->Reader().Count());
    emit StatusChanged();
    FSearchRunning = FAwaitsOrder;
    if (!FAwaitsOrder) FMatches.clear();
}

void TSearchController::NameOrderFinished() {
    if (!FAwaitsOrder) return;
    // The row the user has chosen meanwhile stays chosen where it moves to.
    const std::int32_t chosen = FChosen ? FChosen() : -1;
    ShowMatches();
    if (chosen >= 0 && FList.RowOf(chosen) >= 0) emit ChosenEntryMoved(chosen);
}

QString TSearchController::StatusText() const {
    if (FArchive == nullptr || !FArchive->Loaded()) return {};
    if (!FPattern) return QString::fromStdString(FArchive->FileCountText());
    return QStringLiteral("%1 of %2 files").arg(FList.rowCount()).arg(FInScope);
}
