#pragma once

#include "core/archive/FileErrors.h"
#include "core/archive/uRcfReader.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Writes `bytes` as an archive file in `dir` and returns its path.
inline std::string WriteArchive(const rcftest::TempDir& dir, const std::string& bytes,
                                const std::string& name = "test.rcf") {
    const std::string path = dir.File(name);
    rcftest::WriteBytes(path, bytes);
    return path;
}

// Runs `action` and returns the message of the ECoreError it throws.
template <typename Action> std::string CoreErrorOf(Action&& action) {
    try {
        action();
    } catch (const ECoreError& error) {
        return error.what();
    }
    return "<no error>";
}

inline std::vector<std::string> NamesOf(const TRcfReader& reader) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < reader.Count(); ++i)
        names.push_back(reader.FileName(i));
    return names;
}
