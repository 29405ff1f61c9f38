#include "core/tree/Archive.h"

#include "core/archive/LargeAllocator.h"

#include <algorithm>
#include <stdexcept>

namespace {

class TFlagScope {
  public:
    explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

  private:
    bool& FFlag;
};

using TEntryList = std::vector<std::int32_t>;

// What loading learns of the names before it files anything: the distinct
// directory keys, each entry's key number and each key's number of entries.
struct TKeyCensus {
    TKeyNumbering<> Keys;
    // Dropped once the entries are filed.
    std::vector<std::uint32_t, TLargeAllocator<std::uint32_t>> KeyOf;
    std::vector<std::int32_t> Counts;
};

// `keyOf` gives the directory key of a name.
template <class TKeyOf> TKeyCensus TakeKeyCensusBy(const TRcfReader& reader, TKeyOf keyOf) {
    const std::int32_t count = reader.Count();
    TKeyCensus census;
    census.KeyOf.resize(static_cast<std::size_t>(count));
    // Archives usually keep a folder's files together, so the key of the entry
    // before is the likeliest match and needs no lookup. Other keys are hashed
    // a batch ahead and their slots fetched together.
    constexpr std::int32_t kBatch = 16;
    std::string_view batchKeys[kBatch];
    std::uint64_t batchHashes[kBatch];
    bool repeated[kBatch];
    std::string_view lastKey;
    std::uint32_t last = 0;
    for (std::int32_t base = 0; base < count; base += kBatch) {
        const std::int32_t size = std::min(kBatch, count - base);
        for (std::int32_t j = 0; j < size; ++j) {
            const std::string_view key = keyOf(reader.FileNameView(base + j));
            repeated[j] = base + j > 0 && key == lastKey;
            if (!repeated[j]) {
                batchHashes[j] = census.Keys.Hash(key);
                census.Keys.Prefetch(batchHashes[j]);
            }
            batchKeys[j] = lastKey = key;
        }
        for (std::int32_t j = 0; j < size; ++j) {
            if (!repeated[j]) {
                last = census.Keys.Number(batchKeys[j], batchHashes[j]);
                if (last == census.Counts.size()) census.Counts.push_back(0);
            }
            ++census.Counts[last];
            census.KeyOf[static_cast<std::size_t>(base + j)] = last;
        }
    }
    return census;
}

TKeyCensus TakeKeyCensus(const TRcfReader& reader, const TNameCodec& names) {
    // Where every backslash byte separates, the keys come from the byte scan
    // the walk was tuned with; else the names are read character by character.
    if (names.SeparatorIsAlwaysItsByte())
        return TakeKeyCensusBy(reader, [](std::string_view name) { return DirectoryKey(name); });
    return TakeKeyCensusBy(reader, [&names](std::string_view name) { return DirectoryKey(name, names); });
}

// One empty list per key with room for all its entries. The list objects are
// made one after the other, then their storage, so that each lies together in
// memory rather than scattered between nodes and the view's allocations.
std::vector<std::unique_ptr<TEntryList>> MakeEntryLists(const std::vector<std::int32_t>& counts) {
    std::vector<std::unique_ptr<TEntryList>> lists(counts.size());
    for (auto& list : lists)
        list = std::make_unique<TEntryList>();
    for (std::size_t number = 0; number < counts.size(); ++number)
        lists[number]->reserve(static_cast<std::size_t>(counts[number]));
    return lists;
}

// "Loading archive... (i/n)" for one n, written into one reused string.
class TProgressText {
  public:
    explicit TProgressText(std::int32_t count) {
        FTail = "/";
        FTail += std::to_string(count);
        FTail += ')';
    }
    const std::string& For(std::int32_t index) {
        FText.assign("Loading archive... (");
        FText += std::to_string(index);
        FText += FTail;
        return FText;
    }

  private:
    std::string FTail;
    std::string FText;
};

// Loading with nobody watching.
class TQuietLoad final : public ILoadObserver {};

// Passes on what a rebuild shows, but no folder notices, and never cancels: a
// rebuild ends with a whole tree, and nothing may act on the archive halfway.
class TRebuildObserver final : public ILoadObserver {
  public:
    explicit TRebuildObserver(ILoadObserver& watcher) : FWatcher(watcher) {}
    void ProgressText(const std::string& text) override { FWatcher.ProgressText(text); }
    void TreeAboutToBeCleared() override { FWatcher.TreeAboutToBeCleared(); }
    void TreeCleared() override { FWatcher.TreeCleared(); }
    void NodeAboutToBeAdded(const TDirectoryNode* parent, std::int32_t row) override {
        FWatcher.NodeAboutToBeAdded(parent, row);
    }
    void NodeAdded(TDirectoryNode* node) override { FWatcher.NodeAdded(node); }

  private:
    ILoadObserver& FWatcher;
};

} // namespace

TArchive::TArchive() = default;

TArchive::~TArchive() {
    FreeTree(std::move(FRoot));
}

