/*
 * Runs one table of paths through several functions that open a path below a held folder, and
 * expects the same errno from them. CheckWay builds a tree with links that lead outside, opens the
 * cases in table order, then looks whether anything outside was made or changed. The component
 * walk is checked first, because the test ends early where the kernel lacks the call that the
 * second way needs.
 */
#include "core/platform/PosixOpenBeneath.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using TOpenWay = int (*)(int, std::string_view, int, mode_t);

struct TBeneathCase {
    std::string Relative;
    int Flags;
    int Errno; // 0: opens
};

constexpr int kRead = O_RDONLY;
constexpr int kFolder = O_PATH | O_DIRECTORY;
constexpr int kCreate = O_WRONLY | O_CREAT;

// Below `root`: a/b/file.txt, a/link -> outside folder, a/filelink ->
// outside file, a/dangling -> a missing outside file, plain.txt.
const TBeneathCase kCases[] = {
    {"plain.txt", kRead, 0},
    {"a/b/file.txt", kRead, 0},
    {"a//b/./file.txt", kRead, 0},
    {"a/b", kFolder, 0},
    {"", kFolder, 0},
    {"a/b/new.txt", kCreate, 0},
    {"a/link", kFolder, ELOOP},
    {"a/link/secret.txt", kRead, ELOOP},
    {"a/link/new.txt", kCreate, ELOOP},
    {"a/filelink", kRead, ELOOP},
    {"a/filelink", kCreate, ELOOP},
    {"a/dangling", kCreate, ELOOP},
    {"a/dangling", kFolder, ELOOP},
    {"plain.txt/x", kRead, ENOTDIR},
    {"plain.txt", kFolder, ENOTDIR},
    {"a/missing/x", kCreate, ENOENT},
    {"../outside/secret.txt", kRead, EXDEV},
    {"a/../../outside/secret.txt", kRead, EXDEV},
    {"/etc/passwd", kRead, EXDEV},
};

// Builds a fresh tree per call, since the a/b/new.txt case creates a file: in a shared tree, one
// left by an earlier way would satisfy the last check.
void CheckWay(TOpenWay open, const char* wayName) {
    rcftest::TempDir dir;
    const std::string root = dir.File("root");
    const std::string outside = dir.File("outside");
    fs::create_directories(root + "/a/b");
    fs::create_directories(outside);
    rcftest::WriteBytes(root + "/a/b/file.txt", "inside");
    rcftest::WriteBytes(root + "/plain.txt", "plain");
    rcftest::WriteBytes(outside + "/secret.txt", "outside");
    fs::create_directory_symlink(outside, root + "/a/link");
    fs::create_symlink(outside + "/secret.txt", root + "/a/filelink");
    fs::create_symlink(outside + "/made.txt", root + "/a/dangling");
    const int folder = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (const TBeneathCase& c : kCases) {
        errno = 0;
        const int handle = open(folder, c.Relative, c.Flags, 0666);
        // errno is taken before the close, which may change it. A handle counts as 0, so a path
        // that opens although it should fail shows up as a mismatch.
        const int error = handle < 0 ? errno : 0;
        if (handle >= 0) ::close(handle);
        EXPECT_EQ(error, c.Errno) << wayName << " " << c.Relative << ": " << std::strerror(error);
    }
    ::close(folder);
    // Nothing was made or changed outside.
    EXPECT_FALSE(fs::exists(outside + "/made.txt")) << wayName;
    // The a/link/new.txt case would create its file here if the link were followed.
    EXPECT_FALSE(fs::exists(outside + "/new.txt")) << wayName;
    EXPECT_EQ(rcftest::ReadBytes(outside + "/secret.txt"), "outside") << wayName;
    EXPECT_TRUE(fs::exists(root + "/a/b/new.txt")) << wayName;
}

TEST(OpenBeneath, BothWaysStayBelowTheFolderAndNeverFollowALink) {
    CheckWay(&OpenBeneathByComponents, "by components");
    // The kernel's way only where the kernel has it.
    const int probe = OpenBeneathByKernel(AT_FDCWD, ".", O_PATH | O_DIRECTORY);
    // errno still belongs to the probe, as nothing runs in between. The skip leaves the test at
    // once, but failures from the component walk still count.
    if (probe < 0 && errno == ENOSYS) GTEST_SKIP() << "this kernel has no openat2";
    if (probe >= 0) ::close(probe);
    CheckWay(&OpenBeneathByKernel, "by the kernel");
    CheckWay(&OpenBeneath, "chosen");
}

} // namespace
