/*
 * Checks, with tables of inputs, how names from an archive become paths on the host and which
 * paths are refused. HostRelativePath converts the name, and HostFolderPart then cuts the folder
 * from its result. Refusal is split between two functions: CheckHostRelativePath looks for parent
 * components and zero bytes, CheckHostNames for names the host cannot take. Passing one says
 * nothing about the other: the empty path passes the first and is refused by the second.
 */
#include "core/extract/HostPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

TEST(HostPath, DestinationFolderEndsInExactlyOneSeparator) {
    const struct {
        std::string In, Out;
    } cases[] = {
        {"out", "out/"},
        {"out/", "out/"},
        {"out//", "out/"},
        {"/", "/"},
        {"//", "/"},
        {"/tmp/a b", "/tmp/a b/"},
        // A backslash is part of a host name, not a separator.
        {"out\\", "out\\/"},
        {"rel/x:", "rel/x:/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseDestinationFolder(c.In), c.Out) << c.In;
    // Simply adding a separator to an empty folder would give "/", the root of the file system, so
    // it is an error instead.
    EXPECT_THROW(NormaliseDestinationFolder(""), std::invalid_argument);
}

TEST(HostPath, ArchiveNamesBecomeUtf8WithHostSeparators) {
    const struct {
        std::string Name, Display, Host, Folder;
    } cases[] = {
        {"readme.txt", "readme.txt", "readme.txt", ""},
        {"a\\b\\c.txt", "a\\b\\c.txt", "a/b/c.txt", "a/b/"},
        {"x:y.txt", "x:y.txt", "x:y.txt", ""},
        {"a\\b:c.txt", "a\\b:c.txt", "a/b:c.txt", "a/"},
        {"\xC4rger\\\x80.txt", "\xC3\x84rger\\\xE2\x82\xAC.txt", "\xC3\x84rger/\xE2\x82\xAC.txt",
         "\xC3\x84rger/"},
        // A byte the code page leaves undefined keeps its value as a C1 control.
        {"\x81", "\xC2\x81", "\xC2\x81", ""},
        {"a/b.txt", "a/b.txt", "a/b.txt", "a/"},
        {"\\x.txt", "\\x.txt", "/x.txt", "/"},
        {"a\\b\\", "a\\b\\", "a/b/", "a/b/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayName(c.Name), c.Display) << c.Name;
        EXPECT_EQ(HostRelativePath(c.Name), c.Host) << c.Name;
        // The folder part keeps its trailing separator and is empty when there is none, so folder
        // and file name joined give the path again. It is taken from the host path, where the
        // backslashes are already slashes.
        EXPECT_EQ(HostFolderPart(HostRelativePath(c.Name)), c.Folder) << c.Name;
    }
}

TEST(HostPath, RelativePathsThatCouldLeaveTheDestinationAreRefused) {
    using R = std::optional<TRefusal>;
    // Only a component that is exactly ".." counts, so "..." and "..x" pass. It is refused even
    // where the path would stay inside, as in "a/../b". Strings with a zero byte need their length
    // given, or they would end at it; where both reasons apply, the zero byte is the one reported.
    const struct {
        std::string Path;
        R Expected;
    } cases[] = {
        {"..", TRefusal::ParentComponent},
        {"../x", TRefusal::ParentComponent},
        {"/..", TRefusal::ParentComponent},
        {"a/../../x", TRefusal::ParentComponent},
        {"a/../b", TRefusal::ParentComponent},
        {"a/..", TRefusal::ParentComponent},
        {std::string("a\0b", 3), TRefusal::ZeroByte},
        {std::string("\0/../x", 6), TRefusal::ZeroByte},
        {"...", std::nullopt},
        {"..x/y..", std::nullopt},
        {"./x", std::nullopt},
        {"a/./b", std::nullopt},
        {"/etc/x", std::nullopt},
        {"a//b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckHostRelativePath(c.Path), c.Expected) << c.Path;
}

// NAME_MAX is a limit in bytes of each component, of the folders as of the file.
TEST(HostPath, NamesTheHostCannotTakeAreRefusedAndTheLongestThatFitsIsNot) {
    constexpr std::size_t kNameMax = 255;
    const std::string longest(kNameMax, 'n');
    const std::string tooLong(kNameMax + 1, 'n');
    // Empty and "." components matter only in last place, where the file name belongs:
    // "dir//./a.txt" passes and "dir/." does not. The path of two longest names has 511 bytes and
    // still passes, while one component of 256 bytes is refused wherever it stands.
    const struct {
        std::string Path;
        std::optional<TRefusal> Refusal;
    } cases[] = {
        {"a.txt", std::nullopt},
        {"dir/a.txt", std::nullopt},
        {"dir//./a.txt", std::nullopt},
        {"", TRefusal::EmptyFileName},
        {"dir/", TRefusal::EmptyFileName},
        {"dir/.", TRefusal::DotFileName},
        {".", TRefusal::DotFileName},
        {"dir/..a", std::nullopt},
        {longest, std::nullopt},
        {longest + "/" + longest, std::nullopt},
        {tooLong, TRefusal::NameTooLong},
        {tooLong + "/a.txt", TRefusal::NameTooLong},
        {"a/" + tooLong + "/b", TRefusal::NameTooLong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckHostNames(c.Path), c.Refusal) << c.Path;
}

} // namespace
