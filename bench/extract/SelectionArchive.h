#pragma once

#include "testing/RcfBuilder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace selectionbench {

// The files each shape of selection covers.
inline constexpr int kSelected = 50000;

// 100,000 files of 1-4 KiB, each folder's files together:
//
//   sounds\effects\...          50,000 files in one folder
//   textures\<kind>\<set>\...   50,000 files in 500 folders of 100
inline std::vector<rcftest::FileDescription> ArchiveFiles() {
    static const char* const kKinds[] = {"stone", "wood", "metal", "cloth", "glass",
                                         "water", "skin", "bark",  "sand",  "ice"};
    std::vector<rcftest::FileDescription> files;
    files.reserve(2 * kSelected);
    std::uint32_t state = 20270102;
    const auto data = [&state] {
        state = state * 1664525u + 1013904223u;
        return std::string(1024 + (state >> 8) % 3073, static_cast<char>('a' + state % 26));
    };
    char name[96];
    for (int i = 0; i < kSelected; ++i) {
        std::snprintf(name, sizeof name, "sounds\\effects\\hit_%05d.wav", i);
        files.push_back({name, data()});
    }
    for (int i = 0; i < kSelected; ++i) {
        std::snprintf(name, sizeof name, "textures\\%s\\set%02d\\%s_%05d.dds", kKinds[i / 5000], i / 100 % 50,
                      kKinds[i / 5000], i);
        files.push_back({name, data()});
    }
    return files;
}

// The text typed into the filter with "All folders" checked: it matches the
// names of the textures subtree and no other.
inline constexpr const char* kAllFoldersText = "textures\\";

} // namespace selectionbench
