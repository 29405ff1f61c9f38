/*
 * Checks that FindArchivesBelow appends the .rcf files under a folder to a list, and that its
 * result tests true only on failure.
 */
#include "core/tree/ArchivesBelow.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ArchivesBelowTest, FindsEveryArchiveAtAnyDepthInAnyCaseSortedByPath) {
    rcftest::TempDir temp;
    for (const char* folder : {"b", "a/deep/er", "c.rcf"})
        fs::create_directories(temp.File(folder));
    // Names with no extension, such as ".rcf" and "rcf", and the one ending in ".bak" must be left
    // out.
    for (const char* file : {"b/Z.RCF", "a/deep/er/x.Rcf", "a/one.rcf", "a/notes.txt", "a/.rcf", "b/rcf",
                             "top.rcf", "a/deep/m.rcf.bak"})
        std::ofstream(temp.File(file)) << "x";

    // The entry already there shows that results are appended and that sorting leaves earlier
    // content in place.
    std::vector<std::string> found{"kept"};
    EXPECT_FALSE(FindArchivesBelow(temp.Path(), found));

    // A folder named like an archive is no archive; what was there stays first.
    EXPECT_EQ(found, (std::vector<std::string>{"kept", temp.File("a/deep/er/x.Rcf"), temp.File("a/one.rcf"),
                                               temp.File("b/Z.RCF"), temp.File("top.rcf")}));
}

TEST(ArchivesBelowTest, AFolderThatCannotBeReadIsTheError) {
    rcftest::TempDir temp;
    std::vector<std::string> found;
    EXPECT_TRUE(FindArchivesBelow(temp.File("missing"), found));
    EXPECT_TRUE(found.empty());
}

} // namespace
