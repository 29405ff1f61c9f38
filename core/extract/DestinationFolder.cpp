#include "core/extract/DestinationFolder.h"

#include "core/archive/FileLayer.h"
#include "core/archive/OpenBeneath.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A handful covers a folder and the ones around it, which is all that an
// archive written folder by folder needs; more help archives whose order
// jumps between folders. Each is one descriptor; the writers of a run share a
// quarter of the limit, which leaves room for the files being written and the
// rest of the process.
constexpr std::size_t kFewestCachedFolders = 4;
constexpr std::size_t kMostCachedFolders = 4096;

// O_PATH: a folder is only ever a starting point, so no read permission on it
// is needed.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;

bool IsLink(int folder, std::string_view leaf) {
    if (leaf.empty()) return false;
    struct stat info {};
    return ::fstatat(folder, std::string(leaf).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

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
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMostCachedFolders;
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur) / 4 /
                                       std::max<std::size_t>(writers, 1),
                                   kFewestCachedFolders, kMostCachedFolders);
}

TDestinationFolder::TDestinationFolder(std::string path, std::mutex* creationLock, std::size_t writers)
    : FPath(std::move(path)), FCreationLock(creationLock), FCapacity(CacheCapacity(writers)) {}

TDestinationFolder::~TDestinationFolder() {
    for (const TCached& cached : FCache)
        ::close(cached.Handle);
    if (FHandle >= 0) ::close(FHandle);
}

bool TDestinationFolder::OpenDestination(bool create) {
    if (FHandle >= 0) return true;
    if (create) ForceDirectories(FPath);
    do {
        FHandle = ::open(FPath.c_str(), kFolderFlags | O_CLOEXEC);
    } while (FHandle < 0 && errno == EINTR);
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
        ::close(known->Handle);
        known->Handle = handle;
        known->MadeByRun = madeByRun;
        return handle;
    }
    if (FCache.size() >= FCapacity) {
        const TCached& oldest = FCache.back();
        ::close(oldest.Handle);
        FIndex.erase(std::string_view(oldest.Chain));
        FCache.pop_back();
    }
    FCache.push_front({std::move(chain), handle, madeByRun});
    FIndex.emplace(std::string_view(FCache.front().Chain), FCache.begin());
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
        const int handle = OpenBeneath(FHandle, chain, kFolderFlags);
        if (handle < 0) {
            if (errno == ELOOP) return TRefusal::SymbolicLink;
            return std::nullopt;
        }
        folder = Remember(std::move(chain), handle);
    }
    // This run never makes links, so in a folder it made only another process
    // could have put one, after the folder was made: a race the create settles
    // anyway, as it does not follow a link. The look costs a system call per
    // file and is left out there.
    if (!madeByRun && IsLink(folder, leaf)) return TRefusal::SymbolicLink;
    return std::nullopt;
}

int TDestinationFolder::Existing(std::string_view folderPart) {
    if (!OpenDestination(false)) return -1;
    std::string chain = CanonicalChain(folderPart);
    if (const int folder = Cached(chain); folder >= 0) return folder;
    const int handle = OpenBeneath(FHandle, chain, kFolderFlags);
    return handle < 0 ? -1 : Remember(std::move(chain), handle);
}

TDestinationFolder::TOpened TDestinationFolder::OpenChain(std::string_view folderPart) {
    std::unique_lock<std::mutex> creating;
    if (FHandle < 0 && FCreationLock != nullptr) creating = std::unique_lock(*FCreationLock);
    if (!OpenDestination(true)) return {TOpenEnd::Failed, -1};
    if (creating) creating.unlock();
    std::string chain = CanonicalChain(folderPart);
    if (const int folder = Cached(chain); folder >= 0) return {TOpenEnd::Opened, folder};
    const int handle = OpenBeneath(FHandle, chain, kFolderFlags);
    if (handle >= 0) return {TOpenEnd::Opened, Remember(std::move(chain), handle)};
    if (errno == ELOOP) return {TOpenEnd::SymbolicLink, -1};
    if (errno != ENOENT) return {TOpenEnd::Failed, -1};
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
    int owned = -1;    // the step's own handle, closed when the next one is open
    bool made = false; // the current component by this call
    auto release = [&owned] {
        if (owned >= 0) ::close(owned);
        owned = -1;
    };
    while (start <= chain.size()) {
        std::size_t end = chain.find('/', start);
        if (end == std::string_view::npos) end = chain.size();
        const std::string component(chain.substr(start, end - start));
        // Made here and opened right after by the handle of its parent: what
        // stands there when it is opened is what gets used, and a link fails.
        made = ::mkdirat(at, component.c_str(), 0777) == 0;
        if (!made && errno != EEXIST) {
            release();
            return {TOpenEnd::Failed, -1};
        }
        const int next = OpenBeneath(at, component, kFolderFlags);
        const int error = errno;
        release();
        if (next < 0) return {error == ELOOP ? TOpenEnd::SymbolicLink : TOpenEnd::Failed, -1};
        at = owned = next;
        start = end + 1;
    }
    owned = -1;
    return {TOpenEnd::Opened, Remember(std::string(chain), at, made)};
}
