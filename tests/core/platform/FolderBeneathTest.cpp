/*
 * Checks the platform calls that hold a folder by handle and then open, create or examine entries
 * relative to that handle. Each test builds a small tree in a temporary folder, holds its root
 * with HoldFolder and hands the descriptor to the call under test. Handles of the root and of
 * folders opened below it go into THeld, which closes them when the scope ends. Where links cannot
 * be made, the tests that need them run their other assertions first and only then report
 * themselves as skipped.
 */
#include "core/platform/PlatformFiles.h"
#include "core/platform/PlatformFolders.h"
#include "testing/Links.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder held for the test's life.
class THeld {
  public:
    explicit THeld(int handle) : FHandle(handle) {}
    // A negative handle stands for a failed opening and is not closed, so the result of an opening
    // can be wrapped before it is known to have succeeded.
    ~THeld() {
        if (FHandle >= 0) CloseDescriptor(FHandle);
    }
    // A copy would hold the same descriptor, and both destructors would close it.
    THeld(const THeld&) = delete;
    THeld& operator=(const THeld&) = delete;
    int Get() const { return FHandle; }

  private:
    int FHandle;
};

struct TBeneathCase {
    const char* Relative;
    TFolderOpening End;
};

// in/a/b a folder chain, in/file a file, in/link a link to the folder
// outside (where the system makes links).
TEST(FolderBeneath, EachPathBelowTheHeldFolderIsOpenedOrRefusedAsWhatItIs) {
    rcftest::TempDir temp;
    const std::string in = temp.File("in");
    fs::create_directories(in + "/a/b");
    fs::create_directories(temp.File("outside/b"));
    rcftest::WriteBytes(in + "/file", "x");
    const bool links = rcftest::SystemMakesLinks();
    if (links) {
        ASSERT_TRUE(rcftest::MakeSymbolicLink(temp.File("outside"), in + "/link", true));
    }
    std::vector<TBeneathCase> cases = {
        {"", TFolderOpening::Opened},         {"a", TFolderOpening::Opened},
        {"a/b", TFolderOpening::Opened},      {"a//./b/", TFolderOpening::Opened},
        {"missing", TFolderOpening::Missing}, {"a/missing/b", TFolderOpening::Missing},
        {"file", TFolderOpening::Failed},     {"file/b", TFolderOpening::Failed},
        {"..", TFolderOpening::Failed},
    };
    if (links) {
        cases.push_back({"link", TFolderOpening::SymbolicLink});
        // The target has a folder b of its own, so a walk that followed the link would end as
        // Opened; the expected SymbolicLink shows that a link is refused in the middle of a path
        // as well as at its end.
        cases.push_back({"link/b", TFolderOpening::SymbolicLink});
    }
    // Declared after temp, so it is closed before temp's destructor runs.
    const THeld folder(HoldFolder(in));
    ASSERT_GE(folder.Get(), 0);
    for (const TBeneathCase& c : cases) {
        SCOPED_TRACE(c.Relative);
        const TFolderHandle opened = OpenFolderBeneath(folder.Get(), c.Relative);
        // Takes the handle over ahead of the checks, so it is closed at the end of each round
        // whether or not they hold.
        const THeld reached(opened.Handle);
        EXPECT_EQ(opened.End, c.End);
        EXPECT_EQ(opened.Handle >= 0, c.End == TFolderOpening::Opened);
    }
    if (!links) GTEST_SKIP() << rcftest::kNoLinksHere << ": the cases of links did not run";
}

TEST(FolderBeneath, FoldersAreMadeOnceAndLinksToldFromWhatTheyLeadTo) {
    rcftest::TempDir temp;
    const THeld folder(HoldFolder(temp.Path()));
    ASSERT_GE(folder.Get(), 0);
    EXPECT_EQ(MakeFolderIn(folder.Get(), "new"), TFolderMaking::Made);
    EXPECT_EQ(MakeFolderIn(folder.Get(), "new"), TFolderMaking::Existed);
    // Only the last part of a path is made: the parent "missing" does not exist and is not created
    // on the way.
    EXPECT_EQ(MakeFolderIn(folder.Get(), "missing/new"), TFolderMaking::Failed);
    EXPECT_TRUE(fs::is_directory(temp.File("new")));
    EXPECT_FALSE(IsLinkIn(folder.Get(), "new"));
    EXPECT_FALSE(IsLinkIn(folder.Get(), "missing"));
    EXPECT_FALSE(IsLinkIn(folder.Get(), ""));
    if (!rcftest::SystemMakesLinks()) GTEST_SKIP() << rcftest::kNoLinksHere;
    ASSERT_TRUE(rcftest::MakeSymbolicLink(temp.File("new"), temp.File("link"), true));
    // The link leads to "new", for which the same call gave false above, so the answer is about
    // the entry itself and not its target.
    EXPECT_TRUE(IsLinkIn(folder.Get(), "link"));
}

#ifdef _WIN32
// A folder on the way is held without FILE_SHARE_DELETE: while the walk
// holds it, nobody renames it and puts a link in its place.
TEST(FolderBeneath, AHeldFolderCannotBeRenamed) {
    rcftest::TempDir temp;
    fs::create_directories(temp.File("in/a"));
    const THeld folder(HoldFolder(temp.File("in")));
    ASSERT_GE(folder.Get(), 0);
    {
        const TFolderHandle held = OpenFolderBeneath(folder.Get(), "a");
        const THeld reached(held.Handle);
        ASSERT_EQ(held.End, TFolderOpening::Opened);
        std::error_code error;
        // The overload with an error code returns the refusal as a value; the other one would
        // throw and end the test here.
        fs::rename(temp.File("in/a"), temp.File("in/moved"), error);
        EXPECT_TRUE(error) << "a held folder was renamed";
        EXPECT_TRUE(fs::is_directory(temp.File("in/a")));
    }
    // The inner block has closed the handle of "a", so the same rename now succeeds although the
    // parent "in" is still held.
    fs::rename(temp.File("in/a"), temp.File("in/moved"));
    EXPECT_TRUE(fs::is_directory(temp.File("in/moved")));
}
#endif

} // namespace
