#pragma once

#include "core/archive/uRcfReader.h"
#include "core/tree/DirectoryTree.h"

#include <cstdint>
#include <memory>
#include <string>

// What loading needs of the window: the status line, the tree view's bulk
// update and structure, focus and selection, the event pump and the recent
// files. Texts are UTF-8.
class IBrowserView : public ITreeObserver {
  public:
    virtual void SetStatusText(const std::string& text) = 0;
    // Pairs may nest; between them the tree does not redraw.
    virtual void BeginTreeUpdate() = 0;
    virtual void EndTreeUpdate() = 0;
    // Around releasing every node; no selection handler may run for it.
    virtual void TreeAboutToBeCleared() = 0;
    virtual void TreeCleared() = 0;
    virtual void ExpandAll() = 0;
    virtual bool CanFocusTree() = 0;
    virtual void FocusTree() = 0;
    // Selects the node; a change of selection runs the window's handler
    // before this returns.
    virtual void SelectNode(TDirectoryNode* node) = 0;
    // Handles every window event waiting now, then returns.
    virtual void ProcessEvents() = 0;
    virtual void AddRecentFile(const std::string& path) = 0;
    virtual void EnableOpenAgain() = 0;

  protected:
    ~IBrowserView() = default;
};

// A view that shows nothing and pumps no events: loading without a window.
class TNullBrowserView final : public IBrowserView {
  public:
    void SetStatusText(const std::string&) override {}
    void BeginTreeUpdate() override {}
    void EndTreeUpdate() override {}
    void TreeAboutToBeCleared() override {}
    void TreeCleared() override {}
    void NodeAboutToBeAdded(const TDirectoryNode*, std::int32_t) override {}
    void NodeAdded(TDirectoryNode*) override {}
    void ExpandAll() override {}
    bool CanFocusTree() override { return false; }
    void FocusTree() override {}
    void SelectNode(TDirectoryNode*) override {}
    void ProcessEvents() override {}
    void AddRecentFile(const std::string&) override {}
    void EnableOpenAgain() override {}
};

// Loading and closing an archive: owns the directory tree and works on the
// reader, the directory map and the loaded flag that the window owns.
class TArchiveBrowser {
  public:
    TArchiveBrowser(TRcfReader& reader, TDirectoryMap& directoryMap, bool& archiveLoaded, IBrowserView& view);
    ~TArchiveBrowser();
    TArchiveBrowser(const TArchiveBrowser&) = delete;
    TArchiveBrowser& operator=(const TArchiveBrowser&) = delete;

    // `path` is a host path (UTF-8). A failure of the reader propagates.
    void LoadArchive(const std::string& path);
    void CloseArchive();
    void ShowFileCount();

    // The root node, or null while no archive has begun loading.
    TDirectoryNode* Root() const { return FRoot.get(); }
    // True inside LoadArchive, where the tree, map and reader must not change.
    bool Loading() const { return FLoading; }

  private:
    void ReleaseArchive();
    void FileEntries();
    void RefuseWhileLoading(const char* operation) const;

    TRcfReader& FReader;
    TDirectoryMap& FDirectoryMap;
    bool& FArchiveLoaded;
    IBrowserView& FView;
    std::unique_ptr<TDirectoryNode> FRoot;
    bool FLoading = false;
};
