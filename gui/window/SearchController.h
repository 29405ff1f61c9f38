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
// the archive's order. Holds every piece of the filter's state; the widgets
// only pass on what is typed and show what this says.
class TSearchController final : public QObject {
    Q_OBJECT

  public:
    // The entry the user has chosen in the list, or -1: it stays chosen when
    // the matches are sorted again.
    using TChosenEntry = std::function<std::int32_t()>;

    TSearchController(TFileListModel& list, const TWordSortCollator& collator, TChosenEntry chosen,
                      QObject* parent = nullptr);
    ~TSearchController() override;

    // The archive whose names are searched; null while none is loaded. Ends
    // any search and forgets the folder shown; the filter's text stays, read
    // in the archive's code page. Also after the archive's tree was rebuilt.
    void SetArchive(const TArchive* archive);
    // The folder chosen in the tree: the list shows its files through the
    // filter, and whole-archive mode ends.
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
    // "N of M files" while a filter is active, else "%d files" for the
    // archive; empty with no archive.
    QString StatusText() const;

    TNameOrderPreparer& NameOrder() { return *FNameOrder; }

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
    void ChosenEntryMoved(std::int32_t entry);

  private:
    void Search();
    void RefillFolder(bool filterChanged);
    void ScheduleStep(unsigned generation);
    void Step(unsigned generation);
    void ShowFirstScreenOfMatches();
    void ShowFirstScreenInArchiveOrder();
    void ShowMatchRows(std::vector<std::int32_t> entriesInOrder);
    void ShowMatches();
    void NameOrderFinished();
    void EndSearch();

    TFileListModel& FList;
    const TWordSortCollator& FCollator;
    TChosenEntry FChosen;
    TNameOrderPreparer* FNameOrder = nullptr;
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
    std::int32_t FNext = 0;
    std::vector<std::int32_t> FMatches;
    // The search has ended and its matches are shown unsorted until the name
    // order is ready.
    bool FAwaitsOrder = false;
    // Whether the running search has shown a first screen of its matches.
    bool FFirstScreenShown = false;
};
