#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One folder of the loaded archive. Text and name components are raw archive
// bytes (Windows-1252); they are converted only where they are shown.
struct TDirectoryNode {
    std::string Text;
    TDirectoryNode* Parent = nullptr;
    // Position of this node among its parent's children (0 for the root).
    std::int32_t Row = 0;
    // In creation order; nothing ever re-orders them.
    std::vector<std::unique_ptr<TDirectoryNode>> Children;
    // Absent until the first entry is filed here; entry indices ascending.
    std::unique_ptr<std::vector<std::int32_t>> Entries;
    // Glyph shown while the node is not selected (0 open, 1 closed folder).
    std::uint8_t ImageIndex = 0;
};
