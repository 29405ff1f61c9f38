#pragma once

#include <string>
#include <vector>

namespace rcftest {

// The names in the folder `folder` (UTF-8, without "." and ".."), in no
// particular order; empty when it cannot be read. On Windows the system's
// own listing: std::filesystem there takes a name with a colon, which Wine
// keeps as a plain character, for a drive.
std::vector<std::string> FolderEntries(const std::string& folder);

} // namespace rcftest
