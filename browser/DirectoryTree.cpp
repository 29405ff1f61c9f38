#include "browser/DirectoryTree.h"

#include <cstring>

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

std::size_t TDirectoryKeyHash::operator()(std::string_view key) const noexcept {
    // Keys are short folder paths, hashed once per entry while loading: eight
    // bytes per multiply, mixed well enough for the table's modulo.
    constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ key.size();
    const char* data = key.data();
    std::size_t left = key.size();
    for (; left >= 8; data += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, data, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < left; ++i)
        tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    hash = (hash ^ tail) * kMultiplier;
    hash ^= hash >> 29;
    hash *= kMultiplier;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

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
    // Runs once per entry while loading: the last backslash by the C library's
    // fast backward search, then a colon in the short rest behind it.
    const char* data = name.data();
    const auto* slash = static_cast<const char*>(name.empty() ? nullptr : ::memrchr(data, '\\', name.size()));
    const std::size_t rest = slash == nullptr ? 0 : static_cast<std::size_t>(slash - data) + 1;
    const auto* colon = static_cast<const char*>(
        rest == name.size() ? nullptr : ::memrchr(data + rest, ':', name.size() - rest));
    return name.substr(0, colon == nullptr ? rest : static_cast<std::size_t>(colon - data) + 1);
}

std::string_view PathFileName(std::string_view path) {
    const auto delimiter = path.find_last_of("/\\:");
    return delimiter == std::string_view::npos ? path : path.substr(delimiter + 1);
}
