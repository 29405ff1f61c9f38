#include "core/archive/FileLayer.h"
#include "core/platform/PlatformFiles.h"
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

// Paths longer than Windows' MAX_PATH of 260 are made and written like any:
// the platform layer gives the system its long form.
TEST(ForceDirectories, PathsLongerThanTheOldLimitAreMadeAndWritten) {
    rcftest::TempDir dir;
    constexpr std::size_t kComponents = 12;
    std::string path = dir.Path();
    for (std::size_t i = 0; i < kComponents; ++i)
        path += "/" + std::string(30, static_cast<char>('a' + i));
    ForceDirectories(path);
    ASSERT_TRUE(DirectoryExists(path));
    const std::string file = path + "/" + std::string(40, 'f') + ".bin";
    ASSERT_GT(file.size(), 400u);
    WriteWholeFile(file, nullptr, [](int output) { WriteAllTo(output, "long", 4); });
    const TFile written = TFile::OpenRead(file);
    EXPECT_EQ(written.Size(), 4u);
    char bytes[4] = {};
    written.ReadExactAt(bytes, sizeof bytes, 0);
    EXPECT_EQ(std::string(bytes, sizeof bytes), "long");
}

} // namespace
