#pragma once

#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <string>
#include <vector>

namespace browsertest {

// Writes an archive whose entry index i is the i-th name (each entry holding
// its own name as data) and returns its path.
inline std::string WriteArchive(const rcftest::TempDir& dir, const std::string& fileName,
                                const std::vector<std::string>& names) {
    std::vector<rcftest::FileDescription> files;
    files.reserve(names.size());
    for (const std::string& name : names)
        files.push_back({name, name, 0});
    const std::string path = dir.File(fileName);
    rcftest::WriteBytes(path, rcftest::BuildSimple(files));
    return path;
}

} // namespace browsertest
