#pragma once

#include "core/search/NamePattern.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TArchive;
class TFileListModel;
class TNameOrderPreparer;
class TWordSortCollator;
struct TDirectoryNode;

// The filter above the file list and what it shows there: the selected
// folder's files narrowed to the names that match, or with "All folders" the
// matches of the whole archive, searched in slices between events so that
// typing stays responsive. The matches are sorted through the order of every
// name of the archive, made on other threads from the moment the load has
// read the names, which also gives the first screen of a search's rows
// before it has looked at every entry; until it is ready many matches show in
// the archive's order. With several archives open, "All folders" searches
// each in turn and lists their matches archive by archive, each archive's
// sorted through its own name order, while a folder's files are those of the
// folder's own archive. Holds every piece of the filter's state; the widgets
// only pass on what is typed and show what this says.
class TSearchController final : public QObject {
    Q_OBJECT

  public:
    // The entry the user has chosen in the list, or -1, and the position of
    // its archive: it stays chosen when the matches are sorted again.
    struct TChosen {
        TChosen(std::int32_t entry = -1, std::size_t archive = 0) : Entry(entry), Archive(archive) {}
        std::int32_t Entry;
        std::size_t Archive;
    };
    using TChosenEntry = std::function<TChosen()>;
    // An archive searched, and the preparer of its name order.
    struct TSearched {
        const TArchive* Archive = nullptr;
        TNameOrderPreparer* Order = nullptr;
    };

    TSearchController(TFileListModel& list, const TWordSortCollator& collator, TChosenEntry chosen,
                      QObject* parent = nullptr);
    ~TSearchController() override;

    // The archive whose names are searched; null while none is loaded. Ends
    // any search and forgets the folder shown; the filter's text stays, read
    // in the archive's code page. Also after the archive's tree was rebuilt.
    void SetArchive(const TArchive* archive);
    // The same for several archives, in the order their matches are listed;
    // they share one code page.
    void SetArchives(std::vector<TSearched> archives);
    // The folder chosen in the tree: the list shows its files, those of its
    // own archive, through the filter, and whole-archive mode ends.
    void ShowFolder(const TDirectoryNode* node);
    // The text typed into the filter field; a malformed pattern is taken
    // literally.
    void SetText(const QString& text);
    // The "All folders" box.
    void SetAllFolders(bool allFolders);
    // Empties the filter and ends whole-archive mode, without refilling.
    void Clear();
    // Ends whole-archive mode without refilling: the list must not show
    // matches of an archive that is about to close.
    void LeaveAllFolders();

    bool FilterActive() const { return FPattern.has_value(); }
    bool AllFolders() const { return FAllFolders; }
    // True while a search of every folder goes on between events, and until
    // the list shows its matches in the list's order.
    bool SearchRunning() const { return FSearchRunning; }
    // "N of M files" while a filter is active (M over every archive in
    // whole-archive mode), else "%d files" for the archive, or "N files in K
    // archives" for several; empty with no archive.
    QString StatusText() const;

    // The preparer of the name order of the archive loaded at `slot`: the
    // first is the controller's own, the others are made when first asked for.
    TNameOrderPreparer& NameOrder(std::size_t slot = 0);
    // Drops every name order held or being computed.
    void DropNameOrders();
    // The archive of the folder whose files are listed; the first while none is.
    const TArchive* ListedArchive() const { return FArchive; }
    // The archive whose entry the list's `row` shows.
    const TArchive* ArchiveOfRow(int row) const;
    // The archive, among those searched, whose tree holds `node`; null for none.
    const TArchive* ArchiveOfNode(const TDirectoryNode* node) const;

  signals:
    // StatusText has changed.
    void StatusChanged();
    // The filter was emptied, or whole-archive mode left or entered, from
    // here: the widgets show it.
    void TextCleared();
    void AllFoldersChanged(bool allFolders);
    // The list has begun to show the matches of every folder.
    void ShowingMatchesAcrossFolders();
    // After the matches were sorted anew: the chosen entry's new row.
    void ChosenEntryMoved(std::int32_t entry, std::size_t archive);

  private:
    void Search();
    void RefillFolder(bool filterChanged);
    void ScheduleStep(unsigned generation);
    void Step(unsigned generation);
    void ShowFirstScreenOfMatches();
    void ShowFirstScreenInArchiveOrder();
    // The rows of each archive searched, in the order shown.
    void ShowMatchRows(std::vector<std::vector<std::int32_t>> rowsOfArchives);
    void ShowMatches();
    void NameOrderFinished();
    void EndSearch();

    TFileListModel& FList;
    const TWordSortCollator& FCollator;
    TChosenEntry FChosen;
    TNameOrderPreparer* FNameOrder = nullptr;
    // The preparers of the slots after the first.
    std::vector<TNameOrderPreparer*> FMoreNameOrders;
    std::vector<TSearched> FArchives;
    const TArchive* FArchive = nullptr;
    const TDirectoryNode* FFolder = nullptr;
    QString FText;
    bool FAllFolders = false;
    // Empty while the filter is empty.
    std::optional<TNamePattern> FPattern;
    // The number of files the matches were taken from.
    std::size_t FInScope = 0;
    // Steps of a search scheduled before the last change of the filter find
    // another generation and stop.
    unsigned FGeneration = 0;
    bool FSearchRunning = false;
    // The archive being searched, and its next entry.
    std::size_t FSearchAt = 0;
    std::int32_t FNext = 0;
    // The matches found so far, per archive searched.
    std::vector<std::vector<std::int32_t>> FMatches;
    // The search has ended and its matches are shown unsorted until the name
    // order is ready.
    bool FAwaitsOrder = false;
    // Whether the running search has shown a first screen of its matches.
    bool FFirstScreenShown = false;
};
