#include "ReaderTestSupport.h"

namespace {

// An archive whose name table sits right behind the directory and whose data
// come last, so cutting it anywhere hits header, directory, names or data.
std::string TableFirstArchive(std::vector<rcftest::FileDescription>& files) {
    rcftest::ArchiveDesc desc;
    for (const auto& file : files)
        desc.Names.push_back(rcftest::NameRecord::Of(file.Name));
    const std::uint32_t tableAt = 60 + 12 * static_cast<std::uint32_t>(files.size());
    std::uint32_t tableSize = 4;
    for (const auto& file : files)
        tableSize += 20 + static_cast<std::uint32_t>(file.Name.size());
    desc.NameTableOffset = tableAt;
    std::uint32_t dataAt = tableAt + tableSize + 1;
    for (const auto& file : files) {
        desc.Directory.push_back({file.Ident, dataAt, static_cast<std::uint32_t>(file.Data.size())});
        desc.Blobs.emplace_back(dataAt, file.Data);
        dataAt += static_cast<std::uint32_t>(std::max<std::size_t>(file.Data.size(), 1));
    }
    return rcftest::Build(desc);
}

TEST(ReaderTruncation, EveryCutEitherFailsCleanlyOrKeepsOnlyBytesOfThisFile) {
    std::vector<rcftest::FileDescription> files = {
        {"dir\\first.txt", "0123456789"}, {"second", ""}, {"x\\y\\third.bin", std::string(70000, 'q')}};
    const std::string full = TableFirstArchive(files);
    rcftest::TempDir dir;
    // An earlier archive with other names in the same reader: nothing of it may
    // show up in a later, broken open.
    const std::string other = WriteArchive(dir, rcftest::BuildSimple({{"LEFTOVER", "L"}}), "other.rcf");
    TRcfReader reader;
    const std::string path = dir.File("cut.rcf");
    const std::size_t nameTableEnd = full.find("x\\y\\third.bin") + files[2].Name.size();
    // Every length through the names and the first data bytes, then a sample
    // of the long data run, with the chunk boundary of the large entry.
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= full.size(); ++length) {
        const bool dense = length <= nameTableEnd + 64 || length + 64 >= full.size();
        const bool nearChunk =
            length + 2 >= full.size() - 70000 + 61440 && length <= full.size() - 70000 + 61442;
        if (dense || nearChunk || length % 997 == 0) lengths.push_back(length);
    }
    std::size_t opened = 0;
    std::size_t expectedOpened = 0;
    for (const std::size_t length : lengths) {
        if (length >= nameTableEnd) ++expectedOpened;
        reader.Open(other);
        rcftest::WriteBytes(path, full.substr(0, length));
        try {
            reader.Open(path);
        } catch (const EReadError&) {
            EXPECT_FALSE(reader.IsOpen()) << length;
            continue;
        }
        ++opened;
        // Opened: header, directory and every name were there in full.
        ASSERT_EQ(NamesOf(reader), (std::vector<std::string>{files[0].Name, files[1].Name, files[2].Name}))
            << length;
        for (std::int32_t i = 0; i < reader.Count(); ++i) {
            const std::string out = dir.File("out");
            std::filesystem::remove(out);
            const std::string& data = files[static_cast<std::size_t>(i)].Data;
            try {
                reader.ExtractFile(i, out);
                EXPECT_EQ(rcftest::ReadBytes(out), data) << length;
            } catch (const EReadError&) {
                // Whole or none: nothing under the name, and a stream gets
                // the whole chunks before the cut.
                EXPECT_FALSE(std::filesystem::exists(out)) << length;
                std::string error;
                const std::string got = StreamedBytes(reader, i, out, error);
                EXPECT_EQ(error, "Stream-Lesefehler") << length;
                EXPECT_EQ(got.size() % 61440, 0u) << length;
                EXPECT_EQ(got, data.substr(0, got.size())) << length;
            }
        }
        EXPECT_TRUE(PartFilesIn(dir.Path()).empty()) << length;
    }
    // Exactly the cuts that keep every name open.
    EXPECT_EQ(opened, expectedOpened);
}

} // namespace
