/*
 * Checks the exact output of list in its plain, --null, --long and --json forms, and the folder
 * view of tree. Archives are built with known names, sizes and offsets, and RunCli's output is
 * compared as text or parsed as JSON. Names are stored as Windows-1252 bytes and printed as UTF-8,
 * so the expected strings differ from the stored ones wherever a byte is above 0x7F.
 */
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using clitest::RunCli;
using clitest::TArchiveDir;

// "Café" in Windows-1252, and a name with the euro sign (0x80).
const std::string kCafe = "text\\Caf\xE9.txt";
// The escape ends before "u", which is no hexadecimal digit. With an "e" after it, that letter
// would be read as part of the number.
const std::string kEuro = "\x80uro";

TEST(List, PrintsNamesInEntryIndexOrderAsUtf8WithBackslashes) {
    // Directory records out of offset order: entry indices follow the
    // offsets, and so does the listing.
    rcftest::ArchiveDesc desc;
    desc.Directory = {{0, 300, 1}, {0, 100, 1}, {0, 200, 1}};
    // The first name belongs to the record at offset 100, which stands second in the directory.
    // Were names paired in directory order, Café.txt would belong to offset 300 and be listed
    // last.
    desc.Names = {rcftest::NameRecord::Of(kCafe), rcftest::NameRecord::Of("a\\b\\c"),
                  rcftest::NameRecord::Of(kEuro)};
    desc.Blobs = {{100, "x"}, {200, "y"}, {300, "z"}};
    TArchiveDir dir(desc);

    const auto run = RunCli({"list", dir.Archive()});
    EXPECT_EQ(run.ExitCode, 0);
    // Names pair with records in offset order: b, c, a.
    EXPECT_EQ(run.Out, "text\\Caf\u00e9.txt\na\\b\\c\n\u20acuro\n");
    EXPECT_EQ(run.Err, "");

    const auto nul = RunCli({"list", "--null", dir.Archive()});
    // Built by count, because the literal "\0" converts to an empty string. The zero byte follows
    // each name, the last included, in place of the line end.
    const std::string zero(1, '\0');
    EXPECT_EQ(nul.Out, "text\\Caf\u00e9.txt" + zero + "a\\b\\c" + zero + "\u20acuro" + zero);
}

TEST(List, LongAlignsIndexSizeOffsetAndIdent) {
    TArchiveDir dir(
        {{"a.txt", "hello", 0x1234ABCD}, {"big\\b.bin", std::string(70000, 'b'), 7}, {"e", "", 0}});
    // Numbers are right-aligned to the widest value in their column: 70000 and 70101 make size and
    // offset five wide. The empty entry has an offset too, just behind the data before it.
    const auto run = RunCli({"list", "--long", dir.Archive()});
    EXPECT_EQ(run.ExitCode, 0);
    // Offsets: 60 + 3 * 12 = 96, then 101, then 70101.
    EXPECT_EQ(run.Out, "0      5     96  0x1234ABCD  a.txt\n"
                       "1  70000    101  0x00000007  big\\b.bin\n"
                       "2      0  70101  0x00000000  e\n");
}

TEST(List, JsonCarriesEveryFieldAndTheRawNameBytes) {
    // Length 16 counts the zero byte and the trailing backslash, which the literal alone would not
    // carry past the zero. The name then ends in a file part with the euro sign.
    const std::string hostile = std::string("line\nbreak\0zero\\", 16) + kEuro;
    TArchiveDir dir({{kCafe, "abc", 42}, {hostile, "", 0}});
    const auto run = RunCli({"list", "--json", dir.Archive()});
    // The test stops here on failure, since parsing an output that is not JSON would throw.
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto doc = nlohmann::json::parse(run.Out);
    EXPECT_EQ(doc["archive"], dir.Archive());
    EXPECT_EQ(doc["fileSize"], rcftest::ReadBytes(dir.Archive()).size());
    EXPECT_EQ(doc["count"], 2);
    ASSERT_EQ(doc["entries"].size(), 2u);
    const auto& first = doc["entries"][0];
    EXPECT_EQ(first["index"], 0);
    EXPECT_EQ(first["name"], "text\\Caf\u00e9.txt");
    EXPECT_EQ(first["nameBytes"], "746578745c436166e92e747874");
    EXPECT_EQ(first["size"], 3);
    EXPECT_EQ(first["offset"], 60 + 2 * 12);
    EXPECT_EQ(first["ident"], 42);
    const auto& second = doc["entries"][1];
    EXPECT_EQ(second["name"], std::string("line\nbreak\0zero\\", 16) + "\u20acuro");
    // The stored byte 80 appears here, whereas "name" holds the euro sign it decodes to. The line
    // break and zero byte survive in both fields.
    EXPECT_EQ(second["nameBytes"], "6c696e650a627265616b007a65726f5c8075726f");
}

// An empty archive is no error: the text modes print nothing and exit 0, while JSON still yields a
// document with an empty array.
TEST(List, EmptyArchiveListsNothing) {
    TArchiveDir dir(std::vector<rcftest::FileDescription>{});
    for (const char* mode : {"--long", "--null"}) {
        const auto run = RunCli({"list", mode, dir.Archive()});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Out, "");
    }
    const auto json = RunCli({"list", "--json", dir.Archive()});
    EXPECT_EQ(nlohmann::json::parse(json.Out)["entries"], nlohmann::json::array());
}

TEST(Tree, ShowsFoldersInLoadOrderWithTheirOwnFileCounts) {
    // Siblings stand in the order of their first entry, not alphabetically;
    // case makes two folders; a colon is part of a component.
    TArchiveDir dir({{"zeta\\1", "", 0},
                     {"top.txt", "", 0},
                     {"alpha\\deep\\er\\2", "", 0},
                     {"zeta\\3", "", 0},
                     {"Zeta\\4", "", 0},
                     {"alpha\\b:c\\5", "", 0},
                     {std::string("caf\xE9\\6"), "", 0}});
    // A folder counts only files directly in it: alpha has 0 although two entries lie deeper, and
    // zeta has 2 from entries 0 and 3. Subfolders follow their parent at once, so b:c (entry 5) is
    // printed before Zeta (entry 4).
    const auto run = RunCli({"tree", dir.Archive()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "archive.rcf (1)\n"
                       "  zeta (2)\n"
                       "  alpha (0)\n"
                       "    deep (0)\n"
                       "      er (1)\n"
                       "    b:c (1)\n"
                       "  Zeta (1)\n"
                       "  caf\u00e9 (1)\n");
}

} // namespace
