/*
 * Tests what extraction leaves on disk and in a stream, for whole entries, entries cut short and
 * targets that must be refused. The fixture holds a temporary folder and one reader; a test writes
 * an archive there, opens it and compares extracted bytes with the Pattern they were built from.
 * Extraction to a path is expected to be all or nothing, while a stream keeps the whole chunks of
 * 61440 bytes that came before the error. Tests that need pipes, signals or file-size limits are
 * not built on Windows.
 */
#include "ReaderTestSupport.h"

#include "testing/Links.h"

#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The bytes depend on the position alone, so a shorter pattern is a prefix of a longer one, which
// the tests of cut entries rely on. The i / 7 term makes chunks differ: 61440 bytes further on, i
// * 131 is the same modulo 256, but i / 7 has moved by 73 or 74, so a chunk out of place shows. At
// i = 7 the sum is 918, which gives 150.
std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return data;
}

class ReaderExtract : public ::testing::Test {
  protected:
    // Declared before the reader, so it is destroyed after it: the archive is closed before its
    // folder goes.
    rcftest::TempDir dir;
    TRcfReader reader;

    std::string OpenWith(const std::vector<rcftest::FileDescription>& files) {
        const std::string path = WriteArchive(dir, rcftest::BuildSimple(files));
        reader.Open(path);
        return path;
    }
};

// The sizes lie around one chunk (61440), at two chunks (122880) and around 1 MiB, with uneven
// ones between and above, so that off-by-one errors at the limits show.
TEST_F(ReaderExtract, CopiesEveryChunkSizeByteForByte) {
    // Large entries take another way through the kernel than small ones.
    const std::vector<std::size_t> sizes = {0,      1,      61439,          61440,    61441,
                                            122880, 200001, (1u << 20) - 1, 1u << 20, (3u << 20) + 17};
    std::vector<rcftest::FileDescription> files;
    for (std::size_t size : sizes)
        files.push_back({"f" + std::to_string(size), Pattern(size)});
    OpenWith(files);
    // Entries are numbered in the order of the list, so k serves for the size, the entry and the
    // expected data.
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::string out = dir.File("out" + std::to_string(k));
        reader.ExtractFile(static_cast<std::int32_t>(k), out);
        EXPECT_EQ(rcftest::ReadBytes(out), files[k].Data) << "size " << sizes[k];
    }
}

// The old file has 10000 bytes, so a tail would show if the 3 new bytes were written over its
// start. The second extraction covers an entry that has no bytes to copy.
TEST_F(ReaderExtract, ExistingLongerFileIsReplacedAndEmptyEntryEmptiesIt) {
    OpenWith({{"short", "abc"}, {"empty", ""}});
    const std::string out = dir.File("existing");
    rcftest::WriteBytes(out, std::string(10000, 'z'));
    reader.ExtractFile(0, out);
    EXPECT_EQ(rcftest::ReadBytes(out), "abc");
    reader.ExtractFile(1, out);
    EXPECT_EQ(rcftest::ReadBytes(out), "");
}

TEST_F(ReaderExtract, DataCutShortLeaveNoFileAndAStreamOnlyWholeChunks) {
    // Entry 0 claims 100000 bytes but the file ends 10 bytes early; entry 1 is
    // smaller than one chunk and lies wholly behind the end.
    rcftest::ArchiveDesc desc;
    desc.NameTableOffset = 100;
    desc.Names = {rcftest::NameRecord::Of("big"), rcftest::NameRecord::Of("small")};
    const std::uint32_t dataAt = 200;
    // Entry 1 starts at 100200, but the file ends at 200 + 99990 = 100190.
    desc.Directory = {{0, dataAt, 100000}, {0, dataAt + 100000, 500}};
    desc.Blobs.emplace_back(dataAt, Pattern(100000 - 10));
    reader.Open(WriteArchive(dir, rcftest::Build(desc)));
    // A file that was there stays as it was; none is left where none was.
    const std::string big = dir.File("big");
    rcftest::WriteBytes(big, "before");
    EXPECT_EQ(CoreErrorOf([&] { reader.ExtractFile(0, big); }), "Stream-Lesefehler");
    EXPECT_EQ(rcftest::ReadBytes(big), "before");
    const std::string small = dir.File("small");
    EXPECT_EQ(CoreErrorOf([&] { reader.ExtractFile(1, small); }), "Stream-Lesefehler");
    EXPECT_FALSE(std::filesystem::exists(small));
    EXPECT_TRUE(PartFilesIn(dir.Path()).empty());
    std::string error;
    // The first chunk of 61440 is whole. The second should have 38560 bytes but has 38550, so none
    // of it may reach the stream.
    EXPECT_EQ(StreamedBytes(reader, 0, dir.File("stream-big"), error), Pattern(100000).substr(0, 61440));
    EXPECT_EQ(error, "Stream-Lesefehler");
    EXPECT_EQ(StreamedBytes(reader, 1, dir.File("stream-small"), error), "");
    EXPECT_EQ(error, "Stream-Lesefehler");
    // The archive stays usable after a failed extraction.
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.FileName(1), "small");
}

