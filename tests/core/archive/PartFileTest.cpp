#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class TOutcome { Written, Refused, LeftAlone };

struct TCreateCase {
    const char* What;
    TOutcome Outcome;
};

const std::string kOld = "old contents, longer than the new";
const std::string kNew = "new";

// What stands at the name before the file is put there, one kind per case.
void PrepareCase(const std::string& what, const std::string& folder, const std::string& outside) {
    const std::string at = folder + "/name";
    if (what == "nothing") return;
    if (what == "a longer file") rcftest::WriteBytes(at, kOld);
    if (what == "a read-only file") {
        rcftest::WriteBytes(at, kOld);
        fs::permissions(at, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    if (what == "the protected file" || what == "a file another reader holds") rcftest::WriteBytes(at, kOld);
    if (what == "a link to a file outside") fs::create_symlink(outside, at);
    if (what == "a dangling link") fs::create_symlink(outside + ".missing", at);
    if (what == "a folder") fs::create_directory(at);
}

// What extraction does at a name it may replace: a look at what stands there,
// then the file written beside it and put in its place. True when a link
// stands there, which is left alone.
bool PutInPlace(int folder, const std::string& at, const TFile* protect) {
    if (CheckReplaceable(folder, "name", at, protect) == TReplaceable::SymbolicLink) return true;
    TPartFile part = TPartFile::CreateIn(folder, at);
    EXPECT_EQ(::write(part.Handle(), kNew.data(), kNew.size()), static_cast<ssize_t>(kNew.size()));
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
    for (const TCreateCase& c : cases) {
        SCOPED_TRACE(c.What);
        rcftest::TempDir temp;
        const std::string folder = temp.File("in");
        const std::string outside = temp.File("outside.txt");
        fs::create_directory(folder);
        rcftest::WriteBytes(outside, kOld);
        PrepareCase(c.What, folder, outside);
        const std::string at = folder + "/name";
        std::optional<TFile> protect;
        if (std::string(c.What) == "the protected file") protect = TFile::OpenRead(at);
        std::optional<TFile> otherReader;
        if (std::string(c.What) == "a file another reader holds") {
            otherReader = TFile::OpenRead(at);
            otherReader->TakeSharedLock();
        }
        const int handle = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(handle, 0);

        bool written = false;
        bool refused = false;
        bool link = false;
        try {
            link = PutInPlace(handle, at, protect ? &*protect : nullptr);
            written = !link;
        } catch (const EFCreateError& error) {
            refused = true;
            EXPECT_NE(std::string(error.what()).find(at), std::string::npos) << error.what();
        }
        ::close(handle);

        switch (c.Outcome) {
        case TOutcome::Written:
            EXPECT_TRUE(written);
            EXPECT_EQ(rcftest::ReadBytes(at), kNew);
            break;
        case TOutcome::Refused:
            EXPECT_TRUE(refused);
            if (fs::is_regular_file(at)) {
                EXPECT_EQ(rcftest::ReadBytes(at), kOld);
            }
            break;
        case TOutcome::LeftAlone:
            EXPECT_FALSE(refused);
            EXPECT_TRUE(link);
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at)));
            EXPECT_FALSE(fs::exists(outside + ".missing"));
            break;
        }
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".part") << "a part file stayed";
        EXPECT_EQ(rcftest::ReadBytes(outside), kOld);
    }
}

// A restrictive umask makes a new file read-only on disk, yet it is ours to
// write: the create must not take it for a read-only file that was there.
TEST(PartFile, ANewFileIsWrittenWhateverTheUmask) {
    rcftest::TempDir temp;
    const int handle = ::open(temp.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(handle, 0);
    const mode_t previous = ::umask(0277);
    bool link = true;
    EXPECT_NO_THROW(link = PutInPlace(handle, temp.File("name"), nullptr));
    ::umask(previous);
    ::close(handle);
    EXPECT_FALSE(link);
    EXPECT_EQ(rcftest::ReadBytes(temp.File("name")), kNew);
}

} // namespace
