#pragma once

#include "bench/archive/BenchArchive.h"
#include "core/archive/uRcfReader.h"
#include "core/tree/DirectoryTree.h"
#include "testing/RcfBuilder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace browserbench {

// Lets the window's jobs run until none is left: a load returns at once and
// goes on on a worker.
template <class TWindow> void WaitUntilIdle(TWindow& window) {
    while (window.Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

inline void UseOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

// The names of the big folder: word-like, mixed case, some with hyphens, in
// no particular order, as a game's texture folder might hold them.
inline std::vector<std::string> BigFolderNames() {
    static const char* const kWords[] = {"stone", "Stone", "grass", "bark", "co-op", "water", "Lava",
                                         "sky",   "door",  "wall",  "Roof", "floor", "tile",  "iron"};
    std::vector<std::string> names;
    names.reserve(100000);
    std::uint32_t state = 12345;
    char name[64];
    for (int i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        std::snprintf(name, sizeof name, "%s_%s-%05u_%d.dds", kWords[(state >> 8) % 14],
                      kWords[(state >> 16) % 14], (state >> 3) % 100000u, i);
        names.push_back(name);
    }
    return names;
}

// Builds the archive at `path` unless an earlier run left it there.
template <class FFiles> std::string WrittenOnce(const std::string& path, FFiles&& files) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return path;
    const std::string temp = path + ".part";
    rcftest::WriteBytes(temp, rcftest::BuildSimple(files()));
    std::rename(temp.c_str(), path.c_str());
    return path;
}

// An archive with one folder of 100,000 files ("big") and one small folder.
inline std::string BigFolderArchive() {
    return WrittenOnce("/tmp/vaultscope-bench-bigfolder.rcf", [] {
        std::vector<rcftest::FileDescription> files;
        files.push_back({"small\\one.txt", "1"});
        for (const std::string& name : BigFolderNames())
            files.push_back({"big\\" + name, ""});
        return files;
    });
}

// The reader benchmark's million entries with each folder's files together,
// as archives built from a folder tree usually keep them. The reader's own
// archive deals its entries out to the 20,000 folders in turn, so no two
// neighbours share a folder.
inline std::string GroupedMillionEntryArchive() {
    return WrittenOnce("/tmp/vaultscope-bench-1m-grouped.rcf", [] {
        TRcfReader reader;
        reader.Open(MillionEntryArchive());
        std::vector<rcftest::FileDescription> files;
        files.reserve(static_cast<std::size_t>(reader.Count()));
        for (std::int32_t i = 0; i < reader.Count(); ++i)
            files.push_back({reader.FileName(i), "", static_cast<std::uint32_t>(i)});
        std::stable_sort(files.begin(), files.end(),
                         [](const rcftest::FileDescription& a, const rcftest::FileDescription& b) {
                             return DirectoryKey(a.Name) < DirectoryKey(b.Name);
                         });
        return files;
    });
}

} // namespace browserbench
