// Writes the seed archives of a fuzz target: a handful of well-formed and
// slightly odd archives for the reader (open), names that try every way out
// of the destination folder for the extraction (extract). An extraction seed
// starts with the byte that chooses the code page of its names.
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

// Names whose backslash bytes are second bytes in the double-byte pages, and
// bytes without a character, each with the byte of its code page in front.
std::vector<std::string> CodePageSeeds() {
    const auto inPage = [](unsigned char page, const std::string& archive) {
        return std::string(1, static_cast<char>(page)) + archive;
    };
    return {
        inPage(5, rcftest::BuildSimple({{"\x83\\..\\..\\x", "1"},
                                        {"\x83\x5C\x81\x5B\x83\x58\\\x95\x5C\x8E\xA6.txt", "2"},
                                        {"a\\b\x83", "3"}})),
        inPage(8, rcftest::BuildSimple({{"\xA5\\..\\b", "1"}, {"\xA5\x5C\\\xB3\x5C", "2"}})),
        inPage(6, rcftest::BuildSimple({{"\x81\\..\\..\\c", "1"}, {"%41\\\x81", "2"}})),
        inPage(9, rcftest::BuildSimple({{"\xC0\xAE\xC0\xAE/\xC0\xAF", "1"}, {"50%\\x\xFF", "2"}})),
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
    std::vector<std::string> seeds = kind == "open" ? OpenSeeds() : ExtractSeeds();
    if (kind == "extract") {
        // Windows-1252 in front of the plain seeds, then the code-page seeds.
        for (std::string& seed : seeds)
            seed.insert(seed.begin(), '\0');
        for (std::string& seed : CodePageSeeds())
            seeds.push_back(std::move(seed));
    }
    for (std::size_t n = 0; n < seeds.size(); ++n)
        rcftest::WriteBytes(dir + "/seed" + std::to_string(n), seeds[n]);
    return 0;
}
