// Loads any bytes as the window loads an archive (reader and directory tree),
// extracts the whole tree into a private folder, and checks after each input
// that nothing exists outside that folder and that every file and folder in
// it is one the names allow. The first byte chooses the code page the names
// are read in (every one of kCodePages in turn); the archive is what follows.
// Under ASan and UBSan.
#include "core/archive/CodePage.h"
#include "core/archive/FileErrors.h"
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/extract/DestinationFolder.h"
#include "core/extract/ExtractEngine.h"
#include "core/extract/HostPath.h"
#include "core/tree/Archive.h"
#include "core/tree/DirectoryTree.h"
#include "fuzz/FuzzScratch.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "extraction escaped its rules: %s\n", what.c_str());
    std::abort();
}

// The run's private folder: "dest" receives the extraction, and a sentinel
// file beside it must stay as it is.
struct TPlayground {
    std::string Root = fuzzscratch::ScratchPath("extract");
    std::string Destination = Root + "/dest";
    std::string ArchivePath = Root + "/archive";
    int RootHandle = -1;
    int Archive = -1;

    TPlayground() {
        if (::mkdir(Root.c_str(), 0700) != 0) Finding("no private folder");
        RootHandle = ::open(Root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        Archive = ::openat(RootHandle, "archive", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const int sentinel = ::openat(RootHandle, "sentinel", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (Archive < 0 || sentinel < 0 || ::write(sentinel, "sentinel", 8) != 8) Finding("no sentinel");
        ::close(sentinel);
    }

    static TPlayground& Get() {
        static TPlayground playground;
        return playground;
    }
};

// Every path below the destination that the rules let an entry make: the
// canonical host path of each name that is not refused, and each folder on
// the way to it.
std::set<std::string> AllowedPaths(const TRcfReader& reader, const TNameCodec& names) {
    std::set<std::string> allowed;
    for (std::int32_t i = 0; i < reader.Count(); ++i) {
        const std::string relative = HostRelativePath(reader.FileNameView(i), names);
        if (CheckHostRelativePath(relative)) continue;
        const std::string folder = CanonicalChain(HostFolderPart(relative));
        const std::string leaf = relative.substr(HostFolderPart(relative).size());
        allowed.insert(folder.empty() ? leaf : folder + "/" + leaf);
        for (std::size_t slash = folder.find('/'); slash != std::string::npos;
             slash = folder.find('/', slash + 1))
            allowed.insert(folder.substr(0, slash));
        if (!folder.empty()) allowed.insert(folder);
    }
    return allowed;
}

// Walks what the run made below `folder` (whose path below the destination
// is `prefix`) by handles, checking each path against `allowed`.
void CheckBelow(int folder, const std::string& prefix, const std::set<std::string>& allowed) {
    const int handle = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) Finding("cannot list " + prefix);
    DIR* listing = ::fdopendir(handle);
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        const std::string path = prefix.empty() ? entry->d_name : prefix + "/" + entry->d_name;
        if (!allowed.contains(path)) Finding("unexpected " + path);
        struct stat info {};
        if (::fstatat(handle, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) Finding("vanished " + path);
        if (S_ISLNK(info.st_mode)) Finding("a link at " + path);
        if (!S_ISDIR(info.st_mode)) continue;
        const int below = ::openat(handle, entry->d_name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (below < 0) Finding("cannot open " + path);
        CheckBelow(below, path, allowed);
        ::close(below);
    }
    ::closedir(listing);
}

void CheckPlayground(const TPlayground& playground, const std::set<std::string>& allowed) {
    DIR* listing = ::opendir(playground.Root.c_str());
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "dest" && name != "sentinel" && name != "archive")
            Finding("outside: " + name);
    }
    ::closedir(listing);
    char bytes[16] = {};
    const int sentinel = ::openat(playground.RootHandle, "sentinel", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (sentinel < 0 || ::read(sentinel, bytes, sizeof bytes) != 8 || std::memcmp(bytes, "sentinel", 8) != 0)
        Finding("the sentinel changed");
    ::close(sentinel);
    const int destination =
        ::openat(playground.RootHandle, "dest", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (destination < 0) return; // nothing was written
    CheckBelow(destination, "", allowed);
    ::close(destination);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TPlayground& playground = TPlayground::Get();
    if (size == 0) return 0;
    const ECodePage page = kCodePages[data[0] % kCodePages.size()];
    ++data;
    --size;
    if (ftruncate(playground.Archive, 0) != 0) return 0;
    if (size > 0 && pwrite(playground.Archive, data, size, 0) != static_cast<ssize_t>(size)) return 0;

    TArchive archive;
    archive.SetCodePage(page);
    try {
        archive.Load(playground.ArchivePath);
    } catch (const ECoreError&) {
        return 0;
    }
    TExtractRunOptions options;
    options.KeepGoing = true;
    options.Names = &archive.Names();
    TDirectoryExtraction extraction(archive.Reader(), {}, options);
    extraction.CountFiles(archive.Root());
    TExtractReport report;
    extraction.ExtractTo(archive.Root(), playground.Destination, report);
    CheckPlayground(playground, AllowedPaths(archive.Reader(), archive.Names()));
    if (!fuzzscratch::RemoveBelow(playground.RootHandle, "dest")) Finding("cannot remove what was written");
    return 0;
}
