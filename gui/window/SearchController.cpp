#include "gui/window/SearchController.h"

#include "core/search/NameSearch.h"
#include "core/tree/Archive.h"
#include "gui/models/ArchiveNameOrder.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/models/WordSort.h"

#include <QFile>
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

TNameOrderPreparer& TSearchController::NameOrder(std::size_t slot) {
    if (slot == 0) return *FNameOrder;
    while (FMoreNameOrders.size() < slot) {
        auto* order = new TNameOrderPreparer(FCollator.Locale(), this);
        connect(order, &TNameOrderPreparer::Finished, this, [this] { NameOrderFinished(); });
        FMoreNameOrders.push_back(order);
    }
    return *FMoreNameOrders[slot - 1];
}

void TSearchController::DropNameOrders() {
    FNameOrder->Drop();
    for (TNameOrderPreparer* order : FMoreNameOrders)
        order->Drop();
}

void TSearchController::SetArchive(const TArchive* archive) {
    std::vector<TSearched> archives;
    if (archive != nullptr) archives.push_back({archive, FNameOrder});
    SetArchives(std::move(archives));
}

void TSearchController::SetArchives(std::vector<TSearched> archives) {
    EndSearch();
    // The matches read their texts from the archives when shown: they go
    // while those are still there.
    if (FList.ShowsFolders() && FArchive != nullptr) FList.Fill(FArchive->Reader(), nullptr);
    FArchives = std::move(archives);
    FArchive = FArchives.empty() ? nullptr : FArchives.front().Archive;
    FFolder = nullptr;
    // The pattern's bytes are those of the archives' code page.
    SetText(FText);
}

const TArchive* TSearchController::ArchiveOfNode(const TDirectoryNode* node) const {
    if (node == nullptr) return nullptr;
    while (node->Parent != nullptr)
        node = node->Parent;
    for (const TSearched& searched : FArchives)
        if (searched.Archive->Root() == node) return searched.Archive;
    return nullptr;
}

const TArchive* TSearchController::ArchiveOfRow(int row) const {
    if (!FList.ShowsFolders()) return FArchive;
    const std::size_t at = FList.ArchiveOf(row);
    return at < FArchives.size() ? FArchives[at].Archive : nullptr;
}

void TSearchController::ShowFolder(const TDirectoryNode* node) {
    FFolder = node;
    if (const TArchive* archive = ArchiveOfNode(node)) FArchive = archive;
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
    // The matches read their texts from the archives when shown: they must be
    // gone before one closes.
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
    if (FArchive == nullptr || std::any_of(FArchives.begin(), FArchives.end(),
                                           [](const TSearched& one) { return !one.Archive->Loaded(); }))
        return;
    if (!FPattern || !FAllFolders) return RefillFolder(true);
    FSearchRunning = true;
    FSearchAt = 0;
    FNext = 0;
    FMatches.assign(FArchives.size(), {});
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
    if (FSearchAt == 0 && FNext == 0) ShowFirstScreenOfMatches();
    // A slice may go on into the next archives: small ones cost a turn each otherwise.
    std::int32_t budget = kSearchSliceEntries;
    while (FSearchAt < FArchives.size() && budget > 0) {
        const TRcfReader& reader = FArchives[FSearchAt].Archive->Reader();
        const std::int32_t count = reader.Count();
        const std::int32_t start = FNext;
        const std::int32_t end = count - start > budget ? start + budget : count;
        FNext = FindMatchingEntries(reader, *FPattern, start, end, FMatches[FSearchAt]);
        budget -= FNext - start;
        if (FNext < count) break;
        ++FSearchAt;
        FNext = 0;
    }
    if (FSearchAt < FArchives.size()) {
        ShowFirstScreenInArchiveOrder();
        FSearchRunning = true;
        return ScheduleStep(generation);
    }
    ShowMatches();
}

void TSearchController::ShowFirstScreenOfMatches() {
    const TArchiveNameOrder* order = FArchives.front().Order->Order();
    if (order == nullptr) return;
    const TRcfReader& reader = FArchives.front().Archive->Reader();
    const std::span<const std::int32_t> sorted = order->Entries();
    const std::size_t lookedAt = std::min(sorted.size(), kFirstScreenEntriesLookedAt);
    std::vector<std::int32_t> first;
    for (std::size_t at = 0; at < lookedAt && first.size() < kFirstScreenRows; ++at)
        if (FPattern->Matches(reader.FileNameView(sorted[at]))) first.push_back(sorted[at]);
    if (first.size() < kFirstScreenRows) return;
    std::vector<std::vector<std::int32_t>> rows(FArchives.size());
    rows.front() = std::move(first);
    ShowMatchRows(std::move(rows));
    FFirstScreenShown = true;
}

