#include "browser/DirectoryTree.h"

namespace {

// Below this many children a plain scan beats hashing; above it a folder with
// thousands of subfolders would make loading quadratic.
constexpr std::size_t kChildIndexThreshold = 16;

void IndexChild(TDirectoryNode* node, TDirectoryNode* child) {
    // emplace keeps an existing key, so the index agrees with a scan that
    // returns the first child of a given text.
    node->ChildIndex->emplace(std::string_view(child->Text), child);
}

} // namespace

TDirectoryNode* FindChildNode(const TDirectoryNode* node, std::string_view component) {
    if (node->ChildIndex) {
        const auto found = node->ChildIndex->find(component);
        return found == node->ChildIndex->end() ? nullptr : found->second;
    }
    for (const auto& child : node->Children)
        if (child->Text == component) return child.get();
    return nullptr;
}

TDirectoryNode* AppendChildNode(TDirectoryNode* node, std::string_view text) {
    auto child = std::make_unique<TDirectoryNode>();
    child->Text = text;
    child->Parent = node;
    child->Row = static_cast<std::int32_t>(node->Children.size());
    TDirectoryNode* added = child.get();
    node->Children.push_back(std::move(child));
    if (node->ChildIndex) {
        IndexChild(node, added);
    } else if (node->Children.size() > kChildIndexThreshold) {
        node->ChildIndex = std::make_unique<std::unordered_map<std::string_view, TDirectoryNode*>>();
        node->ChildIndex->reserve(node->Children.size() * 2);
        for (const auto& each : node->Children)
            IndexChild(node, each.get());
    }
    return added;
}

TDirectoryNode* ForceDirectoryNode(TDirectoryNode* node, std::string_view name, ITreeObserver* observer) {
    TDirectoryNode* current = node;
    std::string_view rest = name;
    for (auto slash = rest.find('\\'); slash != std::string_view::npos; slash = rest.find('\\')) {
        const std::string_view component = rest.substr(0, slash);
        rest.remove_prefix(slash + 1);
        TDirectoryNode* child = FindChildNode(current, component);
        if (child == nullptr) {
            if (observer)
                observer->NodeAboutToBeAdded(current, static_cast<std::int32_t>(current->Children.size()));
            child = AppendChildNode(current, component);
            if (observer) observer->NodeAdded(child);
        }
        current = child;
    }
    return current;
}

void FreeTree(std::unique_ptr<TDirectoryNode> root) {
    std::vector<std::unique_ptr<TDirectoryNode>> pending;
    if (root) pending.push_back(std::move(root));
    while (!pending.empty()) {
        std::unique_ptr<TDirectoryNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            pending.push_back(std::move(child));
    }
}

std::string StripDirectory(std::string_view name) {
    const auto slash = name.rfind('\\');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string_view DirectoryKey(std::string_view name) {
    const auto delimiter = name.find_last_of("\\:");
    return delimiter == std::string_view::npos ? std::string_view() : name.substr(0, delimiter + 1);
}

std::string_view PathFileName(std::string_view path) {
    const auto delimiter = path.find_last_of("/\\:");
    return delimiter == std::string_view::npos ? path : path.substr(delimiter + 1);
}
