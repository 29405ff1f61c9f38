#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Whether a file name ends in ".rcf" in any ASCII case.
bool HasArchiveExtension(std::string_view fileName);

// Appends every file below the host folder `folder`, at any depth, whose name
// ends in .rcf in any case, sorted by path. Links to files count as the files;
// links to folders are not followed, so that no loop of links makes the walk
// endless. The error that stopped the walk, if any: what was found before it
// is appended all the same.
std::error_code FindArchivesBelow(const std::string& folder, std::vector<std::string>& found);
