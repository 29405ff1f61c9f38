#include "cli/ArchiveFolders.h"

#include "cli/CliText.h"

#include <vector>

const TDirectoryNode* FindFolder(const TArchive& archive, std::string_view typed) {
    // Split while still UTF-8, where a backslash byte is always the character:
    // in the archive's code page it may be the second byte of another one.
    ArchiveBytesOfArgument(typed, archive.Names()); // refuses what the code page cannot hold
    const char separator = typed.find('\\') != std::string_view::npos ? '\\' : '/';
    std::string_view rest(typed);
    while (!rest.empty() && rest.front() == separator)
        rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == separator)
        rest.remove_suffix(1);
    const TDirectoryNode* node = archive.Root();
    while (node != nullptr && !rest.empty()) {
        const std::size_t end = rest.find(separator);
        node = FindChildNode(node, ArchiveBytesOfArgument(rest.substr(0, end), archive.Names()));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return node;
}

std::int64_t CountFolders(const TDirectoryNode& node) {
    std::int64_t count = 0;
    // Explicit stack: archive names can nest folders thousands deep.
    std::vector<const TDirectoryNode*> pending{&node};
    while (!pending.empty()) {
        const TDirectoryNode* current = pending.back();
        pending.pop_back();
        count += static_cast<std::int64_t>(current->Children.size());
        for (const auto& child : current->Children)
            pending.push_back(child.get());
    }
    return count;
}
