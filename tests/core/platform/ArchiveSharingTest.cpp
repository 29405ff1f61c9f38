#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"
#include "testing/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

// How Windows shares an open archive: others may go on reading and writing
// it, but nobody removes, renames or replaces it while it is open, and the
// file layer refuses to write over it. (POSIX keeps the same promise by a
// shared lock; tests/core/archive checks it on both.)
namespace {

// Whether another opening with `access`, sharing everything, succeeds.
bool OthersMayOpen(const std::string& path, DWORD access) {
    const HANDLE other = ::CreateFileW(rcftest::WideOf(path).c_str(), access,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (other == INVALID_HANDLE_VALUE) {
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        return false;
    }
    ::CloseHandle(other);
    return true;
}

TEST(ArchiveSharing, AnOpenArchiveIsReadAndWrittenByOthersButNeitherReplacedNorRemoved) {
    rcftest::TempDir dir;
    const std::string path = dir.File("held.rcf");
    rcftest::WriteBytes(path, "bytes of an archive");
    {
        const TFile archive = TFile::OpenRead(path);
        EXPECT_TRUE(OthersMayOpen(path, GENERIC_READ));
        EXPECT_TRUE(OthersMayOpen(path, GENERIC_WRITE));
        EXPECT_FALSE(OthersMayOpen(path, DELETE));
        EXPECT_EQ(::DeleteFileW(rcftest::WideOf(path).c_str()), 0);
        EXPECT_EQ(::MoveFileExW(rcftest::WideOf(dir.File("other")).c_str(), rcftest::WideOf(path).c_str(),
                                MOVEFILE_REPLACE_EXISTING),
                  0);
        EXPECT_THROW((void)TFile::Create(path), EFCreateError);
        EXPECT_EQ(rcftest::ReadBytes(path), "bytes of an archive");
    }
    // Once it is closed, it is an ordinary file again.
    EXPECT_TRUE(OthersMayOpen(path, DELETE));
    EXPECT_NO_THROW((void)TFile::Create(path));
}

} // namespace
