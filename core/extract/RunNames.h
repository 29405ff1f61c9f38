#pragma once

#include "core/extract/ExtractEngine.h"
#include "core/extract/WindowsNames.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TNameCodec;
class TRcfReader;

// Where the entries of one run go on the host: the codec's host paths, and
// with WindowsNames, every component made one that Windows takes
// (WindowsComponent) and one spelling for the paths that are equal ignoring
// case (FoldCase): each folder and file is written as the first entry of the
// run that has it spells it, so that on a disk that tells case apart the files
// land where Windows would put them. The spellings are learnt from every
// entry before the run starts, in its order, so they do not depend on which
// thread comes first. Read-only once made: the threads of a run share it.
class TRunNames {
  public:
    // `entries` in the order of the run, each named without its first
    // `prefixLength` bytes, as the run names them.
    TRunNames(const TRcfReader& reader, const TExtractRunOptions& options,
              std::span<const std::int32_t> entries, std::size_t prefixLength);

    const TNameCodec& Codec() const { return FCodec; }

    struct THostPlace {
        std::string Path;    // relative to the destination folder
        std::string OwnLeaf; // the file name as the entry itself spells it
        // An earlier entry has this path ignoring case, spelt otherwise.
        bool CaseTwin = false;
    };
    // The place of an archive name below the prefix.
    THostPlace Place(std::string_view relative) const;

    // What puts a host relative path's folder chain in one unit of a run on
    // several threads: equal for the chains that are one folder on the host.
    std::string ChainKey(std::string_view hostRelativePath) const;

  private:
    // One folder or file of the run's paths. Each holds its own component and
    // is found from its folder, not by its whole path, so that what the run
    // learns grows with the length of its names and not with its depth
    // squared: an archive may nest folders far deeper than any host takes.
    struct TNode {
        std::string Spelled; // the component as the first entry spells it, "/" after a folder
        std::string Own;     // a file's: the first entry's path as it spells it
    };

    // The key of a child of FNodes[parent] in FChildren: files and folders
    // apart, the component folded.
    static std::string ChildKey(std::size_t parent, std::string_view component, bool leaf);
    std::string HostPath(std::string_view relative) const;
    void Learn(const std::string& hostPath);

    const TNameCodec& FCodec;
    const bool FWindows;
    const TPercentSigns FPercent;
    std::vector<TNode> FNodes; // [0] the destination folder itself
    std::unordered_map<std::string, std::size_t> FChildren;
};
