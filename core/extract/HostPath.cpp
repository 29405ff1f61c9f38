/*
 * Turns archive names into UTF-8 host paths and judges whether such a path may be written. Without
 * a codec a name is converted from Windows-1252 first and its backslashes are replaced afterwards;
 * with one, the codec does both. The two checks take the finished host path, since a ".." between
 * backslashes is a component only once they are "/". They look at the text alone and not at the
 * disk, so neither returns SymbolicLink, though RefusalText has words for it.
 */
#include "core/extract/HostPath.h"

#include "core/archive/NameCodec.h"
#include "core/platform/PlatformFolders.h"

#include <algorithm>
#include <stdexcept>

std::string NormaliseDestinationFolder(std::string_view folder) {
    if (folder.empty()) throw std::invalid_argument("empty destination folder");
    const std::size_t last = folder.find_last_not_of('/');
    // Only separators: the root folder.
    if (last == std::string_view::npos) return "/";
    // Only trailing separators are dropped: "a//b//" becomes "a//b/".
    std::string result(folder.substr(0, last + 1));
    result += '/';
    return result;
}

std::string DisplayName(std::string_view archiveName) {
    return Cp1252ToUtf8(archiveName);
}

std::string DisplayName(std::string_view archiveName, const TNameCodec& codec) {
    return codec.Text(archiveName);
}

std::string HostRelativePath(std::string_view archiveName, const TNameCodec& codec) {
    return codec.HostPath(archiveName);
}

std::string HostRelativePathOfDisplayName(std::string displayName) {
    // UTF-8 never uses the byte of the backslash inside a multi-byte sequence,
    // so replacing bytes replaces exactly the archive's separators.
    std::replace(displayName.begin(), displayName.end(), '\\', '/');
    return displayName;
}

std::string HostRelativePath(std::string_view archiveName) {
    return HostRelativePathOfDisplayName(DisplayName(archiveName));
}

std::string_view HostFolderPart(std::string_view hostRelativePath) {
    const std::size_t slash = hostRelativePath.rfind('/');
    if (slash == std::string_view::npos) return {};
    // The view points into the caller's characters and must not outlive them.
    return hostRelativePath.substr(0, slash + 1);
}

const char* RefusalText(TRefusal refusal) {
    switch (refusal) {
    case TRefusal::ParentComponent:
        return "its path contains \"..\"";
    case TRefusal::ZeroByte:
        return "its name contains a zero byte";
    case TRefusal::SymbolicLink:
        return "its path leads through a symbolic link";
    case TRefusal::EmptyFileName:
        return "it has no file name";
    case TRefusal::DotFileName:
        return "its file name is \".\"";
    case TRefusal::NameTooLong:
        return "a name on its path is longer than the host allows";
    }
    return "";
}

std::optional<TRefusal> CheckHostRelativePath(std::string_view hostRelativePath) {
    if (hostRelativePath.find('\0') != std::string_view::npos) return TRefusal::ZeroByte;
    std::size_t start = 0;
    // With <= the empty component after a final "/" is visited too; the loop still ends, as start
    // then becomes size + 1. For "a/.." the components are [0, 1) and [2, 4), and the second is
    // refused, while "a..b" is one component and passes.
    while (start <= hostRelativePath.size()) {
        std::size_t end = hostRelativePath.find('/', start);
        if (end == std::string_view::npos) end = hostRelativePath.size();
        if (hostRelativePath.substr(start, end - start) == "..") return TRefusal::ParentComponent;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<TRefusal> CheckHostNames(std::string_view hostRelativePath) {
    const std::string_view leaf = hostRelativePath.substr(HostFolderPart(hostRelativePath).size());
    if (leaf.empty()) return TRefusal::EmptyFileName;
    if (leaf == ".") return TRefusal::DotFileName;
    std::size_t start = 0;
    while (start <= hostRelativePath.size()) {
        std::size_t end = hostRelativePath.find('/', start);
        if (end == std::string_view::npos) end = hostRelativePath.size();
        // The length is in UTF-8 bytes, not characters: "é" counts as two.
        if (end - start > kLongestFileName) return TRefusal::NameTooLong;
        start = end + 1;
    }
    return std::nullopt;
}
