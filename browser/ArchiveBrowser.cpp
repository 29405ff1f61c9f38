#include "browser/ArchiveBrowser.h"

#include <stdexcept>

namespace {

// Holds the tree view in a bulk update; ends it on every path, so a load that
// fails half-way still leaves a tree that redraws.
class TTreeUpdate {
  public:
    explicit TTreeUpdate(IBrowserView& view) : FView(view) { FView.BeginTreeUpdate(); }
    ~TTreeUpdate() { FView.EndTreeUpdate(); }
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

  private:
    IBrowserView& FView;
};

class TFlagScope {
  public:
    explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

  private:
    bool& FFlag;
};

} // namespace

TArchiveBrowser::TArchiveBrowser(TRcfReader& reader, TDirectoryMap& directoryMap, bool& archiveLoaded,
                                 IBrowserView& view)
    : FReader(reader), FDirectoryMap(directoryMap), FArchiveLoaded(archiveLoaded), FView(view) {}

TArchiveBrowser::~TArchiveBrowser() {
    FreeTree(std::move(FRoot));
}

void TArchiveBrowser::RefuseWhileLoading(const char* operation) const {
    // The loop of a running load holds a node and its list; anything that
    // would free them from inside its event pump is a fault of the caller.
    if (FLoading) throw std::logic_error(std::string(operation) + " while an archive is loading");
}

void TArchiveBrowser::LoadArchive(const std::string& path) {
    RefuseWhileLoading("LoadArchive");
    TFlagScope loading(FLoading);
    ReleaseArchive();
    FView.SetStatusText("Loading archive...");
    FReader.Open(path);
    {
        TTreeUpdate update(FView);
        FView.TreeAboutToBeCleared();
        FreeTree(std::move(FRoot));
        FView.TreeCleared();
        FView.NodeAboutToBeAdded(nullptr, 0);
        FRoot = std::make_unique<TDirectoryNode>();
        FRoot->Text = PathFileName(path);
        FView.NodeAdded(FRoot.get());
        FileEntries();
        FView.ExpandAll();
    }
    if (FView.CanFocusTree()) FView.FocusTree();
    FView.SelectNode(FRoot.get());
    ShowFileCount();
    FView.AddRecentFile(path);
    FView.EnableOpenAgain();
    FArchiveLoaded = true;
}

void TArchiveBrowser::FileEntries() {
    const std::int32_t count = FReader.Count();
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about
    // inserting in front of a temporary string.
    std::string progressTail = "/";
    progressTail += std::to_string(count);
    progressTail += ')';

    // First the keys alone: each entry's key number and each key's entry
    // count, so that every list is allocated once at its final size. Nothing
    // is filed and nothing shown yet.
    TKeyNumbering<> keys;
    std::vector<std::uint32_t> keyOf(static_cast<std::size_t>(count));
    std::vector<std::int32_t> keyCounts;
    {
        // Archives usually keep a folder's files together, so the key of the
        // entry before is the likeliest match.
        std::string_view lastKey;
        std::uint32_t last = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string_view key = DirectoryKey(FReader.FileNameView(i));
            if (i == 0 || key != lastKey) {
                last = keys.Number(key);
                if (last == keyCounts.size()) keyCounts.push_back(0);
                lastKey = key;
            }
            ++keyCounts[last];
            keyOf[static_cast<std::size_t>(i)] = last;
        }
    }

    struct TKeyTarget {
        TDirectoryNode* Node = nullptr;
        std::vector<std::int32_t>* List = nullptr;
    };
    std::vector<TKeyTarget> targets(keys.Size());
    for (std::int32_t i = 0; i < count; ++i) {
        if (i % 100 == 0) {
            std::string progress = "Loading archive... (";
            progress += std::to_string(i);
            progress += progressTail;
            FView.SetStatusText(progress);
        }
        const std::uint32_t number = keyOf[static_cast<std::size_t>(i)];
        TKeyTarget& target = targets[number];
        if (target.List == nullptr) {
            if (target.Node == nullptr) {
                target.Node = ForceDirectoryNode(FRoot.get(), FReader.FileNameView(i), &FView);
                FDirectoryMap.emplace(keys.Key(number), target.Node);
            }
            if (!target.Node->Entries) {
                target.Node->Entries = std::make_unique<std::vector<std::int32_t>>();
                target.Node->Entries->reserve(static_cast<std::size_t>(keyCounts[number]));
                FView.ProcessEvents();
            }
            target.List = target.Node->Entries.get();
        }
        target.List->push_back(i);
    }
}

void TArchiveBrowser::CloseArchive() {
    RefuseWhileLoading("CloseArchive");
    ReleaseArchive();
}

void TArchiveBrowser::ReleaseArchive() {
    FArchiveLoaded = false;
    FReader.Close();
    {
        TTreeUpdate update(FView);
        FView.TreeAboutToBeCleared();
        FreeTree(std::move(FRoot));
        FView.TreeCleared();
    }
    FDirectoryMap.clear();
}

void TArchiveBrowser::ShowFileCount() {
    FView.SetStatusText(std::to_string(FReader.Count()) + " files");
}
