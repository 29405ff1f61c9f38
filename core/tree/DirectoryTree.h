#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TNameCodec;

// One folder of the loaded archive. Text and name components are raw archive
// bytes (in the archive's code page); they are converted only where they are
// shown. The one
// exception is the root node: its Text is the file-name part of the host path
// the archive was opened from (UTF-8 on this host), not archive bytes.
struct TDirectoryNode {
    std::string Text;
    TDirectoryNode* Parent = nullptr;
    // Position of this node among its parent's children (0 for the root).
    std::int32_t Row = 0;
    // In creation order; nothing ever re-orders them.
    std::vector<std::unique_ptr<TDirectoryNode>> Children;
    // Absent until the first entry is filed here; entry indices ascending.
    std::unique_ptr<std::vector<std::int32_t>> Entries;
    // Lookup of Children by Text, built once a node has many children so that
    // filing a new folder never scans thousands of siblings. Keys view the
    // children's own Text, which never changes after creation.
    std::unique_ptr<std::unordered_map<std::string_view, TDirectoryNode*>> ChildIndex;
};

// Hashes keys given as std::string or std::string_view alike, so a key cut
// out of a name is looked up without copying it. Deliberately not noexcept:
// the standard library then keeps each key's hash in the map's node, so that
// growing the map or walking a bucket compares stored hashes instead of
// hashing every key met there again.
struct TDirectoryKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const;
};

// Asks the processor to start loading the cache line at `address`, for a
// walk that knows a few steps ahead where it will read; never faults.
inline void PrefetchLine(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Numbers distinct keys 0, 1, 2, ... in the order they are first met, for the
// loading walk, which meets every entry's key once and files by number. Open
// addressing over one array of small slots, and the key bytes packed into one
// arena: a lookup touches a slot, the key's two bounds and its bytes, where a
// node-based map chases a separate allocation per key. THash is a parameter
// so that tests can make every key collide.
template <class THash = TDirectoryKeyHash> class TKeyNumbering {
  public:
    std::uint64_t Hash(std::string_view key) const { return FHash(key); }
    // Starts loading the slot where a lookup of `hash` begins, so that a batch
    // of lookups waits for memory once rather than once per key.
    void Prefetch(std::uint64_t hash) const {
        PrefetchLine(&FSlots[static_cast<std::size_t>(hash) & (FSlots.size() - 1)]);
    }
    // The key's number; a key not met before gets the next one, Size() - 1.
    std::uint32_t Number(std::string_view key) { return Number(key, Hash(key)); }
    // The same, given Hash(key).
    std::uint32_t Number(std::string_view key, std::uint64_t hash) {
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = FSlots.size() - 1;
        std::size_t at = static_cast<std::size_t>(hash) & mask;
        for (;; at = (at + 1) & mask) {
            const TSlot slot = FSlots[at];
            if (slot.Number == kEmpty) break;
            if (slot.Tag == tag && Key(slot.Number) == key) return slot.Number;
        }
        const auto number = static_cast<std::uint32_t>(FHashes.size());
        FSlots[at] = {tag, number};
        FHashes.push_back(hash);
        FArena.append(key);
        FEnds.push_back(FArena.size());
        // At most half full keeps the probe runs short.
        if (FHashes.size() * 2 > FSlots.size()) Grow();
        return number;
    }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(FHashes.size()); }
    std::string_view Key(std::uint32_t number) const {
        const std::size_t begin = number == 0 ? 0 : FEnds[number - 1];
        return std::string_view(FArena).substr(begin, FEnds[number] - begin);
    }

  private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    struct TSlot {
        std::uint32_t Tag;
        std::uint32_t Number;
    };

    void Grow() {
        std::vector<TSlot> grown(FSlots.size() * 2, TSlot{0, kEmpty});
        const std::size_t mask = grown.size() - 1;
        for (std::uint32_t number = 0; number < FHashes.size(); ++number) {
            std::size_t at = static_cast<std::size_t>(FHashes[number]) & mask;
            while (grown[at].Number != kEmpty)
                at = (at + 1) & mask;
            grown[at] = {static_cast<std::uint32_t>(FHashes[number] >> 32), number};
        }
        FSlots.swap(grown);
    }

    THash FHash;
    std::vector<TSlot> FSlots = std::vector<TSlot>(16, TSlot{0, kEmpty});
    std::vector<std::uint64_t> FHashes;
    std::string FArena;
    // End of each key's bytes in FArena; a key begins where the one before ends.
    std::vector<std::size_t> FEnds;
};

// Maps a directory key (exact bytes, case counts) to the node holding that
// folder's files. Refers to nodes, never owns them.
using TDirectoryMap = std::unordered_map<std::string, TDirectoryNode*, TDirectoryKeyHash, std::equal_to<>>;

// The child of `node` whose Text equals `component` byte for byte, or null.
// Only direct children are candidates; the first in child order wins.
TDirectoryNode* FindChildNode(const TDirectoryNode* node, std::string_view component);

// Appends a new child with `text` and no entry list after node's children.
TDirectoryNode* AppendChildNode(TDirectoryNode* node, std::string_view text);

// Told about every node added to a tree, before and after, so that a view
// can show a tree that grows while it is displayed.
class ITreeObserver {
  public:
    virtual void NodeAboutToBeAdded(const TDirectoryNode* parent, std::int32_t row) = 0;
    virtual void NodeAdded(TDirectoryNode* node) = 0;

  protected:
    ~ITreeObserver() = default;
};

// Finds or creates below `node` the chain of folder components of the archive
// name (split at backslashes only) and returns its last node; `node` itself
// when the name holds no backslash. Without a codec the name is read as
// Windows-1252; with one, only the separators `codec` finds split it.
TDirectoryNode* ForceDirectoryNode(TDirectoryNode* node, std::string_view name,
                                   ITreeObserver* observer = nullptr);
TDirectoryNode* ForceDirectoryNode(TDirectoryNode* node, std::string_view name, const TNameCodec& codec,
                                   ITreeObserver* observer = nullptr);

// Releases a tree of any depth without recursing once per level.
void FreeTree(std::unique_ptr<TDirectoryNode> root);

// The entries filed at `node` and below it, without recursing once per level:
// a node's own entries first, then each child's whole subtree in child order.
std::vector<std::int32_t> EntriesBelow(const TDirectoryNode& node);
// How many entries EntriesBelow gives, counted without gathering them.
std::int32_t CountEntriesBelow(const TDirectoryNode& node);

// The name after its last backslash (a colon does not count); the whole name
// without one, empty when it ends in one. Without a codec every backslash
// byte counts, as in Windows-1252.
std::string StripDirectory(std::string_view name);
std::string StripDirectory(std::string_view name, const TNameCodec& codec);

// The folder part of an archive name: up to and including its last backslash
// or colon; empty when it has neither. With a codec, only a backslash or colon
// that stands as a character of its own counts.
std::string_view DirectoryKey(std::string_view name);
std::string_view DirectoryKey(std::string_view name, const TNameCodec& codec);

// The file-name part of a path: after its last "/", backslash or colon; the
// whole path when it holds none of them.
std::string_view PathFileName(std::string_view path);
