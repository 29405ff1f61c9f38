#pragma once

#include "core/tree/Archive.h"

#include <cstdint>
#include <string_view>

// The node of a folder typed on the command line (UTF-8): components
// separated by backslashes, or by slashes when it holds no backslash;
// separators at either end do not count, and none at all, or only separators,
// name the root. Each component is written in the code page of the
// archive's names. Null when the archive has no such folder.
const TDirectoryNode* FindFolder(const TArchive& archive, std::string_view typed);

// Number of folder nodes below `node`, `node` itself not counted.
std::int64_t CountFolders(const TDirectoryNode& node);