void TArchive::RefuseWhileLoading(const char* operation) const {
    // The loop of a running load holds a node and its list; anything that
    // would free them from inside its notifications is a fault of the caller.
    if (FLoading) throw std::logic_error(std::string(operation) + " while an archive is loading");
}

bool TArchive::Load(const std::string& path) {
    TQuietLoad quiet;
    return Load(path, quiet);
}

bool TArchive::Load(const std::string& path, ILoadObserver& observer) {
    RefuseWhileLoading("Load");
    TFlagScope loading(FLoading);
    Release(observer);
    observer.ProgressText("Loading archive...");
    FReader.Open(path);
    observer.ReaderOpened();
    StartTree(std::string(PathFileName(path)), observer);
    if (!FileEntries(observer)) {
        Release(observer);
        return false;
    }
    FLoaded = true;
    return true;
}

void TArchive::StartTree(std::string rootText, ILoadObserver& observer) {
    observer.TreeAboutToBeCleared();
    FreeTree(std::move(FRoot));
    observer.TreeCleared();
    observer.NodeAboutToBeAdded(nullptr, 0);
    FRoot = std::make_unique<TDirectoryNode>();
    FRoot->Text = std::move(rootText);
    observer.NodeAdded(FRoot.get());
}

void TArchive::SetCodePage(ECodePage page) {
    TQuietLoad quiet;
    SetCodePage(page, quiet);
}

void TArchive::SetCodePage(ECodePage page, ILoadObserver& observer) {
    RefuseWhileLoading("SetCodePage");
    const TNameCodec& names = TNameCodec::For(page);
    if (&names == FNames) return;
    FNames = &names;
    if (!FLoaded) return;
    TFlagScope loading(FLoading);
    TRebuildObserver rebuild(observer);
    // As in Load: a failure while filing leaves the partial tree, not loaded.
    FLoaded = false;
    FDirectoryMap.clear();
    StartTree(FRoot->Text, rebuild);
    FileEntries(rebuild); // cannot be cancelled
    FLoaded = true;
}

bool TArchive::FileEntries(ILoadObserver& observer) {
    // Keys and counts come first, from the names alone: nothing is filed or
    // shown by then. Filing then runs in entry order with the progress texts,
    // new nodes, map inserts and folder notices at the moments a walk that looks
    // each key up as it goes would have them.
    const TKeyCensus census = TakeKeyCensus(FReader, *FNames);
    // A node takes over the list of the key that first files into it; the list
    // of a key whose node has one already (a colon key) stays unused.
    std::vector<std::unique_ptr<TEntryList>> lists = MakeEntryLists(census.Counts);
    FDirectoryMap.reserve(census.Keys.Size());
    // The list each key files into; null until the key is first met.
    std::vector<TEntryList*> targets(census.Keys.Size(), nullptr);
    const std::int32_t count = FReader.Count();
    const auto targetOf = [&](std::int32_t index) {
        return targets[census.KeyOf[static_cast<std::size_t>(index)]];
    };
    TProgressText progress(count);
    for (std::int32_t i = 0; i < count; ++i) {
        if (i % 100 == 0) observer.ProgressText(progress.For(i));
        // Consecutive entries may file into lists far apart in memory: start
        // fetching a list some entries ahead, then the end where it grows.
        constexpr std::int32_t kFetchList = 16;
        constexpr std::int32_t kFetchEnd = 8;
        if (i + kFetchList < count) {
            if (const TEntryList* ahead = targetOf(i + kFetchList)) PrefetchLine(ahead);
            if (const TEntryList* ahead = targetOf(i + kFetchEnd))
                PrefetchLine(ahead->data() + ahead->size());
        }
        const std::uint32_t number = census.KeyOf[static_cast<std::size_t>(i)];
        TEntryList*& target = targets[number];
        if (target == nullptr) {
            // The key holds every backslash of the name, so it leads to the
            // same node as the name would, from bytes still in the cache.
            const std::string_view key = census.Keys.Key(number);
            TDirectoryNode* node = ForceDirectoryNode(FRoot.get(), key, *FNames, &observer);
            FDirectoryMap.emplace(key, node);
            if (!node->Entries) {
                node->Entries = std::move(lists[number]);
                observer.FolderStarted();
                if (observer.CancelRequested()) return false;
            }
            target = node->Entries.get();
        }
        target->push_back(i);
    }
    return true;
}

void TArchive::Close() {
    TQuietLoad quiet;
    Close(quiet);
}

void TArchive::Close(ILoadObserver& observer) {
    RefuseWhileLoading("Close");
    Release(observer);
}

void TArchive::Release(ILoadObserver& observer) {
    FLoaded = false;
    observer.ReaderClosing();
    FReader.Close();
    observer.TreeAboutToBeCleared();
    FreeTree(std::move(FRoot));
    observer.TreeCleared();
    FDirectoryMap.clear();
}

std::string TArchive::FileCountText() const {
    return std::to_string(FReader.Count()) + " files";
}
