#include "core/extract/DestinationFolder.h"

#include "core/archive/FileLayer.h"
#include "core/platform/PlatformFiles.h"
#include "core/platform/PlatformFolders.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// A handful covers a folder and the ones around it, which is all that an
// archive written folder by folder needs; more help archives whose order
// jumps between folders. Each is one descriptor; the writers of a run share a
// quarter of the limit, which leaves room for the files being written and the
// rest of the process.
constexpr std::size_t kFewestCachedFolders = 4;
constexpr std::size_t kMostCachedFolders = 4096;

} // namespace

std::string CanonicalChain(std::string_view folderPart) {
    std::string chain;
    std::size_t start = 0;
    while (start < folderPart.size()) {
        std::size_t end = folderPart.find('/', start);
        if (end == std::string_view::npos) end = folderPart.size();
        const std::string_view component = folderPart.substr(start, end - start);
        if (!component.empty() && component != ".") {
            if (!chain.empty()) chain += '/';
            chain += component;
        }
        start = end + 1;
    }
    return chain;
}

std::size_t TDestinationFolder::CacheCapacity(std::size_t writers) {
    const std::optional<std::size_t> limit = OpenHandleLimit();
    if (!limit) return kMostCachedFolders;
    return std::clamp<std::size_t>(*limit / 4 / std::max<std::size_t>(writers, 1), kFewestCachedFolders,
                                   kMostCachedFolders);
}

TDestinationFolder::TDestinationFolder(std::string path, std::mutex* creationLock, std::size_t writers)
    : FPath(std::move(path)), FCreationLock(creationLock), FCapacity(CacheCapacity(writers)) {}

TDestinationFolder::~TDestinationFolder() {
    for (const TCached& cached : FCache)
        CloseDescriptor(cached.Handle);
    if (FHandle >= 0) CloseDescriptor(FHandle);
}

bool TDestinationFolder::OpenDestination(bool create) {
    if (FHandle >= 0) return true;
    if (create) ForceDirectories(FPath);
    FHandle = HoldFolder(FPath);
    return FHandle >= 0;
}

TDestinationFolder::TCached* TDestinationFolder::Find(std::string_view chain) {
    const auto found = FIndex.find(chain);
    if (found == FIndex.end()) return nullptr;
    FCache.splice(FCache.begin(), FCache, found->second);
    return &FCache.front();
}

int TDestinationFolder::Cached(std::string_view chain) {
    if (chain.empty()) return FHandle;
    const TCached* cached = Find(chain);
    return cached != nullptr ? cached->Handle : -1;
}

int TDestinationFolder::Remember(std::string chain, int handle, bool madeByRun) {
    // Only a chain that was not found gets here; should one come again, its
    // newer handle takes the place of the old.
    if (TCached* known = Find(chain)) {
        CloseDescriptor(known->Handle);
        known->Handle = handle;
        known->MadeByRun = madeByRun;
        return handle;
    }
    if (FCache.size() >= FCapacity) {
        const TCached& oldest = FCache.back();
        CloseDescriptor(oldest.Handle);
        FIndex.erase(std::string_view(oldest.Chain));
        FCache.pop_back();
    }
    try {
        FCache.push_front({std::move(chain), handle, madeByRun});
    } catch (...) {
        // A handle that is not kept is closed: on Windows a folder held open
        // cannot be removed.
        CloseDescriptor(handle);
        throw;
    }
    try {
        FIndex.emplace(std::string_view(FCache.front().Chain), FCache.begin());
    } catch (...) {
        CloseDescriptor(handle);
        FCache.pop_front();
        throw;
    }
    return handle;
}

