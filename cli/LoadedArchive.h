#pragma once

#include "core/archive/uRcfReader.h"
#include "core/tree/ArchiveBrowser.h"
#include "core/tree/DirectoryTree.h"

#include <cstdint>
#include <string>
#include <string_view>

// An archive loaded as the window loads it: the same reader, the same
// LoadArchive building the same directory tree.
class TLoadedArchive {
  public:
    // Throws the reader's failure when the archive cannot be opened.
    explicit TLoadedArchive(const std::string& path);
    ~TLoadedArchive();
    TLoadedArchive(const TLoadedArchive&) = delete;
    TLoadedArchive& operator=(const TLoadedArchive&) = delete;

    TRcfReader& Reader() { return FReader; }
    const TDirectoryNode& Root() const { return *FBrowser.Root(); }

    // The node of a folder typed on the command line (UTF-8): components
    // separated by backslashes, or by slashes when it holds no backslash;
    // separators at either end do not count, and none at all, or only
    // separators, name the root. Null when the archive has no such folder.
    const TDirectoryNode* FindFolder(std::string_view typed) const;

  private:
    TRcfReader FReader;
    TDirectoryMap FDirectoryMap;
    bool FArchiveLoaded = false;
    TNullBrowserView FView; // loading with nobody watching
    TArchiveBrowser FBrowser;
};

// Number of folder nodes below `node`, `node` itself not counted.
std::int64_t CountFolders(const TDirectoryNode& node);