// The file at the chosen name is replaced as a name: another name of the
// same file (a hard link) keeps the old bytes.
TEST_F(ReaderExtract, AHardLinkOfTheReplacedFileKeepsItsBytes) {
    OpenWith({{"a.txt", "new bytes"}});
    const std::string target = dir.File("a.txt");
    rcftest::WriteBytes(target, "old");
    std::filesystem::create_hard_link(target, dir.File("other-name.txt"));
    reader.ExtractFile(0, target);
    EXPECT_EQ(rcftest::ReadBytes(target), "new bytes");
    EXPECT_EQ(rcftest::ReadBytes(dir.File("other-name.txt")), "old");
}

TEST_F(ReaderExtract, RefusesToOverwriteTheOpenArchiveByAnyName) {
    const std::string path = OpenWith({{"a.txt", "payload"}});
    const std::string before = rcftest::ReadBytes(path);
    std::filesystem::create_hard_link(path, dir.File("hard.rcf"));
    // Names the same file by a different text, so comparing paths as strings would not recognise
    // it.
    const std::string dotted = dir.Path() + "/./test.rcf";
    std::vector<std::string> targets = {path, dir.File("hard.rcf"), dotted};
    // Where the system makes no links (Wine), the other names still count.
    if (rcftest::SystemMakesLinks()) {
        ASSERT_TRUE(rcftest::MakeSymbolicLink(path, dir.File("link.rcf"), false));
        targets.push_back(dir.File("link.rcf"));
    }
    for (const std::string& target : targets) {
        // The message must carry the name as the caller gave it, not the archive's own path.
        EXPECT_EQ(CoreErrorOf([&] { reader.ExtractFile(0, target); }),
                  "Datei " + target + " kann nicht erstellt werden");
        EXPECT_EQ(rcftest::ReadBytes(path), before) << target;
    }
    EXPECT_TRUE(reader.IsOpen());
    reader.ExtractFile(0, dir.File("fine.txt"));
    EXPECT_EQ(rcftest::ReadBytes(dir.File("fine.txt")), "payload");
}

TEST_F(ReaderExtract, AnArchiveThatAnotherReaderHoldsIsNotOverwritten) {
    // Each reader takes its own lock, as a reader of another process would;
    // the other reader's archive is no file this reader knows.
    const std::string held = WriteArchive(dir, rcftest::BuildSimple({{"held.txt", "held data"}}), "held.rcf");
    const std::string before = rcftest::ReadBytes(held);
    TRcfReader holder;
    holder.Open(held);
    OpenWith({{"a.txt", "payload"}});
    EXPECT_EQ(CoreErrorOf([&] { reader.ExtractFile(0, held); }),
              "Datei " + held + " kann nicht erstellt werden");
    EXPECT_EQ(rcftest::ReadBytes(held), before);
    EXPECT_EQ(holder.FileName(0), "held.txt");
    // Once it is closed, it is an ordinary file again.
    holder.Close();
    reader.ExtractFile(0, held);
    EXPECT_EQ(rcftest::ReadBytes(held), "payload");
}

#ifndef _WIN32
// The reader writes into one end of a pipe while a thread empties the other. What arrives is
// compared after the thread has ended.
TEST_F(ReaderExtract, WritesAnEntryIntoAPipeAndOnlyWholeChunksWhenItIsCutShort) {
    // 3 MiB goes through the kernel's pipe copy; the cut one ends 10 bytes early.
    rcftest::ArchiveDesc desc;
    desc.NameTableOffset = 100;
    desc.Names = {rcftest::NameRecord::Of("whole"), rcftest::NameRecord::Of("cut")};
    const std::uint32_t whole = 3u << 20;
    desc.Directory = {{0, 200, whole}, {0, 200 + whole, 150000}};
    desc.Blobs.emplace_back(200, Pattern(whole + 150000 - 10));
    reader.Open(WriteArchive(dir, rcftest::Build(desc)));
    for (const std::int32_t index : {0, 1}) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::string received;
        std::string message;
        // A pipe holds far less than 3 MiB, so without a thread that reads, the write below would
        // block for good.
        std::thread drain([&] {
            char buffer[65536];
            ssize_t got;
            while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0)
                received.append(buffer, static_cast<std::size_t>(got));
        });
        message = CoreErrorOf([&] { reader.WriteEntryTo(index, ends[1]); });
        ::close(ends[1]);
        // The write end must be closed before this: read returns 0 only when no writer is left,
        // and until then the thread would not end.
        drain.join();
        ::close(ends[0]);
        const std::string all = Pattern(whole + 150000);
        if (index == 0) {
            EXPECT_EQ(message, "<no error>");
            // Compared inside EXPECT_TRUE so that a failure prints the size received and not
            // megabytes of data.
            EXPECT_TRUE(received == all.substr(0, whole)) << received.size();
        } else {
            EXPECT_EQ(message, "Stream-Lesefehler");
            // Of the 150000 bytes claimed, 149990 are there: two chunks make 122880, and the third
            // has 27110 of its 27120 bytes and is dropped.
            EXPECT_TRUE(received == all.substr(whole, 122880)) << received.size();
        }
    }
}
#endif

