#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <vector>

class QAbstractItemView;
class QCheckBox;
class QLineEdit;
class QMenu;
class QTableView;
class TFileListModel;
class TSearchController;
class TWordSortCollator;

// The right-hand side of the window: the filter row ("Filter" field and
// "All folders") above the file list, with the list's model and the search
// controller that owns the filter's state. The list keeps no record per row:
// a table with a fixed row height, whose hidden vertical header holds all it
// knows of the rows.
class TFileListPane final : public QWidget {
    Q_OBJECT

  public:
    TFileListPane(const TWordSortCollator& collator, QWidget* parent = nullptr);
    ~TFileListPane() override;

    TFileListModel& Model() const { return *FModel; }
    TSearchController& Search() const { return *FSearch; }
    // The list itself, for those who watch its mouse and selection.
    QAbstractItemView& View() const;

    // The row of the file selected in the list, or -1; of several, the
    // current one when it is selected, else the topmost.
    int SelectedRow() const;
    // The entry index of that row, or -1.
    std::int32_t SelectedEntryIndex() const;
    // Every selected row, ascending.
    std::vector<int> SelectedRows() const;
    // Every selected entry, in ascending entry-index order.
    std::vector<std::int32_t> SelectedEntries() const;
    int SelectedCount() const;
    // Makes `entry`'s row the current and selected one, scrolled into view;
    // the entry of the archive at `archive` while several are listed.
    void SelectEntry(std::int32_t entry, std::size_t archive = 0);
    void FocusList();
    // Ctrl+F: the filter field with its text selected.
    void FocusFilter();
    // Keys that are shortcuts of `window`'s enabled actions reach those
    // actions even while the filter field has the focus.
    void LetShortcutsOf(const QWidget& window);
    // Shown by a right click in the list, once the click has selected.
    void SetContextMenu(QMenu* menu) { FContextMenu = menu; }

  signals:
    // A double click anywhere in the list.
    void ListDoubleClicked();
    // Enter on a match of every folder.
    void MatchActivated();
    void SelectionChanged();

  private:
    void ShowFolderColumn();

    TFileListModel* FModel = nullptr;
    TSearchController* FSearch = nullptr;
    QLineEdit* edFilter = nullptr;
    QCheckBox* cbAllFolders = nullptr;
    QTableView* lvFiles = nullptr;
    QMenu* FContextMenu = nullptr;
    // Set while the search's own changes are shown in the widgets.
    bool FShowingSearch = false;
};
