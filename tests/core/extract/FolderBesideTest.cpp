#include "core/extract/FolderBeside.h"
#include "core/archive/FileErrors.h"
#include "testing/TempDir.h"
#include "tests/core/SystemReasons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TBesideCase {
    const char* Archive;
    std::vector<std::string> Taken; // names beside it already; a trailing "/" makes a folder
    const char* Made;
};

class FolderBesideTest : public ::testing::TestWithParam<TBesideCase> {};

TEST_P(FolderBesideTest, MakesTheFirstFreeName) {
    const TBesideCase& c = GetParam();
    rcftest::TempDir temp;
    std::ofstream(temp.File(c.Archive)) << "archive";
    for (const std::string& name : c.Taken) {
        if (name.ends_with('/'))
            fs::create_directory(temp.File(name.substr(0, name.size() - 1)));
        else
            std::ofstream(temp.File(name)) << "taken";
    }

    const std::string made = MakeFolderBeside(temp.File(c.Archive));

    EXPECT_EQ(made, temp.File(c.Made));
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_TRUE(fs::is_empty(made));
    // What stood there before is left as it was.
    for (const std::string& name : c.Taken) {
        if (!name.ends_with('/')) {
            EXPECT_TRUE(fs::is_regular_file(temp.File(name))) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FolderBesideTest,
    ::testing::Values(TBesideCase{"Game.rcf", {}, "Game"}, TBesideCase{"Game.RCF", {}, "Game"},
                      TBesideCase{"My.Game.rcf", {}, "My.Game"},
                      TBesideCase{"Game.rcf", {"Game/"}, "Game (2)"},
                      // A file of that name takes it as a folder would.
                      TBesideCase{"Game.rcf", {"Game"}, "Game (2)"},
                      TBesideCase{"Game.rcf", {"Game/", "Game (2)/", "Game (3)"}, "Game (4)"},
                      // Without an extension the archive itself has the name.
                      TBesideCase{"Game", {}, "Game (2)"}, TBesideCase{".rcf", {}, ".rcf (2)"}));

TEST(FolderBeside, NamesTheFolderThatCannotBeMade) {
    // The folder of a long-named archive exists, and the numbered name no
    // longer fits in a file name.
    rcftest::TempDir temp;
    const std::string stem(253, 'g');
    fs::create_directory(temp.File(stem));
    try {
        MakeFolderBeside(temp.File(stem + ".rcf"));
        ADD_FAILURE() << "no failure for a name longer than the host takes";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Path(), temp.File(stem + " (2)"));
        EXPECT_EQ(error.Reason(), rcftest::NameTooLongReason());
    }
}

} // namespace
