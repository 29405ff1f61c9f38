// Writes a handful of well-formed and slightly odd archives as fuzz seeds.
#include "testing/RcfBuilder.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    using rcftest::ArchiveDesc;
    using rcftest::NameRecord;
    int n = 0;
    auto put = [&](const std::string& bytes) {
        rcftest::WriteBytes(dir + "/seed" + std::to_string(n++), bytes);
    };
    put(rcftest::BuildSimple({}));
    put(rcftest::BuildSimple({{"readme.txt", "hello"}}));
    put(rcftest::BuildSimple({{"a\\b\\c.txt", "abc"}, {"a\\d.bin", std::string(300, 'x')}, {"e", ""}}));
    ArchiveDesc odd;
    odd.Directory = {{1, 50, 4}, {2, 50, 0}, {3, 10, 9}, {4, 50, 1}};
    odd.Names = {NameRecord{0, ""}, NameRecord{-3, ""}, NameRecord::Of(std::string("n\0\x80\\x", 5)),
                 NameRecord{9, "abc"}};
    put(rcftest::Build(odd));
    ArchiveDesc early;
    early.Directory = {{0, 0, 1000}};
    early.Names = {NameRecord::Of("x:y\\..\\z")};
    early.NameTableOffset = 60 + 12;
    put(rcftest::Build(early));
    return 0;
}
