#include "core/extract/RunNames.h"

#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/extract/CaseFold.h"
#include "core/extract/DestinationFolder.h"
#include "core/extract/HostPath.h"
#include "core/extract/TextureConversion.h"
#include "core/extract/WindowsNames.h"

#include <algorithm>
#include <optional>

namespace {

// A code page whose host paths escape a literal "%" before two hex digits
// does so for this name; one that converts names and nothing else keeps it.
constexpr std::string_view kPercentProbe = "%41";

// The folder components of a host relative path as DestinationFolder walks
// them (without empty ones or "."), then its file name, each handed to
// `visit` with whether it is the file name.
template <class TVisit> void ForEachComponent(std::string_view path, TVisit visit) {
    const std::string_view folders = HostFolderPart(path);
    std::size_t start = 0;
    while (start < folders.size()) {
        const std::size_t slash = folders.find('/', start);
        const std::string_view component = folders.substr(start, slash - start);
        if (!component.empty() && component != ".") visit(component, false);
        start = slash + 1;
    }
    visit(path.substr(folders.size()), true);
}

} // namespace

namespace {

TPercentSigns PercentSignsOf(const TNameCodec& codec) {
    return codec.HostPath(kPercentProbe) != kPercentProbe ? TPercentSigns::Escaped : TPercentSigns::Literal;
}

std::string HostPathIn(std::string_view archiveName, const TNameCodec& codec, bool windows,
                       TPercentSigns percent) {
    std::string path = HostRelativePath(archiveName, codec);
    if (!windows) return path;
    return WindowsPath(path, percent);
}

} // namespace

std::string RunHostPath(std::string_view archiveName, const TExtractRunOptions& options) {
    const TNameCodec& codec = NamesOf(options);
    return HostPathIn(archiveName, codec, options.WindowsNames, PercentSignsOf(codec));
}

TRunNames::TRunNames(const TRcfReader& reader, const TExtractRunOptions& options,
                     std::span<const std::int32_t> entries, std::size_t prefixLength)
    : FCodec(NamesOf(options)), FWindows(options.WindowsNames), FPercent(PercentSignsOf(FCodec)), FNodes(1) {
    if (!FWindows) return;
    for (const std::int32_t index : entries) {
        const std::string_view name = reader.FileNameView(index);
        const std::string_view relative = name.substr(std::min(prefixLength, name.size()));
        Learn(HostPath(relative));
        // Whether a texture is written as PNG is known only when its bytes
        // are read; its PNG name takes part as if it were.
        if (options.DdsToPng && HasDdsExtension(relative)) Learn(HostPath(PngNameOf(relative)));
    }
}

std::string TRunNames::HostPath(std::string_view relative) const {
    return HostPathIn(relative, FCodec, FWindows, FPercent);
}

std::string TRunNames::ChildKey(std::size_t parent, std::string_view component, bool leaf) {
    // The digits end at the separator, whatever the component holds.
    return std::to_string(parent) + (leaf ? ':' : '/') + FoldCase(component);
}

void TRunNames::Learn(const std::string& hostPath) {
    std::string own;
    std::size_t node = 0;
    ForEachComponent(hostPath, [&](std::string_view component, bool leaf) {
        own += component;
        if (!leaf) own += '/';
        const auto [it, added] = FChildren.try_emplace(ChildKey(node, component, leaf), FNodes.size());
        if (added) {
            std::string spelled(component);
            if (!leaf) spelled += '/';
            FNodes.push_back({std::move(spelled), leaf ? own : std::string()});
        }
        node = it->second;
    });
}

TRunNames::THostPlace TRunNames::Place(std::string_view relative) const {
    THostPlace place{HostPath(relative), std::string(), false};
    place.OwnLeaf = place.Path.substr(HostFolderPart(place.Path).size());
    if (!FWindows) return place;
    std::string own;
    std::string spelled;
    const TNode* file = nullptr;
    // Every folder of a learnt path is learnt: below an unknown one, nothing is.
    std::optional<std::size_t> node = 0;
    ForEachComponent(place.Path, [&](std::string_view component, bool leaf) {
        own += component;
        if (!leaf) own += '/';
        const auto it = node ? FChildren.find(ChildKey(*node, component, leaf)) : FChildren.end();
        if (it == FChildren.end()) {
            node.reset();
            spelled += component;
            if (!leaf) spelled += '/';
            return;
        }
        node = it->second;
        spelled += FNodes[it->second].Spelled;
        if (leaf) file = &FNodes[it->second];
    });
    place.CaseTwin = file != nullptr && file->Own != own;
    place.Path = std::move(spelled);
    return place;
}

std::string TRunNames::ChainKey(std::string_view hostRelativePath) const {
    const std::string chain = CanonicalChain(HostFolderPart(hostRelativePath));
    return FWindows ? FoldCase(chain) : chain;
}
