/*
 * Tests how a new file takes the place of whatever stands at its name. Per case, the main test
 * builds a folder with one kind of obstacle at "name", runs PutInPlace on it, and compares the
 * result with the expected outcome. It then checks that no part file stayed in the folder and that
 * the file outside is unchanged. A second test, not built on Windows, repeats the write under a
 * restrictive umask.
 */
#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/platform/PlatformFiles.h"
#include "core/platform/PlatformFolders.h"
#include "testing/Links.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// Refused means that EFCreateError was thrown; LeftAlone means that PutInPlace returned true for a
// link without throwing.
enum class TOutcome { Written, Refused, LeftAlone };

struct TCreateCase {
    const char* What;
    TOutcome Outcome;
};

// 33 characters against the 3 of kNew: if the new bytes went into the old file without cutting it,
// a tail of 30 would remain and the comparison would fail.
const std::string kOld = "old contents, longer than the new";
const std::string kNew = "new";

// What stands at the name before the file is put there, one kind per case.
void PrepareCase(const std::string& what, const std::string& folder) {
    const std::string at = folder + "/name";
    if (what == "nothing") return;
    if (what == "a longer file") rcftest::WriteBytes(at, kOld);
    if (what == "a read-only file") {
        rcftest::WriteBytes(at, kOld);
        fs::permissions(at, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // Both start as a plain file. The test itself then opens the one as the protected file and
    // takes a shared lock on the other.
    if (what == "the protected file" || what == "a file another reader holds") rcftest::WriteBytes(at, kOld);
    if (what == "a folder") fs::create_directory(at);
}

bool IsLinkCase(const std::string& what) {
    return what == "a link to a file outside" || what == "a dangling link";
}

// Does nothing for the cases without a link, so the test can call it after PrepareCase every time.
// The dangling link points to outside + ".missing", which the test later expects not to exist.
void PrepareLink(const std::string& what, const std::string& folder, const std::string& outside) {
    const std::string at = folder + "/name";
    if (what == "a link to a file outside") {
        EXPECT_TRUE(rcftest::MakeSymbolicLink(outside, at, false));
    }
    if (what == "a dangling link") {
        EXPECT_TRUE(rcftest::MakeSymbolicLink(outside + ".missing", at, false));
    }
}

// What extraction does at a name it may replace: a look at what stands there,
// then the file written beside it and put in its place. True when a link
// stands there, which is left alone.
bool PutInPlace(int folder, const std::string& at, const TFile* protect) {
    // The look comes before the part file is made, so a link returns with nothing to clean up.
    if (CheckReplaceable(folder, "name", at, protect) == TReplaceable::SymbolicLink) return true;
    TPartFile part = TPartFile::CreateIn(folder, at);
    WriteAllTo(part.Handle(), kNew.data(), kNew.size());
    part.PlaceReplacing("name", at);
    return false;
}

TEST(PartFile, NewFilesAreMadeAndOnlyFilesThatMayGoAreReplaced) {
    const TCreateCase cases[] = {
        {"nothing", TOutcome::Written},
        {"a longer file", TOutcome::Written},
        {"a read-only file", TOutcome::Refused},
        {"the protected file", TOutcome::Refused},
        {"a file another reader holds", TOutcome::Refused},
        {"a folder", TOutcome::Refused},
        {"a link to a file outside", TOutcome::LeftAlone},
        {"a dangling link", TOutcome::LeftAlone},
    };
    // Gathered and reported after the loop, because GTEST_SKIP returns from the test and would
    // drop the cases that follow.
    std::string unmade; // the cases of links where the system makes none
    for (const TCreateCase& c : cases) {
        SCOPED_TRACE(c.What);
        rcftest::TempDir temp;
        const std::string folder = temp.File("in");
        const std::string outside = temp.File("outside.txt");
        fs::create_directory(folder);
        rcftest::WriteBytes(outside, kOld);
        if (IsLinkCase(c.What) && !rcftest::SystemMakesLinks()) {
            unmade += std::string(c.What) + "; ";
            continue;
        }
        PrepareCase(c.What, folder);
        PrepareLink(c.What, folder, outside);
        const std::string at = folder + "/name";
        std::optional<TFile> protect;
        // This case hands the open file to PutInPlace. The one with another reader passes nullptr,
        // so there only the lock can cause the refusal.
        if (std::string(c.What) == "the protected file") protect = TFile::OpenRead(at);
        std::optional<TFile> otherReader;
        if (std::string(c.What) == "a file another reader holds") {
            otherReader = TFile::OpenRead(at);
            // otherReader lives to the end of this round, so the lock is still held while
            // PutInPlace runs.
            otherReader->TakeSharedLock();
        }
        const int handle = HoldFolder(folder);
        ASSERT_GE(handle, 0);

        bool written = false;
        bool refused = false;
        bool link = false;
        try {
            link = PutInPlace(handle, at, protect ? &*protect : nullptr);
            written = !link;
        } catch (const EFCreateError& error) {
            refused = true;
            // PutInPlace is given the bare "name" as well as the full path; the message must show
            // the full one.
            EXPECT_NE(std::string(error.what()).find(at), std::string::npos) << error.what();
        }
        CloseDescriptor(handle);

        switch (c.Outcome) {
        case TOutcome::Written:
            EXPECT_TRUE(written);
            EXPECT_EQ(rcftest::ReadBytes(at), kNew);
            break;
        case TOutcome::Refused:
            EXPECT_TRUE(refused);
            // In the folder case there is no file to read, so only the refusal counts.
            if (fs::is_regular_file(at)) {
                EXPECT_EQ(rcftest::ReadBytes(at), kOld);
            }
            break;
        case TOutcome::LeftAlone:
            EXPECT_FALSE(refused);
            EXPECT_TRUE(link);
            // symlink_status looks at the link itself; a status that follows links would report
            // the target, or nothing for a dangling one.
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at)));
            EXPECT_FALSE(fs::exists(outside + ".missing"));
            break;
        }
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".part") << "a part file stayed";
        EXPECT_EQ(rcftest::ReadBytes(outside), kOld);
    }
    // The other cases ran; these could not.
    if (!unmade.empty()) GTEST_SKIP() << rcftest::kNoLinksHere << ": " << unmade;
}

#ifndef _WIN32
// Windows has no umask.
// A restrictive umask makes a new file read-only on disk, yet it is ours to
// write: the create must not take it for a read-only file that was there.
TEST(PartFile, ANewFileIsWrittenWhateverTheUmask) {
    rcftest::TempDir temp;
    const int handle = HoldFolder(temp.Path());
    ASSERT_GE(handle, 0);
    // 0277 takes away the owner's write bit and everything for the others: a create mode of 0666
    // becomes 0400. The mask holds for the whole process, so it is put back before the checks.
    const mode_t previous = ::umask(0277);
    // Starts as true so that a throw, which skips the assignment, also fails the check below.
    bool link = true;
    EXPECT_NO_THROW(link = PutInPlace(handle, temp.File("name"), nullptr));
    ::umask(previous);
    CloseDescriptor(handle);
    EXPECT_FALSE(link);
    EXPECT_EQ(rcftest::ReadBytes(temp.File("name")), kNew);
}
#endif

} // namespace