std::optional<TRefusal> TDestinationFolder::Probe(std::string_view folderPart, std::string_view leaf) {
    // Nothing there yet: nothing below it to follow.
    if (!OpenDestination(false)) return std::nullopt;
    std::string chain = CanonicalChain(folderPart);
    int folder = FHandle;
    bool madeByRun = false;
    if (const TCached* cached = chain.empty() ? nullptr : Find(chain)) {
        folder = cached->Handle;
        madeByRun = cached->MadeByRun;
    } else if (!chain.empty()) {
        const TFolderHandle opened = OpenFolderBeneath(FHandle, chain);
        if (opened.End == TFolderOpening::SymbolicLink) return TRefusal::SymbolicLink;
        if (opened.End != TFolderOpening::Opened) return std::nullopt;
        folder = Remember(std::move(chain), opened.Handle);
    }
    // This run never makes links, so in a folder it made only another process
    // could have put one, after the folder was made: a race the create settles
    // anyway, as it does not follow a link. The look costs a system call per
    // file and is left out there.
    if (!madeByRun && IsLinkIn(folder, leaf)) return TRefusal::SymbolicLink;
    return std::nullopt;
}

int TDestinationFolder::Existing(std::string_view folderPart) {
    if (!OpenDestination(false)) return -1;
    std::string chain = CanonicalChain(folderPart);
    if (const int folder = Cached(chain); folder >= 0) return folder;
    const TFolderHandle opened = OpenFolderBeneath(FHandle, chain);
    return opened.End == TFolderOpening::Opened ? Remember(std::move(chain), opened.Handle) : -1;
}

TDestinationFolder::TOpened TDestinationFolder::OpenChain(std::string_view folderPart) {
    std::unique_lock<std::mutex> creating;
    if (FHandle < 0 && FCreationLock != nullptr) creating = std::unique_lock(*FCreationLock);
    if (!OpenDestination(true)) return {TOpenEnd::Failed, -1};
    if (creating) creating.unlock();
    std::string chain = CanonicalChain(folderPart);
    if (const int folder = Cached(chain); folder >= 0) return {TOpenEnd::Opened, folder};
    const TFolderHandle opened = OpenFolderBeneath(FHandle, chain);
    if (opened.End == TFolderOpening::Opened)
        return {TOpenEnd::Opened, Remember(std::move(chain), opened.Handle)};
    if (opened.End == TFolderOpening::SymbolicLink) return {TOpenEnd::SymbolicLink, -1};
    if (opened.End != TFolderOpening::Missing) return {TOpenEnd::Failed, -1};
    if (FCreationLock == nullptr) return WalkCreating(chain);
    const std::lock_guard lock(*FCreationLock);
    return WalkCreating(chain);
}

TDestinationFolder::TOpened TDestinationFolder::WalkCreating(std::string_view chain) {
    // Start at the deepest folder still open: a new folder usually lies right
    // below the one before, so deep trees cost no walk from the top each time.
    std::size_t start = 0;
    int at = FHandle;
    for (std::size_t end = chain.rfind('/'); end != std::string_view::npos && end > 0;
         end = chain.rfind('/', end - 1)) {
        if (const int folder = Cached(chain.substr(0, end)); folder >= 0) {
            at = folder;
            start = end + 1;
            break;
        }
    }
    // The step's own handle, closed when the next one is open, and on every
    // way out but the one that keeps it: on Windows a folder held open cannot
    // be removed.
    std::unique_ptr<int, void (*)(int*)> owned(nullptr, [](int* handle) { CloseDescriptor(*handle); });
    int ownedHandle = -1;
    bool made = false; // the current component by this call
    while (start <= chain.size()) {
        std::size_t end = chain.find('/', start);
        if (end == std::string_view::npos) end = chain.size();
        const std::string component(chain.substr(start, end - start));
        // Made here and opened right after by the handle of its parent: what
        // stands there when it is opened is what gets used, and a link fails.
        const TFolderMaking making = MakeFolderIn(at, component);
        made = making == TFolderMaking::Made;
        if (making == TFolderMaking::Failed) return {TOpenEnd::Failed, -1};
        const TFolderHandle next = OpenFolderBeneath(at, component);
        owned.reset();
        if (next.End == TFolderOpening::SymbolicLink) return {TOpenEnd::SymbolicLink, -1};
        if (next.End != TFolderOpening::Opened) return {TOpenEnd::Failed, -1};
        ownedHandle = next.Handle;
        owned.reset(&ownedHandle);
        at = next.Handle;
        start = end + 1;
    }
    std::string whole(chain);
    (void)owned.release();
    return {TOpenEnd::Opened, Remember(std::move(whole), at, made)};
}
