// Writes the seed archives of a fuzz target: a handful of well-formed and
// slightly odd archives for the reader (open), names that try every way out
// of the destination folder for the extraction (extract).
#include "testing/RcfBuilder.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

using rcftest::ArchiveDesc;
using rcftest::NameRecord;

std::vector<std::string> OpenSeeds() {
    ArchiveDesc odd;
    odd.Directory = {{1, 50, 4}, {2, 50, 0}, {3, 10, 9}, {4, 50, 1}};
    odd.Names = {NameRecord{0, ""}, NameRecord{-3, ""}, NameRecord::Of(std::string("n\0\x80\\x", 5)),
                 NameRecord{9, "abc"}};
    ArchiveDesc early;
    early.Directory = {{0, 0, 1000}};
    early.Names = {NameRecord::Of("x:y\\..\\z")};
    early.NameTableOffset = 60 + 12;
    return {rcftest::BuildSimple({}), rcftest::BuildSimple({{"readme.txt", "hello"}}),
            rcftest::BuildSimple({{"a\\b\\c.txt", "abc"}, {"a\\d.bin", std::string(300, 'x')}, {"e", ""}}),
            rcftest::Build(odd), rcftest::Build(early)};
}

std::vector<std::string> ExtractSeeds() {
    ArchiveDesc cut;
    cut.Directory = {{0, 200, 70000}, {0, 100, 3}};
    cut.Names = {NameRecord::Of("dir\\cut.bin"), NameRecord::Of("dir\\ok.txt")};
    cut.NameTableOffset = 60 + 24;
    cut.Blobs = {{100, "ok!"}, {200, std::string(1000, 'c')}};
    return {
        rcftest::BuildSimple({{"..\\x.txt", "1"}, {"a\\..\\..\\x", "2"}, {"a/../../y", "3"}, {"..", "4"}}),
        rcftest::BuildSimple(
            {{"\\etc\\abs.txt", "1"}, {"/etc/abs2", "2"}, {".\\dot", "3"}, {"c\\.\\d", "4"}}),
        rcftest::BuildSimple({{std::string("nul\0\\..\\x", 9), "1"}, {"ok", "2"}}),
        rcftest::BuildSimple({{"a\\b", "file"}, {"a\\b\\c", "below a file"}, {"a", "over a folder"}}),
        rcftest::BuildSimple(
            {{"\xC4rger\\\x80uro.txt", "code page"}, {"x:y.txt", "colon"}, {"end\\", "empty"}}),
        rcftest::BuildSimple(
            {{"d\\e\\f\\g\\h\\i\\j\\k.txt", "deep"}, {"d\\e\\f2\\l.txt", "side"}, {"d\\m", "m"}}),
        rcftest::Build(cut),
    };
}

} // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "open" && kind != "extract") {
        std::cerr << "usage: make_fuzz_seeds open|extract DIR\n";
        return 2;
    }
    const std::string dir = argv[2];
    const std::vector<std::string> seeds = kind == "open" ? OpenSeeds() : ExtractSeeds();
    for (std::size_t n = 0; n < seeds.size(); ++n)
        rcftest::WriteBytes(dir + "/seed" + std::to_string(n), seeds[n]);
    return 0;
}
