/*
 * Drives the program's cat command through RunCli and checks exit status, standard output and
 * standard error to the byte. Each test first writes its own archive through TArchiveDir, then
 * passes its path and an entry's name or index to the program. Found entries must come out
 * unaltered with a quiet standard error; refused ones must leave standard output empty. The last
 * test describes its archive by hand, because it needs a directory that disagrees with the data.
 */
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

namespace {

using clitest::Pattern;
using clitest::RunCli;
using clitest::TArchiveDir;

TEST(Cat, WritesExactlyTheEntrysBytesFoundByNameSlashOrIndex) {
    const std::string big = Pattern(61441, 1); // one whole copy chunk and one byte
    // The order here fixes the indexes used below: readme.txt is #0 and big.bin #1. The entry
    // named "#7" sits at index 3 of five, so only --name can reach it.
    TArchiveDir dir({{"readme.txt", "hello\n", 0},
                     {"data\\big.bin", big, 0},
                     {"data\\caf\xE9.txt", std::string("z\0z", 3), 0},
                     {"#7", "literal", 0},
                     {"empty", "", 0}});
    struct TCase {
        std::vector<std::string> Args;
        std::string Bytes;
    };
    const std::vector<TCase> cases = {
        {{"readme.txt"}, "hello\n"},
        {{"data\\big.bin"}, big},
        {{"data/big.bin"}, big},
        {{"data/caf\u00e9.txt"}, std::string("z\0z", 3)},
        {{"#1"}, big},
        {{"#0"}, "hello\n"},
        {{"--name", "#7"}, "literal"},
        {{"empty"}, ""},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args{"cat", dir.Archive()};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const auto run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 0) << c.Args.back() << ": " << run.Err;
        // Compared as a bool so that a failure prints a size and not 61441 raw bytes.
        EXPECT_TRUE(run.Out == c.Bytes) << c.Args.back() << ": " << run.Out.size() << " bytes";
        EXPECT_EQ(run.Err, "") << c.Args.back();
    }
}

TEST(Cat, RefusesWhatDoesNotNameExactlyOneEntry) {
    // "other" stands between the duplicates so that the listed indexes have a gap: #0 #2 #3.
    TArchiveDir dir({{"dup.txt", "1", 0}, {"other", "2", 0}, {"dup.txt", "3", 0}, {"dup.txt", "4", 0}});
    struct TCase {
        std::string Name;
        std::string Message;
    };
    // The twenty-digit index is larger than 64 bits can hold (at most 18446744073709551615), yet
    // the message must repeat it as typed, not wrapped round.
    const std::vector<TCase> cases = {
        {"dup.txt", "vaultscope-cli: 3 entries are named \"dup.txt\": #0 #2 #3; name one by its index\n"},
        {"missing", "vaultscope-cli: no entry is named \"missing\"\n"},
        {"#4", "vaultscope-cli: there is no entry #4: the archive has 4 entries, #0 to #3\n"},
        {"#99999999999999999999",
         "vaultscope-cli: there is no entry #99999999999999999999: the archive has 4 "
         "entries, #0 to #3\n"},
        {"\u4e2d", "vaultscope-cli: \"\u4e2d\" cannot be an archive name: it holds a character outside "
                   "Windows-1252\n"},
#ifndef _WIN32
        // Malformed UTF-8, here an overlong "/", is refused as well. (A
        // Windows command line is UTF-16: such bytes never reach a program.)
        {"a\xC0\xAF"
         "b",
         "vaultscope-cli: \"a\\xc0\\xafb\" cannot be an archive name: it holds a character outside "
         "Windows-1252\n"},
#endif
    };
    for (const TCase& c : cases) {
        const auto run = RunCli({"cat", dir.Archive(), c.Name});
        EXPECT_EQ(run.ExitCode, 1) << c.Name;
        EXPECT_EQ(run.Out, "") << c.Name;
        EXPECT_EQ(run.Err, c.Message);
    }
    // A duplicate is reachable through its index.
    EXPECT_EQ(RunCli({"cat", dir.Archive(), "#2"}).Out, "3");
}

TEST(Cat, DataCutShortEndAfterTheWholeChunksWithTheReadersMessage) {
    // An entry of 100000 bytes whose data stop 10 bytes early.
    const std::string data = Pattern(99990, 2);
    rcftest::ArchiveDesc desc;
    // The directory promises 100000 bytes at offset 200, while the blob placed there has 99990.
    desc.Directory = {{0, 200, 100000}};
    desc.Names = {rcftest::NameRecord::Of("cut.bin")};
    desc.NameTableOffset = 60 + 12;
    desc.Blobs = {{200, data}};
    TArchiveDir dir(desc);
    const auto run = RunCli({"cat", dir.Archive(), "cut.bin"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "vaultscope-cli: Stream-Lesefehler\n");
    // The second chunk would need 100000 - 61440 = 38560 bytes but only 38550 are left, so nothing
    // of it may be written.
    EXPECT_TRUE(run.Out == data.substr(0, 61440)) << run.Out.size() << " bytes";
}

} // namespace
