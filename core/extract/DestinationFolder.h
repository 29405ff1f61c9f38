#pragma once

#include "core/extract/HostPath.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The destination folder of one run, held open, and the folders below it,
// each opened relative to a handle the run holds, never by a path that the
// host resolves anew. No symbolic link below the destination is followed, so
// a folder swapped for a link by another process while the run goes on cannot
// lead a file outside; the destination folder itself may be a link.
//
// Archives are written folder by folder, so the last few folders stay open: a
// file in one of them costs no walk.
class TDestinationFolder {
  public:
    // `path` is normalised already (NormaliseDestinationFolder). Nothing is
    // opened or created yet. Folders are created holding `creationLock`
    // when one is given, so that writers on several threads never create the
    // same folder at once.
    explicit TDestinationFolder(std::string path, std::mutex* creationLock = nullptr);
    ~TDestinationFolder();
    TDestinationFolder(const TDestinationFolder&) = delete;
    TDestinationFolder& operator=(const TDestinationFolder&) = delete;

    // Looks, without creating anything, whether a symbolic link stands on the
    // folder chain `folderPart` (a host relative folder path as HostFolderPart
    // gives it, without "..") or at `leaf` inside it. A chain that is missing
    // or blocked by a file has nothing to follow and gives no refusal.
    std::optional<TRefusal> Probe(std::string_view folderPart, std::string_view leaf);

    enum class TOpenEnd : std::uint8_t { Opened, SymbolicLink, Failed };
    struct TOpened {
        TOpenEnd End;
        int Handle; // the folder, valid until the next call; -1 unless Opened
    };
    // Opens the folder chain, creating what is missing, the outermost first
    // (also the destination folder itself, which is then the one path opened
    // by name). Failed: a folder could not be made or a file is in the way.
    TOpened OpenChain(std::string_view folderPart);

  private:
    struct TCached {
        std::string Chain; // components joined by "/", none empty or "."
        int Handle;
        std::uint64_t LastUse;
        bool MadeByRun = false; // its last component was created by this object
    };

    bool OpenDestination(bool create);
    TCached* Find(std::string_view chain);
    int Cached(std::string_view chain);
    int Remember(std::string chain, int handle, bool madeByRun = false);
    TOpened WalkCreating(std::string_view chain);

    const std::string FPath;
    std::mutex* const FCreationLock;
    int FHandle = -1;
    std::vector<TCached> FCache;
    std::uint64_t FUses = 0;
};

// The components of a host relative folder path joined by "/", without empty
// components or "." ("/a//./b/" gives "a/b").
std::string CanonicalChain(std::string_view folderPart);