TEST_F(ReaderExtract, CreateFailuresNameThePathAndChangeNothing) {
    OpenWith({{"a.txt", "new"}});
    const std::string readOnly = dir.File("ro.txt");
    rcftest::WriteBytes(readOnly, "keep me");
    namespace fs = std::filesystem;
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string inMissingFolder = dir.File("missing/x.txt");
    // Three reasons for a failed create: a file without write permission, a folder that does not
    // exist, and a target that is itself a folder.
    for (const std::string& target : {readOnly, inMissingFolder, dir.Path()}) {
        EXPECT_EQ(CoreErrorOf([&] { reader.ExtractFile(0, target); }),
                  "Datei " + target + " kann nicht erstellt werden");
    }
    EXPECT_EQ(rcftest::ReadBytes(readOnly), "keep me");
    // Extraction must not make the parent folder on its own.
    EXPECT_FALSE(DirectoryExists(dir.File("missing")));
}

#ifndef _WIN32
TEST_F(ReaderExtract, AWriteFailureLeavesTheFileThatWasThere) {
    // A file-size limit makes the file system refuse bytes past `limit`, a
    // real short write in the middle of a chunk.
    struct Case {
        std::size_t Size, Limit;
    };
    // Both limits fall inside a chunk: 100000 is 38560 bytes into the second, and 1572871 is 36871
    // bytes into the 26th.
    for (const Case c : {Case{200000, 100000}, Case{3u << 20, (3u << 19) + 7}}) {
        // The archive is larger than the limit itself, so it has to be written before the limit is
        // set.
        OpenWith({{"big", Pattern(c.Size)}});
        const std::string out = dir.File("limited" + std::to_string(c.Size));
        rcftest::WriteBytes(out, "before");
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error
        // instead. It is therefore ignored before the limit is lowered and restored after the
        // limit is lifted.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved;
        // Lowering only the soft limit lets the process raise it again without privileges.
        limited.rlim_cur = c.Limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        // The message is kept and checked later, because the limit applies to any file this
        // process writes, including the output of the tests.
        const std::string message = CoreErrorOf([&] { reader.ExtractFile(0, out); });
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(message, "Stream-Schreibfehler") << c.Size;
        EXPECT_EQ(rcftest::ReadBytes(out), "before") << c.Size;
        EXPECT_TRUE(PartFilesIn(dir.Path()).empty()) << c.Size;
    }
}
#endif

// An entry this large may be copied another way than in chunks, yet the stream must still end at a
// multiple of 61440, wherever the file breaks off.
TEST_F(ReaderExtract, LargeEntryCutShortLeavesNoFileAndAStreamOnlyWholeChunks) {
    // The file ends `available` bytes into an entry of a bit over 3 MiB that
    // starts at an odd position.
    const std::size_t size = (3u << 20) + 5;
    const std::uint32_t dataAt = 301;
    for (const std::size_t available :
         {std::size_t{0}, std::size_t{1}, std::size_t{61439}, std::size_t{61440}, std::size_t{1} << 20,
          (std::size_t{2} << 20) + 12345, size - 1}) {
        rcftest::ArchiveDesc desc;
        desc.NameTableOffset = 100;
        desc.Names = {rcftest::NameRecord::Of("big")};
        desc.Directory = {{0, dataAt, static_cast<std::uint32_t>(size)}};
        desc.Blobs.emplace_back(dataAt, Pattern(size).substr(0, available));
        reader.Open(WriteArchive(dir, rcftest::Build(desc)));
        const std::string out = dir.File("big" + std::to_string(available));
        EXPECT_EQ(CoreErrorOf([&] { reader.ExtractFile(0, out); }), "Stream-Lesefehler") << available;
        EXPECT_FALSE(std::filesystem::exists(out)) << available;
        std::string error;
        // The division rounds down to whole chunks: 61439 gives 0, 61440 stays 61440, and 1 MiB
        // (1048576) gives 17 chunks or 1044480 bytes. This call is given the same path, so it
        // comes after the check that extraction left no file there.
        EXPECT_EQ(StreamedBytes(reader, 0, out, error), Pattern(size).substr(0, available / 61440 * 61440))
            << available;
        EXPECT_EQ(error, "Stream-Lesefehler") << available;
    }
}

#ifndef _WIN32
TEST_F(ReaderExtract, SpecialFilesAreNeitherOpenedNorCreatedWithoutBlocking) {
    OpenWith({{"a", "x"}});
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // Opening a pipe with nobody on the other end would block forever.
    EXPECT_EQ(CoreErrorOf([&] { reader.ExtractFile(0, fifo); }),
              "Datei " + fifo + " kann nicht erstellt werden");
    // A second reader tries the pipe as an archive, since opening one for reading would block as
    // well while nobody writes.
    TRcfReader other;
    EXPECT_EQ(CoreErrorOf([&] { other.Open(fifo); }), "Datei " + fifo + " kann nicht geöffnet werden");
}
#endif

} // namespace
