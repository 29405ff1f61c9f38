#pragma once

#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/tree/DirectoryTree.h"

#include <cstdint>
#include <memory>
#include <string>

// What loading tells whoever watches it. Every member does nothing by
// default, so a watcher names only what it needs. Texts are UTF-8. A load
// runs on whatever thread calls it; a watcher of a load on a worker thread
// hands on what it hears, it shows nothing itself.
class ILoadObserver : public ITreeObserver {
  public:
    // "Loading archive..." and the progress texts.
    virtual void ProgressText(const std::string& text) { (void)text; }
    // Around releasing every node; nothing may look at the old tree between.
    virtual void TreeAboutToBeCleared() {}
    virtual void TreeCleared() {}
    void NodeAboutToBeAdded(const TDirectoryNode* parent, std::int32_t row) override {
        (void)parent;
        (void)row;
    }
    void NodeAdded(TDirectoryNode* node) override { (void)node; }
    // Called once for every folder that receives its first entry, before
    // that entry is filed.
    virtual void FolderStarted() {}
    // Asked right after each FolderStarted: true ends the load, which then
    // leaves nothing loaded.
    virtual bool CancelRequested() { return false; }
    // In Load, once the reader has opened and before anything is filed: the
    // names can be read from now on, from any thread, until ReaderClosing.
    virtual void ReaderOpened() {}
    // Before the reader closes, in Load and Close alike (also when nothing is
    // open): whatever reads its names elsewhere must have stopped when it
    // returns.
    virtual void ReaderClosing() {}

  protected:
    ~ILoadObserver() = default;
};

// The one open archive: the reader, the directory tree built from its names
// and the directory map, filled by Load and released by Close. Nothing here
// shows anything; a window, the command line and the tests all load the same
// way through it.
class TArchive {
  public:
    TArchive();
    ~TArchive();
    TArchive(const TArchive&) = delete;
    TArchive& operator=(const TArchive&) = delete;

    // Closes what is loaded, opens `path` (a host path, UTF-8) and files every
    // entry into the tree. A failure of the reader propagates; the archive is
    // then closed already. A failure while filing leaves the partial tree
    // until the next Close. False when the observer cancelled: nothing is
    // loaded then.
    bool Load(const std::string& path, ILoadObserver& observer);
    bool Load(const std::string& path);
    // Harmless when nothing is loaded.
    void Close(ILoadObserver& observer);
    void Close();

    // The code page the names are read in: where the tree splits them into
    // folders, and how everything built on the archive shows and writes them.
    // Windows-1252 until set; a Load keeps it.
    const TNameCodec& Names() const { return *FNames; }
    // Reads the names in `page` from now on. With an archive loaded, the tree
    // and the directory map are built anew from the names the reader holds,
    // without reading the file again: the old tree is released and the new one
    // grows with the same notifications as in Load, but with no FolderStarted
    // and no cancelling, so nothing else runs in between; a failure while
    // filing leaves the partial tree, not loaded, as in Load. Nothing happens when
    // `page` is the code page already in use; with nothing loaded, only the
    // page is kept for the next Load.
    void SetCodePage(ECodePage page, ILoadObserver& observer);
    void SetCodePage(ECodePage page);

    // True from the end of a Load that ran to its end until the next Close.
    bool Loaded() const { return FLoaded; }
    // True inside Load, where the tree, map and reader must not change.
    bool Loading() const { return FLoading; }

    TRcfReader& Reader() { return FReader; }
    const TRcfReader& Reader() const { return FReader; }
    // The root node, or null while no archive has begun loading.
    TDirectoryNode* Root() const { return FRoot.get(); }
    const TDirectoryMap& DirectoryMap() const { return FDirectoryMap; }

    // "%d files" with the number of entries.
    std::string FileCountText() const;

  private:
    void Release(ILoadObserver& observer);
    // Releases the tree and starts a new one: the root alone, shown as `rootText`.
    void StartTree(std::string rootText, ILoadObserver& observer);
    bool FileEntries(ILoadObserver& observer);
    void RefuseWhileLoading(const char* operation) const;

    TRcfReader FReader;
    const TNameCodec* FNames = &TNameCodec::For(ECodePage::Windows1252);
    TDirectoryMap FDirectoryMap;
    std::unique_ptr<TDirectoryNode> FRoot;
    bool FLoaded = false;
    bool FLoading = false;
};
