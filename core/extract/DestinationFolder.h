#pragma once

#include "core/extract/HostPath.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The destination folder of one run, held open, and the folders below it,
// each opened relative to a handle the run holds, never by a path that the
// host resolves anew. No symbolic link below the destination is followed, so
// a folder swapped for a link by another process while the run goes on cannot
// lead a file outside; the destination folder itself may be a link.
//
// The folders used last stay open, as many as the process's descriptor limit
// comfortably allows: a file in one of them costs no walk, also when the
// archive's order jumps between folders.
class TDestinationFolder {
  public:
    // `path` is normalised already (NormaliseDestinationFolder). Nothing is
    // opened or created yet. Folders are created holding `creationLock`
    // when one is given, so that writers on several threads never create the
    // same folder at once; `writers` objects at most share the process's
    // descriptors.
    explicit TDestinationFolder(std::string path, std::mutex* creationLock = nullptr,
                                std::size_t writers = 1);
    ~TDestinationFolder();
    TDestinationFolder(const TDestinationFolder&) = delete;
    TDestinationFolder& operator=(const TDestinationFolder&) = delete;

    // Looks, without creating anything, whether a symbolic link stands on the
    // folder chain `folderPart` (a host relative folder path as HostFolderPart
    // gives it, without "..") or at `leaf` inside it. A chain that is missing
    // or blocked by a file has nothing to follow and gives no refusal.
    std::optional<TRefusal> Probe(std::string_view folderPart, std::string_view leaf);

    // The folder chain's handle when it exists already, valid until the next
    // call; -1 when it is missing, blocked or leads through a link. Creates
    // nothing.
    int Existing(std::string_view folderPart);

    enum class TOpenEnd : std::uint8_t { Opened, SymbolicLink, Failed };
    struct TOpened {
        TOpenEnd End;
        int Handle; // the folder, valid until the next call; -1 unless Opened
    };
    // Opens the folder chain, creating what is missing, the outermost first
    // (also the destination folder itself, which is then the one path opened
    // by name). Failed: a folder could not be made or a file is in the way.
    TOpened OpenChain(std::string_view folderPart);

    // How many folders one of `writers` objects keeps open, from the
    // descriptor limit now.
    static std::size_t CacheCapacity(std::size_t writers);

  private:
    struct TCached {
        std::string Chain; // components joined by "/", none empty or "."
        int Handle;
        bool MadeByRun = false; // its last component was created by this object
    };
    // Hashes the views in FIndex and the chains looked up, alike.
    struct TChainHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view chain) const { return std::hash<std::string_view>{}(chain); }
    };

    bool OpenDestination(bool create);
    TCached* Find(std::string_view chain);
    int Cached(std::string_view chain);
    int Remember(std::string chain, int handle, bool madeByRun = false);
    TOpened WalkCreating(std::string_view chain);

    const std::string FPath;
    std::mutex* const FCreationLock;
    int FHandle = -1;
    const std::size_t FCapacity;
    // Most recently used first; FIndex's keys view the chains held here.
    std::list<TCached> FCache;
    std::unordered_map<std::string_view, std::list<TCached>::iterator, TChainHash, std::equal_to<>> FIndex;
};

// The components of a host relative folder path joined by "/", without empty
// components or "." ("/a//./b/" gives "a/b").
std::string CanonicalChain(std::string_view folderPart);
