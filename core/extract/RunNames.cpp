#include "core/extract/RunNames.h"

#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/extract/CaseFold.h"
#include "core/extract/DestinationFolder.h"
#include "core/extract/HostPath.h"
#include "core/extract/TextureConversion.h"
#include "core/extract/WindowsNames.h"

#include <algorithm>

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
    : FCodec(NamesOf(options)), FWindows(options.WindowsNames), FPercent(PercentSignsOf(FCodec)) {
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

void TRunNames::Learn(const std::string& hostPath) {
    std::string key;
    std::string own;
    std::string spelled;
    ForEachComponent(hostPath, [&](std::string_view component, bool leaf) {
        key += FoldCase(component);
        own += component;
        if (!leaf) {
            key += '/';
            own += '/';
        }
        const auto [it, added] = FFirst.try_emplace(key, TSpelling{spelled + std::string(component), own});
        if (added && !leaf) it->second.Spelled += '/';
        spelled = it->second.Spelled;
    });
}

TRunNames::THostPlace TRunNames::Place(std::string_view relative) const {
    THostPlace place{HostPath(relative), std::string(), false};
    place.OwnLeaf = place.Path.substr(HostFolderPart(place.Path).size());
    if (!FWindows) return place;
    std::string key;
    std::string own;
    std::string spelled;
    const TSpelling* file = nullptr;
    ForEachComponent(place.Path, [&](std::string_view component, bool leaf) {
        key += FoldCase(component);
        own += component;
        if (!leaf) {
            key += '/';
            own += '/';
        }
        const auto it = FFirst.find(key);
        if (it == FFirst.end()) {
            spelled += component;
            if (!leaf) spelled += '/';
            return;
        }
        spelled = it->second.Spelled;
        if (leaf) file = &it->second;
    });
    place.CaseTwin = file != nullptr && file->Own != own;
    place.Path = std::move(spelled);
    return place;
}

std::string TRunNames::ChainKey(std::string_view hostRelativePath) const {
    const std::string chain = CanonicalChain(HostFolderPart(hostRelativePath));
    return FWindows ? FoldCase(chain) : chain;
}
