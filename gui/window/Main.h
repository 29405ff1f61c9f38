#pragma once

#include "core/archive/CodePage.h"
#include "core/tree/DirectoryTree.h"
#include "gui/window/Dialogs.h"
#include "gui/window/LoadController.h"
#include "gui/window/WindowHost.h"

#include <QMainWindow>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class TArchive;
class TBrowserSplitter;
class TContentSearchController;
class TExtractionController;
class TFileListPane;
class TLoadController;
class TPreviewPane;
class TSearchController;
class TTreePane;
class TWordSortCollator;
class TadpMRU;
class IRecentStore;

// The program's only window: a thin frame that puts together the tree pane on
// the left, the file list pane with its filter on the right, the preview pane
// beside it, the status line below, the menus, the recent files, and the two
// controllers that run long work as jobs: loading and extraction. It owns the
// archives shown and routes every command. Several archives may be open at
// once, one root each in the tree; a command acts on the archive of the
// selected file or folder, All files on every archive.
//
// While a job runs, the extraction commands and View > Name encoding are
// disabled; File > Open, a recent archive, a drop and Exit stop the job and
// are carried out once it has ended.
class TfrmMain final : public QMainWindow, public IWindowHost {
    Q_OBJECT

  public:
    // `dialogs` answers every dialog and message box; null for the real ones.
    // `recentStore` keeps the recent-files list; null for the user's own.
    explicit TfrmMain(std::unique_ptr<IDialogs> dialogs = nullptr,
                      std::shared_ptr<IRecentStore> recentStore = nullptr, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Closes what is shown and starts loading `path` (a host path); returns
    // at once. The archive counts as loaded once the job has handed it over.
    void LoadArchive(const std::string& path);
    // The same for several archives, loaded side by side and shown in the
    // order given; the recent files gain the first that loads.
    void LoadArchives(std::vector<std::string> paths);
    // The same for every archive below `folder` (any depth, *.rcf in any
    // case, sorted by path); the recent files gain the folder.
    void LoadFolder(const std::string& folder);
    // Opens what the command line names: one folder as LoadFolder, else the
    // archives named and those below each folder named, as LoadArchives.
    void OpenPaths(const std::vector<std::string>& paths);
    void CloseArchive();
    // Reads the names in another code page: the tree is built anew from the
    // names in memory, the list shows the same folder again where it still
    // exists, and the choice is kept for the next start.
    void SetNameEncoding(ECodePage page);
    // Runs `action` now when no job runs; else asks the job to stop and runs
    // it once the job has ended (the last one asked for, if several).
    void WhenIdle(std::function<void()> action);

    // True from the end of a load that ran to its end until the next close.
    bool ArchiveLoaded() const { return FArchiveLoaded; }
    // A load, an extraction or a search in the contents is running.
    bool Busy() const;
    QString StatusText() const { return FStatusText; }
    // The archive the commands act on (an empty one while none is loaded),
    // as LoadedArchive, and the code page its names are read in.
    const TArchive& Archive() const;
    TDirectoryNode* SelectedNode() const;
    std::int32_t SelectedEntryIndex() const;

    TTreePane& TreePane() const { return *FTreePane; }
    TFileListPane& FileListPane() const { return *FListPane; }
    TPreviewPane& PreviewPane() const { return *Preview; }
    TSearchController& Search() const;
    TExtractionController& Extraction() const { return *FExtraction; }
    TContentSearchController& ContentSearch() const { return *FContentSearch; }

    // IWindowHost.
    QWidget& Window() override { return *this; }
    IDialogs& Dialogs() override { return *FDialogs; }
    const TArchive* LoadedArchive() const override;
    std::vector<const TArchive*> LoadedArchives() const override;
    const TArchive* ArchiveOf(const TDirectoryNode* node) const override;
    const TDirectoryNode* SelectedFolder() const override { return SelectedNode(); }
    std::int32_t SelectedEntry() const override { return SelectedEntryIndex(); }
    std::vector<std::int32_t> SelectedEntries() const override;
    std::vector<TArchiveEntries> SelectedFiles() const override;
    const TDirectoryNode* ListedFolder() const override;
    void SetStatusText(const QString& text) override;
    void ShowFileCount() override;
    void ShowExtractedTo(const QString& text, const QString& folder) override;
    void ShowPlainMessage(const QString& text) override;
    void ShowError(const std::string& message, const std::string& detail) noexcept override;
    void JobsChanged() override;

  signals:
    // A job has ended, everything it left to show is shown, and no job runs.
    void Idle();

  protected:
    // Closing while a job runs stops the job and closes once it has ended.
    void closeEvent(QCloseEvent* event) override;

  private:
    // Handlers.
    void FormCreate();
    void FormDestroy();
    void tvDirectoriesChange(QObject* sender, TDirectoryNode* node);
    void ffnen1Click();
    void Ordnerffnen1Click();
    void adpMRU1Click(QObject* sender, const std::string& path);
    void Beenden1Click();
    void Selectedfile1Click();
    void Allfiles1Click();
    void Verzeichnisentpacken2Click();
    void Verzeichnisentpacken1Click();
    void Extracthere1Click();
    void SelectedfilesasPNG1Click();
    void About1Click();

    void CreateComponents();
    void CreateMenus();
    void SetUpRecentFiles();
    void SetUpPreview();
    void SetUpNameEncoding();
    void SetUpContentSearch();
    void Findinfiles1Click();
    void ConnectCommand(QAction* action, void (TfrmMain::*handler)());
    // Closes what is shown and loads `paths`, with `folders` each folder
    // among them standing for the archives below it; the recent files gain
    // `recentEntry`, or the first archive that loads when it is empty.
    void StartLoading(std::vector<std::string> paths, std::string recentEntry, bool folders);
    void ArchivesArrived();
    // The loaded archives with their name orders, as the search takes them.
    void ShowArchives();
    std::vector<TDirectoryNode*> Roots() const;
    // Enter on a match across folders: its folder in the tree, it in the list.
    void GoToSelectedMatch();
    void ShowPreviewPane(bool shown);
    void PreviewSelectedEntry();
    void CheckNameEncodingAction();
    void SetOpenAgainEnabled(bool enabled);
    void UpdateCommands();
    // The caption and the status line follow how many files are selected.
    void SelectionChangedInList();
    void ShowSelectionCaption();
    void JobEnded();

    // Components.
    TBrowserSplitter* Splitter1 = nullptr;
    TTreePane* FTreePane = nullptr;
    TFileListPane* FListPane = nullptr;
    TPreviewPane* Preview = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* FStatusLabel = nullptr;
    QPushButton* FOpenFolderButton = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Datei1 = nullptr;
    QAction* ffnen1 = nullptr;
    QAction* Ordnerffnen1 = nullptr;
    QMenu* Erneutffnen1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Beenden1 = nullptr;
    QMenu* Extract1 = nullptr;
    QAction* Selectedfile1 = nullptr;
    QAction* SelectedfilesasPNG1 = nullptr;
    QAction* Allfiles1 = nullptr;
    QAction* Verzeichnisentpacken2 = nullptr;
    QAction* Extracthere1 = nullptr;
    QMenu* Search1 = nullptr;
    QAction* Filter1 = nullptr;
    QAction* Findinfiles1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* Preview1 = nullptr;
    QMenu* NameEncoding1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Verzeichnisentpacken1 = nullptr;
    QAction* Extracthere2 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    TadpMRU* adpMRU1 = nullptr;

    std::unique_ptr<IDialogs> FDialogs;
    std::shared_ptr<IRecentStore> FRecentStore;
    std::unique_ptr<TWordSortCollator> FCollator;
    // The archive shown while none is loaded: empty, in the code page.
    std::unique_ptr<TArchive> FArchive;
    // The archives loaded, in the order shown.
    std::vector<TLoadController::TLoaded> FArchives;
    // What the recent files gain once the load running has handed over.
    std::string FRecentEntry;
    ECodePage FCodePage = ECodePage::Windows1252;
    bool FArchiveLoaded = false;
    TLoadController* FLoads = nullptr;
    TExtractionController* FExtraction = nullptr;
    TContentSearchController* FContentSearch = nullptr;
    std::function<void()> FAfterJob;
    QString FStatusText;
    QString FLastOpenFile;
    QString FLastOpenFolder;
    // Where the last multi-file run wrote, for the status bar's button.
    QString FExtractedFolder;
    bool FOpenAgainEnabled = false;
    // The preview pane's width when it was last hidden; 0 before.
    int FPreviewWidth = 0;
};
