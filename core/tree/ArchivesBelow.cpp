/*
 * Collects the .rcf files under a folder: a recursive walk keeps the regular files whose names
 * pass the extension test and appends their sorted paths to the caller's list.
 */
#include "core/tree/ArchivesBelow.h"

#include "core/platform/PlatformPaths.h"

#include <algorithm>
#include <filesystem>

bool HasArchiveExtension(std::string_view fileName) {
    constexpr std::string_view kExtension = ".rcf";
    // ".rcf" alone is a hidden file without an extension.
    if (fileName.size() <= kExtension.size()) return false;
    const std::string_view tail = fileName.substr(fileName.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char c, char wanted) {
        // Folds ASCII capitals only, so "A.RCF" passes whatever the locale.
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == wanted;
    });
}

std::error_code FindArchivesBelow(const std::string& folder, std::vector<std::string>& found) {
    namespace fs = std::filesystem;
    std::vector<std::string> archives;
    std::error_code error;
    fs::recursive_directory_iterator it(Utf8Path(folder), error);
    // The first error ends the walk; paths gathered before it are still delivered.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Separate from `error`, so a file whose type cannot be read is skipped without ending the
        // walk.
        std::error_code typeError;
        if (HasArchiveExtension(Utf8Of(it->path().filename())) && it->is_regular_file(typeError))
            archives.push_back(Utf8Of(it->path()));
    }
    // Sorted before appending, so what `found` already held keeps its place.
    std::sort(archives.begin(), archives.end());
    found.insert(found.end(), archives.begin(), archives.end());
    return error;
}
