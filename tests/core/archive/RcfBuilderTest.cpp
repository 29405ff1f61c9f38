#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The archives too large to hold are written by WriteSimple; what the reader
// tests learn from BuildSimple's archives holds for them only if both lay
// out the same bytes.
TEST(RcfBuilderTest, WriteSimpleWritesTheBytesOfBuildSimple) {
    const std::vector<rcftest::FileDescription> files = {
        {"data\\first.txt", "first entry", 0},
        {"data\\empty.bin", "", 0},
        {"other\\second.bin", std::string(3000, '\x7F'), 0},
        {"last_empty", "", 0},
    };
    std::vector<std::string> names;
    for (const rcftest::FileDescription& file : files)
        names.push_back(file.Name);
    rcftest::TempDir dir;
    const std::string path = dir.File("written.rcf");
    std::vector<std::size_t> asked;
    rcftest::WriteSimple(path, names, [&](std::size_t index) {
        asked.push_back(index);
        return files[index].Data;
    });
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(rcftest::ReadBytes(path), rcftest::BuildSimple(files));
}

} // namespace
