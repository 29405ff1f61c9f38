#pragma once

#include "core/archive/CodePage.h"
#include "core/archive/FileErrors.h"
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/search/NamePattern.h"
#include "core/tree/Archive.h"
#include "core/tree/DirectoryTree.h"
#include "gui/window/Dialogs.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeView;
class TBrowserSplitter;
class TDirectoryTreeModel;
class TFileListModel;
class TListRowMemory;
class TNameOrderPreparer;
class TPreviewPane;
class TProgressValues;
class TWordSortCollator;
class TadpMRU;
class IRecentStore;

// The program's only window: the folder tree of the loaded archive on the
// left, the selected folder's files on the right, the status line below, and
// every command. The archive itself (reader, tree, map) is a TArchive that the
// window owns, shows and drives; its files are split by concern: Main.cpp
// (life and commands), MainLayout.cpp, MainLoad.cpp, MainExtract.cpp and
// MainRecent.cpp; the filter above the list is in MainFilter.cpp.
class TfrmMain : public QMainWindow {
    Q_OBJECT

  public:
    // `dialogs` answers every dialog and message box; null for the real ones.
    // `recentStore` keeps the recent-files list; null for the user's own.
    explicit TfrmMain(std::unique_ptr<IDialogs> dialogs = nullptr,
                      std::shared_ptr<IRecentStore> recentStore = nullptr, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Loading and the tree.
    void LoadArchive(const std::string& path);
    void CloseArchive();
    void ShowFileCount();

    // The extraction commands. Virtual so that a test can see which command a
    // key, click or menu reaches.
    virtual void ExtractSelectedFile();
    virtual void ExtractAllFiles();
    virtual void ExtractDirectory();
    // What the commands do once a destination is chosen, for a destination
    // known beforehand. The archive must be loaded and no run going on.
    // ExtractDirectoryTo shows the progress panel and is false when cancelled;
    // the list of entries passed over goes to `passedOver` when given, in
    // place of its message.
    void ExtractEntryTo(std::int32_t index, const std::string& path);
    bool ExtractDirectoryTo(const TDirectoryNode* node, const std::string& folder,
                            std::string* passedOver = nullptr);

    // What the window offers the commands.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    TDirectoryNode* Root() const;
    TRcfReader& Reader() const { return FArchive->Reader(); }
    // How the archive's names become text and host paths: the code page
    // chosen in View > Name encoding.
    const TNameCodec& Names() const { return FArchive->Names(); }
    // Reads the names in another code page: the tree is built anew from the
    // names in memory, the list shows the same folder again where it still
    // exists, and the choice is kept for the next start.
    void SetNameEncoding(ECodePage page);
    // True only from the end of a LoadArchive that ran to its end until the
    // next CloseArchive.
    bool ArchiveLoaded() const { return FArchiveLoaded; }
    // The node selected in the tree, or null.
    TDirectoryNode* SelectedNode() const;
    // The entry index of the file selected in the list, or -1.
    std::int32_t SelectedEntryIndex() const;
    IDialogs& Dialogs() const { return *FDialogs; }
    void ShowPlainMessage(const QString& text);
    // The error display: the message with the full-stop rule, in the error box.
    void ShowError(const std::string& message) noexcept;
    // True while LoadArchive runs its loop and pumps events.
    bool LoadRunning() const { return FLoadRunning; }
    // True while a search of every folder for the filter goes on between
    // events, and until the list shows its matches in the list's order (as
    // the archive holds them meanwhile).
    bool FilterSearchRunning() const { return FSearchRunning; }
    // Computes, off the event loop, the order of every file name of the open
    // reader as `names` reads them, which sorts the matches of every later
    // search across folders: from the moment a load has read the names, and
    // again whenever their display text changes. Dropped as the reader closes.
    void PrepareNameOrder(const TNameCodec& names);
    // True until that order is ready.
    bool NameOrderPending() const;
    // True once it is ready, until it is dropped.
    bool NameOrderReady() const;

    // Handlers.
    void FormCreate();
    void FormDestroy();
    void tvDirectoriesChange(QObject* sender, TDirectoryNode* node);
    void ffnen1Click();
    void adpMRU1Click(QObject* sender, const std::string& path);
    void Beenden1Click();
    void Selectedfile1Click();
    void Allfiles1Click();
    void Verzeichnisentpacken2Click();
    void Verzeichnisentpacken1Click();
    void About1Click();

    // Components.
    TBrowserSplitter* Splitter1 = nullptr;
    QTreeView* tvDirectories = nullptr;
    QTreeView* lvFiles = nullptr;
    QLineEdit* edFilter = nullptr;
    QCheckBox* cbAllFolders = nullptr;
    QFrame* pnExtract = nullptr;
    QLabel* lbExtract = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Datei1 = nullptr;
    QAction* ffnen1 = nullptr;
    QMenu* Erneutffnen1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Beenden1 = nullptr;
    QMenu* Extract1 = nullptr;
    QAction* Selectedfile1 = nullptr;
    QAction* Allfiles1 = nullptr;
    QAction* Verzeichnisentpacken2 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Verzeichnisentpacken1 = nullptr;
    TadpMRU* adpMRU1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* Preview1 = nullptr;
    QMenu* NameEncoding1 = nullptr;
    TPreviewPane* Preview = nullptr;

    TDirectoryTreeModel* DirectoryModel() const { return FTreeModel; }
    TFileListModel* FileModel() const { return FFileModel; }

  protected:
    // Closing while a load pumps events is put off until the load has ended.
    void closeEvent(QCloseEvent* event) override;

  private:
    // What loading tells the window, and its event pump.
    class TLoadView;
    friend class TLoadView;
    // One multi-file extraction with its progress panel, from the chosen
    // destination until the engine returns or throws.
    class TExtractRun;

    void CreateComponents();
    void CreateMenus();
    void CreateTree();
    void CreateFileList();
    // The filter row and the list below it, in one pane (MainFilter.cpp).
    QWidget* CreateFileListPane();
    void FilterChanged();
    // Empties the filter and ends whole-archive mode, without refilling.
    void ClearFilter();
    void LeaveArchiveSearch();
    void RefillSelectedFolder();
    void ScheduleArchiveSearchStep(unsigned generation);
    void StepArchiveSearch(unsigned generation);
    void ShowFirstScreenOfMatches();
    void ShowFirstScreenInArchiveOrder();
    void ShowMatchRows(std::vector<std::int32_t> entriesInOrder);
    void ShowArchiveMatches();
    void NameOrderFinished();
    void ShowFilterCount(std::size_t inScope);
    // Enter on a match across folders: its folder in the tree, it in the list.
    void GoToSelectedMatch();
    // Sets up pnExtract's controls; belongs with the extraction commands.
    void SetUpExtractPanel();
    // Sets up adpMRU1 and fills Open again; belongs with the recent files.
    void SetUpRecentFiles();
    // Sets up the preview pane and View > Preview (MainPreview.cpp).
    void SetUpPreview();
    void ShowPreviewPane(bool shown);
    void PreviewSelectedEntry();
    // Sets up View > Name encoding and reads the kept choice (MainEncoding.cpp).
    void SetUpNameEncoding();
    void CheckNameEncodingAction();
    // LoadArchive's report of a loaded path to the recent files.
    void AddRecentFile(const std::string& path);
    // Between the two the tree does not redraw; pairs may nest.
    void BeginTreeUpdate();
    void EndTreeUpdate();
    // The tree view's focus and selection at the end of a load.
    void FocusAndSelectRoot();
    // The extraction commands' progress callback and Cancel button.
    bool StepProgress(const std::string& text);
    void btCancelClick();

    void ShowStatusText();
    void SetOpenAgainEnabled(bool enabled);
    void UpdateCommands();
    // The end of a run that pumped events (a load or an extraction): the
    // commands come back, and a close asked for meanwhile is carried out.
    void EndRun();
    void ConnectCommand(QAction* action, void (TfrmMain::*handler)());

  public:
    // Runs one command: whatever it throws ends it and reaches the error
    // display, never the event loop. Every handler the toolkit calls goes
    // through here.
    template <class FCommand> void RunCommand(FCommand&& command) noexcept;

    // Set by Cancel; the run reads it right after processing events.
    bool FCancelRequested = false;

  private:
    std::unique_ptr<TArchive> FArchive;
    bool FArchiveLoaded = false;
    std::unique_ptr<IDialogs> FDialogs;
    std::shared_ptr<IRecentStore> FRecentStore;
    std::unique_ptr<TLoadView> FLoadView;
    std::unique_ptr<TWordSortCollator> FCollator;
    TDirectoryTreeModel* FTreeModel = nullptr;
    TFileListModel* FFileModel = nullptr;
    TListRowMemory* FListRows = nullptr;
    // Empty while the filter is empty.
    std::optional<TNamePattern> FFilterPattern;
    // Steps of a search scheduled before the last change of the filter find
    // another generation and stop.
    unsigned FSearchGeneration = 0;
    bool FSearchRunning = false;
    std::int32_t FSearchNext = 0;
    std::vector<std::int32_t> FSearchMatches;
    // The search has ended and its matches are shown unsorted until the name
    // order is ready.
    bool FSearchAwaitsOrder = false;
    // Whether the running search has shown a first screen of its matches.
    bool FFirstScreenShown = false;
    TNameOrderPreparer* FNameOrder = nullptr;
    QLabel* FStatusLabel = nullptr;
    QString FStatusText;
    QElapsedTimer FStatusShown;
    // Whether the progress label and bar show their changes on screen.
    void PaintProgressValues(bool paint);
    // When the progress values were last let paint during a multi-file run.
    QElapsedTimer FPanelPainted;
    TProgressValues* FProgressValues = nullptr;
    static constexpr qint64 kPanelPaintIntervalMs = 30;
    QString FLastOpenFile;
    bool FOpenAgainEnabled = false;
    bool FLoadRunning = false;
    // Like FLoadRunning, for a multi-file extraction.
    bool FExtractRunning = false;
    bool FCloseAfterRun = false;
    // Where the folder dialog of the extraction commands opens next time.
    QString FLastExtractFolder;
    int FTreeUpdates = 0;
    // The preview pane's width when it was last hidden; 0 before.
    int FPreviewWidth = 0;
    // How much the window grew and moved left when the pane was shown, and
    // its width then.
    int FPreviewGrowth = 0;
    int FPreviewShift = 0;
    int FWidthWithPreview = 0;
};

template <class FCommand> void TfrmMain::RunCommand(FCommand&& command) noexcept {
    try {
        command();
    } catch (const std::bad_alloc&) {
        ShowError(EOutOfMemory().what());
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError("Unexpected error");
    }
}
