#pragma once

#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/archive/uRcfReader.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// What a stream gets of entry `index`: WriteEntryTo into a new file at
// `path`, which keeps the whole chunks before a read error; the error's
// message, or empty, in `error`.
inline std::string StreamedBytes(const TRcfReader& reader, std::int32_t index, const std::string& path,
                                 std::string& error) {
    {
        TFile stream = TFile::Create(path);
        error = CoreErrorOf([&] { reader.WriteEntryTo(index, stream.Handle()); });
        if (error == "<no error>") error.clear();
    }
    return rcftest::ReadBytes(path);
}

// The files a failed whole-file write may have left in `folder` under a
// temporary name.
inline std::vector<std::string> PartFilesIn(const std::string& folder) {
    std::vector<std::string> parts;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".part") parts.push_back(entry.path().filename().string());
    return parts;
}

inline std::vector<std::string> NamesOf(const TRcfReader& reader) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < reader.Count(); ++i)
        names.push_back(reader.FileName(i));
    return names;
}
