/*
 * Checks that ForceDirectories makes each missing folder of a path, accepts those that exist and
 * stays silent when a file blocks the way. Success is read from the file system afterwards.
 */
#include "core/archive/FileLayer.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(ForceDirectories, MakesWhatIsMissingAndLeavesTheRest) {
    rcftest::TempDir dir;
    struct Case {
        std::string Asked;    // below the temporary folder
        std::string Expected; // a folder that must exist afterwards
    };
    // The cases share one temporary folder and build on each other: "a/b/e" adds to the chain that
    // "a/b/c/d" made, so their order matters.
    const Case cases[] = {
        {"one", "one"},           {"a/b/c/d", "a/b/c/d"}, {"a/b/e", "a/b/e"}, // below an existing chain
        {"a/b", "a/b"},                                                       // exists already
        {"t//u///v///", "t/u/v"}, // doubled and trailing separators
        {"a/b/c/d/", "a/b/c/d"},
    };
    for (const Case& c : cases) {
        ForceDirectories(dir.File(c.Asked));
        EXPECT_TRUE(DirectoryExists(dir.File(c.Expected))) << c.Asked;
    }
}

TEST(ForceDirectories, AFileInTheWayIsLeftAloneAndNothingIsThrown) {
    rcftest::TempDir dir;
    rcftest::WriteBytes(dir.File("file"), "keep");
    ForceDirectories(dir.File("file/sub/deeper"));
    // Here the file is the last component itself, not a parent.
    ForceDirectories(dir.File("file"));
    EXPECT_EQ(rcftest::ReadBytes(dir.File("file")), "keep");
    EXPECT_FALSE(DirectoryExists(dir.File("file/sub")));
}

} // namespace
