#include "core/tree/DirectoryTree.h"

#include "core/archive/NameCodec.h"

#include <bit>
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

std::size_t TDirectoryKeyHash::operator()(std::string_view key) const {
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
    // The last bytes: in one load of the key's last eight bytes, overlapping
    // some already mixed in, unless the whole key is shorter.
    std::uint64_t tail = 0;
    if (left > 0 && key.size() >= 8) {
        std::memcpy(&tail, key.data() + key.size() - 8, 8);
    } else {
        for (std::size_t i = 0; i < left; ++i)
            tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    }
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

namespace {

// Files the components of `name` that `nextSeparator` cuts out below `node`.
template <class TNextSeparator>
TDirectoryNode* ForceComponents(TDirectoryNode* node, std::string_view name, ITreeObserver* observer,
                                TNextSeparator nextSeparator) {
    TDirectoryNode* current = node;
    std::string_view rest = name;
    for (auto slash = nextSeparator(rest); slash != std::string_view::npos; slash = nextSeparator(rest)) {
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

} // namespace

TDirectoryNode* ForceDirectoryNode(TDirectoryNode* node, std::string_view name, ITreeObserver* observer) {
    return ForceComponents(node, name, observer, [](std::string_view rest) { return rest.find('\\'); });
}

TDirectoryNode* ForceDirectoryNode(TDirectoryNode* node, std::string_view name, const TNameCodec& codec,
                                   ITreeObserver* observer) {
    if (codec.SeparatorIsAlwaysItsByte()) return ForceDirectoryNode(node, name, observer);
    // Every component starts a character, so each search may start there.
    return ForceComponents(node, name, observer,
                           [&codec](std::string_view rest) { return codec.NextSeparator(rest); });
}

namespace {

// Visits `node` and every node below it in the order EntriesBelow gives.
template <class FVisit> void VisitNodesBelow(const TDirectoryNode& node, FVisit&& visit) {
    struct TFrame {
        const TDirectoryNode* Node;
        std::size_t NextChild;
    };
    visit(node);
    std::vector<TFrame> stack{{&node, 0}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.NextChild == top.Node->Children.size()) {
            stack.pop_back();
            continue;
        }
        const TDirectoryNode* child = top.Node->Children[top.NextChild++].get();
        visit(*child);
        stack.push_back({child, 0});
    }
}

} // namespace

std::vector<std::int32_t> EntriesBelow(const TDirectoryNode& node) {
    std::vector<std::int32_t> entries;
    VisitNodesBelow(node, [&entries](const TDirectoryNode& at) {
        if (at.Entries) entries.insert(entries.end(), at.Entries->begin(), at.Entries->end());
    });
    return entries;
}

std::int32_t CountEntriesBelow(const TDirectoryNode& node) {
    std::int32_t count = 0;
    VisitNodesBelow(node, [&count](const TDirectoryNode& at) {
        if (at.Entries) count += static_cast<std::int32_t>(at.Entries->size());
    });
    return count;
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

std::string StripDirectory(std::string_view name, const TNameCodec& codec) {
    if (codec.SeparatorIsAlwaysItsByte()) return StripDirectory(name);
    const std::size_t slash = codec.LastSeparator(name);
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string_view DirectoryKey(std::string_view name, const TNameCodec& codec) {
    if (codec.SeparatorIsAlwaysItsByte()) return DirectoryKey(name);
    // A backslash or colon byte may be the second byte of a character here:
    // only those read as characters of their own end the folder part.
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < name.size();) {
        const TNameCodec::TCharacter character = codec.CharacterAt(name, pos);
        pos += character.Length;
        if (character.Length == 1 && (name[pos - 1] == '\\' || name[pos - 1] == ':')) end = pos;
    }
    return name.substr(0, end);
}

std::string_view DirectoryKey(std::string_view name) {
    // Runs once per entry while loading. The file name behind the key is
    // short, so eight bytes at a time from the end find the last backslash or
    // colon within a word or two, without a library call per name.
    const char* data = name.data();
    std::size_t end = name.size();
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        constexpr std::uint64_t kBackslashes = 0x5C5C5C5C5C5C5C5Cull;
        constexpr std::uint64_t kColons = 0x3A3A3A3A3A3A3A3Aull;
        // The top bit of every byte of `word` that is zero, and of no other:
        // adding within the low seven bits of each byte never carries over.
        const auto zeroBytes = [](std::uint64_t word) { return ~(((word & kLow7) + kLow7) | word | kLow7); };
        for (; end >= 8; end -= 8) {
            std::uint64_t word;
            std::memcpy(&word, data + end - 8, 8);
            const std::uint64_t found = zeroBytes(word ^ kBackslashes) | zeroBytes(word ^ kColons);
            if (found != 0)
                return name.substr(0,
                                   end - 8 + static_cast<std::size_t>(63 - std::countl_zero(found)) / 8 + 1);
        }
    }
    while (end > 0 && data[end - 1] != '\\' && data[end - 1] != ':')
        --end;
    return name.substr(0, end);
}

std::string_view PathFileName(std::string_view path) {
    const auto delimiter = path.find_last_of("/\\:");
    return delimiter == std::string_view::npos ? path : path.substr(delimiter + 1);
}
