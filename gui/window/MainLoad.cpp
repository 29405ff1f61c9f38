// Loading and closing an archive in the window, and showing a selected
// folder's files. The archive does the loading; the window holds the tree view
// in a bulk update around it, pumps events for it, and does focus, selection,
// the file count and the recent list once it has ended.
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/preview/PreviewPane.h"
#include "gui/window/EventPolling.h"
#include "gui/window/Glyphs.h"
#include "gui/window/Main.h"
#include "gui/window/MainLoadView.h"

#include <QCoreApplication>
#include <QTreeView>

#include <utility>

namespace {

// Runs `end` when the scope is left on any path: a load that fails half-way
// still ends the tree's bulk update, so the tree redraws.
template <class FEnd> class TAtScopeEnd {
  public:
    explicit TAtScopeEnd(FEnd end) : FEndOfScope(std::move(end)) {}
    ~TAtScopeEnd() { FEndOfScope(); }
    TAtScopeEnd(const TAtScopeEnd&) = delete;
    TAtScopeEnd& operator=(const TAtScopeEnd&) = delete;

  private:
    FEnd FEndOfScope;
};

} // namespace

void TfrmMain::LoadArchive(const std::string& path) {
    // The loop pumps events: until it has ended, nothing may open, close or
    // extract, and a request to close the window waits.
    class TLoadScope {
      public:
        explicit TLoadScope(TfrmMain& window) : W(window) {
            W.FLoadRunning = true;
            W.UpdateCommands();
        }
        ~TLoadScope() {
            W.FLoadRunning = false;
            W.ShowStatusText();
            W.EndRun();
        }
        TLoadScope(const TLoadScope&) = delete;
        TLoadScope& operator=(const TLoadScope&) = delete;

      private:
        TfrmMain& W;
        // The load processes events once per folder it files; most of those
        // passes find nothing, and need not ask the kernel each time.
        TEventPollThrottle FPollThrottle;
    };
    TLoadScope scope(*this);
    // The order of a load that failed or was cancelled belongs to no archive
    // shown; a cancelled one was dropped as the reader closed.
    TAtScopeEnd dropUnlessLoaded([this] {
        if (!FArchiveLoaded) FNameOrder->Drop();
    });
    FArchiveLoaded = false;
    // Loading closes the archive shown first.
    if (Preview) Preview->Clear();
    ClearFilter();
    {
        BeginTreeUpdate();
        TAtScopeEnd update([this] { EndTreeUpdate(); });
        if (!FArchive->Load(path, *FLoadView)) return;
        tvDirectories->expandAll();
    }
    // Whatever was typed while the load pumped events applied to nothing; the
    // name order begun in the load goes on.
    ClearFilter();
    FocusAndSelectRoot();
    ShowFileCount();
    AddRecentFile(path);
    SetOpenAgainEnabled(true);
    FArchiveLoaded = true;
}

void TfrmMain::CloseArchive() {
    FArchiveLoaded = false;
    // Nothing of the closing archive may be shown or loaded any more.
    if (Preview) Preview->Clear();
    ClearFilter();
    FNameOrder->Drop();
    BeginTreeUpdate();
    TAtScopeEnd update([this] { EndTreeUpdate(); });
    FArchive->Close(*FLoadView);
}

void TfrmMain::ShowFileCount() {
    SetStatusText(QString::fromStdString(FArchive->FileCountText()));
}

void TfrmMain::BeginTreeUpdate() {
    if (FTreeUpdates++ == 0) tvDirectories->setUpdatesEnabled(false);
}

void TfrmMain::EndTreeUpdate() {
    if (--FTreeUpdates == 0) tvDirectories->setUpdatesEnabled(true);
}

void TfrmMain::FocusAndSelectRoot() {
    const bool canFocus = tvDirectories->isVisible() && tvDirectories->isEnabled() &&
                          tvDirectories->focusPolicy() != Qt::NoFocus;
    if (canFocus) tvDirectories->setFocus();
    // A change of selection runs tvDirectoriesChange before this returns;
    // the root selected already changes nothing.
    tvDirectories->selectionModel()->setCurrentIndex(FTreeModel->IndexOf(FArchive->Root()),
                                                     QItemSelectionModel::ClearAndSelect);
}

void TfrmMain::tvDirectoriesChange(QObject*, TDirectoryNode* node) {
    if (node == nullptr) return;
    const bool expanded = !node->Children.empty() && tvDirectories->isExpanded(FTreeModel->IndexOf(node));
    FTreeModel->SetGlyph(node, expanded ? kOpenFolderGlyph : kClosedFolderGlyph);
    // A folder chosen in the tree is what the list shows, filtered or not.
    LeaveArchiveSearch();
    FFileModel->Fill(FArchive->Reader(), node->Entries.get(), FFilterPattern ? &*FFilterPattern : nullptr);
    if (FFilterPattern) ShowFilterCount(node->Entries ? node->Entries->size() : 0);
}