// Until the name order is ready, more matches than are sorted at once are
// shown in archive order; once the slices so far have found that many, the
// list will begin with the first of them, and they can show before the rest
// of the archive is searched. The list begins with the first archive's.
void TSearchController::ShowFirstScreenInArchiveOrder() {
    const TNameOrderPreparer& order = *FArchives.front().Order;
    if (FFirstScreenShown || FSearchAt != 0 || order.Order() != nullptr || !order.Preparing() ||
        FMatches.front().size() <= kMatchesSortedAtOnce)
        return;
    std::vector<std::vector<std::int32_t>> rows(FArchives.size());
    rows.front().assign(FMatches.front().begin(),
                        FMatches.front().begin() + static_cast<std::ptrdiff_t>(kFirstScreenRows));
    ShowMatchRows(std::move(rows));
    FFirstScreenShown = true;
}

void TSearchController::ShowMatchRows(std::vector<std::vector<std::int32_t>> rowsOfArchives) {
    const bool hadFolders = FList.ShowsFolders();
    if (FArchives.size() == 1) {
        FList.ShowAcrossFolders(FArchives.front().Archive->Reader(), std::move(rowsOfArchives.front()));
    } else {
        std::vector<TFileListModel::TArchiveMatches> archives(FArchives.size());
        for (std::size_t at = 0; at < FArchives.size(); ++at) {
            const TArchive& archive = *FArchives[at].Archive;
            archives[at].Reader = &archive.Reader();
            // The root is named after the host file, as the tree shows it.
            archives[at].Archive = QFile::decodeName(QByteArray::fromStdString(archive.Root()->Text));
            archives[at].Entries = std::move(rowsOfArchives[at]);
        }
        FList.ShowAcrossArchives(std::move(archives));
    }
    if (!hadFolders) emit ShowingMatchesAcrossFolders();
}

void TSearchController::ShowMatches() {
    FAwaitsOrder = false;
    std::vector<std::vector<std::int32_t>> rows(FArchives.size());
    std::size_t inScope = 0;
    for (std::size_t at = 0; at < FArchives.size(); ++at) {
        const TArchive& archive = *FArchives[at].Archive;
        const TNameOrderPreparer& preparer = *FArchives[at].Order;
        const TArchiveNameOrder* order = preparer.Order();
        std::vector<std::int32_t>& matches = FMatches[at];
        inScope += static_cast<std::size_t>(archive.Reader().Count());
        const bool awaits = order == nullptr && preparer.Preparing() && matches.size() > kMatchesSortedAtOnce;
        FAwaitsOrder = FAwaitsOrder || awaits;
        if (order != nullptr)
            rows[at] = order->Sort(matches);
        else if (awaits)
            rows[at] = matches;
        else // few matches, or the order could not be made
            rows[at] = SortByFileName(archive.Reader(), FCollator, archive.Names(), matches);
    }
    ShowMatchRows(std::move(rows));
    FInScope = inScope;
    emit StatusChanged();
    FSearchRunning = FAwaitsOrder;
    if (!FAwaitsOrder) FMatches.clear();
}

void TSearchController::NameOrderFinished() {
    if (!FAwaitsOrder) return;
    // The row the user has chosen meanwhile stays chosen where it moves to.
    const TChosen chosen = FChosen ? FChosen() : TChosen();
    ShowMatches();
    if (chosen.Entry >= 0 && FList.RowOf(chosen.Entry, chosen.Archive) >= 0)
        emit ChosenEntryMoved(chosen.Entry, chosen.Archive);
}

QString TSearchController::StatusText() const {
    if (FArchive == nullptr || !FArchive->Loaded()) return {};
    if (FPattern) return QStringLiteral("%1 of %2 files").arg(FList.rowCount()).arg(FInScope);
    if (FArchives.size() == 1) return QString::fromStdString(FArchive->FileCountText());
    std::int64_t files = 0;
    for (const TSearched& searched : FArchives)
        files += searched.Archive->Reader().Count();
    return QStringLiteral("%1 files in %2 archives").arg(files).arg(FArchives.size());
}
