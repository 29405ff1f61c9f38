/*
 * Extracts small archives of generated textures with DdsToPng set and compares what lands on disk,
 * what is announced and what the report says. A texture that can be decoded has to arrive as a
 * PNG; any other has to arrive byte for byte under its own name, with a reason in Unconverted.
 * Expected images come from DecodeDds itself, so these tests pin down which file is written and
 * under which name, not whether the decoder gets the pixels right. The tests share the texture
 * constants, but each opens its own archives and so starts from a fresh sandbox. The last two
 * tests call the message and name functions directly, without an extraction.
 */
#include "core/extract/TextureConversion.h"
#include "core/extract/ExtractEngine.h"
#include "core/formats/DdsDecoder.h"
#include "testing/DdsBuilder.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using extracttest::TOpenArchive;
using extracttest::TRecorder;
using Tree = std::map<std::string, std::string>;

// DXT formats store blocks of 4x4 pixels, so an edge of 8 is two whole blocks. kMoss is 10 pixels
// wide and needs a third, partly used block in each row.
constexpr std::uint32_t kEdge = 8;
// The pixel bound for decoding expected images: 1,048,576, far above the 80 pixels of kMoss.
constexpr std::uint64_t kEveryPixel = std::uint64_t{1} << 20;

// Has to stay above kTruncated, which is copied from it: constants of one file that are
// initialized at run time are set up in the order of their definitions.
const std::string kStone = ddstest::NoisyTexture("DXT5", kEdge, kEdge, 1);
const std::string kMoss = ddstest::NoisyTexture("DXT1", kEdge + 2, kEdge, 2);
// Four bytes short of its last block.
const std::string kTruncated = kStone.substr(0, kStone.size() - 4);

// The PNG file that `dds` is to become, as ListTreeReadingPng shows it.
std::string PngOf(const std::string& dds) {
    // Meant for whole textures only; the expectations for truncated ones use their bytes instead.
    return extracttest::ShownImage(DecodeDds(dds, kEveryPixel));
}

// ReasonPart is searched for inside the reported reason, so a case can give the full wording or
// just its telling end, such as "ends inside its header".
struct TExpectedUnconverted {
    std::int32_t Index;
    std::string Name;
    std::string ReasonPart;
};

// Compares position by position, so the report has to be in the same order as the expectation,
// which is entry-index order in these tests.
void ExpectUnconverted(const TExtractReport& report, const std::vector<TExpectedUnconverted>& expected,
                       const std::string& what) {
    // Guards the indexing below. A failed ASSERT leaves only this helper; the calling test goes on
    // with its next check.
    ASSERT_EQ(report.Unconverted.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(report.Unconverted[i].Index, expected[i].Index) << what;
        EXPECT_EQ(report.Unconverted[i].Name, expected[i].Name) << what;
        EXPECT_NE(report.Unconverted[i].Reason.find(expected[i].ReasonPart), std::string::npos)
            << what << ": " << report.Unconverted[i].Reason;
    }
}

TEST(TextureConversion, WritesReadableTexturesAsPngAndTheOthersUnchanged) {
    struct TCase {
        const char* What;
        std::vector<rcftest::FileDescription> Files;
        Tree Expected; // below the sandbox, "out" included
        std::vector<std::string> Announced;
        std::vector<TExpectedUnconverted> Unconverted;
        // Stands last with a default so that a row can leave it out; only "not asked for" sets it
        // to false.
        bool DdsToPng = true;
    };
    // Announced holds the name a file is written under: "d.png" for a converted texture but
    // "b.dds" for a truncated one. The run therefore has to know whether a conversion succeeds
    // before it announces the file. Unconverted lists only entries with the .dds extension, so
    // texture bytes in "stone.bin" are no failed conversion.
    const std::vector<TCase> cases = {
        {"a readable texture",
         {{"tex\\stone.dds", kStone, 0}},
         {{"out", "<dir>"}, {"out/tex", "<dir>"}, {"out/tex/stone.png", PngOf(kStone)}},
         {"tex\\stone.png"},
         {}},
        {"the extension in capitals",
         {{"STONE.DDS", kStone, 0}, {"Moss.Dds", kMoss, 0}},
         {{"out", "<dir>"}, {"out/STONE.png", PngOf(kStone)}, {"out/Moss.png", PngOf(kMoss)}},
         {"STONE.png", "Moss.png"},
         {}},
        {"a truncated texture",
         {{"stone.dds", kTruncated, 0}},
         {{"out", "<dir>"}, {"out/stone.dds", kTruncated}},
         {"stone.dds"},
         {{0, "stone.dds", "not a readable DDS texture: the file ends inside its pixel data"}}},
        {"no DDS header",
         {{"a\\note.dds", "hello", 0}, {"a\\empty.dds", "", 0}},
         {{"out", "<dir>"}, {"out/a", "<dir>"}, {"out/a/note.dds", "hello"}, {"out/a/empty.dds", ""}},
         {"a\\note.dds", "a\\empty.dds"},
         {{0, "a\\note.dds", "the signature \"DDS \" is missing"},
          {1, "a\\empty.dds", "the signature \"DDS \" is missing"}}},
        {"texture bytes under another name",
         {{"stone.bin", kStone, 0}, {"stone.dds.bak", kStone, 0}, {"dds", kStone, 0}},
         {{"out", "<dir>"}, {"out/stone.bin", kStone}, {"out/stone.dds.bak", kStone}, {"out/dds", kStone}},
         {"stone.bin", "stone.dds.bak", "dds"},
         {}},
        {"good and bad side by side, in index order",
         {{"b.dds", kTruncated, 0}, {"c.txt", "text", 0}, {"d.dds", kMoss, 0}, {"e.dds", "DDS ", 0}},
         {{"out", "<dir>"},
          {"out/b.dds", kTruncated},
          {"out/c.txt", "text"},
          {"out/d.png", PngOf(kMoss)},
          {"out/e.dds", "DDS "}},
         {"b.dds", "c.txt", "d.png", "e.dds"},
         {{0, "b.dds", "ends inside its pixel data"}, {3, "e.dds", "ends inside its header"}}},
        {"not asked for",
         {{"stone.dds", kStone, 0}},
         {{"out", "<dir>"}, {"out/stone.dds", kStone}},
         {"stone.dds"},
         {},
         false},
    };
    for (const TCase& test : cases) {
        TOpenArchive archive(test.Files);
        TRecorder recorder;
        TExtractReport report;
        TExtractRunOptions options;
        options.DdsToPng = test.DdsToPng;
        ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report, options);
        // Lists the whole sandbox rather than "out", so a file written beside the destination
        // would show up too.
        EXPECT_EQ(extracttest::ListTreeReadingPng(archive.Sandbox()), test.Expected) << test.What;
        EXPECT_EQ(recorder.Texts, test.Announced) << test.What;
        // A texture left unconverted still counts as written.
        EXPECT_EQ(report.Written, static_cast<std::int32_t>(test.Files.size())) << test.What;
        ExpectUnconverted(report, test.Unconverted, test.What);
    }
}

// 8192 x 8192 is 67,108,864 pixels, which is 64 times 2^20. Four more rows, the height of one
// block, make 67,141,632.
TEST(TextureConversion, RefusesTexturesWithMorePixelsThanTheBoundWithoutDecodingThem) {
    // The smallest DXT1 surface above the bound: whole, so that only the
    // bound stands in the way.
    const std::string wide = ddstest::NoisyTexture("DXT1", 8192, 8196);
    TOpenArchive archive({{"wide.dds", wide, 0}});
    TExtractReport report;
    TExtractRunOptions options;
    options.DdsToPng = true;
    ExtractFilesTo(archive.Reader(), archive.Target("out"), {}, report, options);
    EXPECT_EQ(rcftest::ReadBytes(archive.Target("out/wide.dds")), wide);
    EXPECT_FALSE(std::filesystem::exists(archive.Target("out/wide.png")));
    ExpectUnconverted(report, {{0, "wide.dds", "64 megapixels"}}, "8192x8196");
}

TEST(TextureConversion, ATextureWhoseDataTheArchiveLacksFailsAsAnyEntryWould) {
    // The text entry comes first, so its data lie before the cut and survive it; ten bytes of the
    // texture's data remain.
    TOpenArchive archive({{"ok.txt", "text", 0}, {"gone.dds", kStone, 0}});
    // Cut behind the reader's back, inside the texture's data.
    std::filesystem::resize_file(archive.Reader().ArchivePath(), archive.Reader().Entry(1).Offset + 10);
    TRecorder recorder;
    TExtractReport report;
    TExtractRunOptions options;
    options.DdsToPng = true;
    // Without this the read error would leave ExtractFilesTo as an exception, and the report could
    // not be checked.
    options.KeepGoing = true;
    ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report, options);
    EXPECT_EQ(extracttest::ListTree(archive.Target("out")), (Tree{{"ok.txt", "text"}}));
    // With no bytes to decode there is no PNG to name, so the entry is announced under its own
    // name before it fails.
    EXPECT_EQ(recorder.Texts, (std::vector<std::string>{"ok.txt", "gone.dds"}));
    EXPECT_EQ(report.Written, 1);
    ASSERT_EQ(report.Failures.size(), 1u);
    EXPECT_EQ(report.Failures[0].Index, 1);
    // Unconverted is for entries that were read in full but are no readable texture. An entry that
    // cannot be read belongs in Failures alone.
    EXPECT_TRUE(report.Unconverted.empty());
}

TEST(TextureConversion, TheExistingFileChoiceConcernsThePngName) {
    struct TCase {
        TExistingFile Existing;
        Tree Expected;
        std::vector<std::string> Skipped; // below the sandbox
        std::vector<std::string> Renamed;
    };
    // A file at the texture's own name is no obstacle to its PNG.
    const Tree before = {{"out", "<dir>"}, {"out/stone.png", "old png"}, {"out/moss.dds", "old dds"}};
    // Only stone.png is in the way, so only the stone rows differ: overwritten, left alone, or
    // joined by "stone (2).png". In all three cases moss.png is new and the old moss.dds keeps its
    // contents.
    const std::vector<TCase> cases = {
        {TExistingFile::Replace,
         {{"out", "<dir>"},
          {"out/stone.png", PngOf(kStone)},
          {"out/moss.dds", "old dds"},
          {"out/moss.png", PngOf(kMoss)}},
         {},
         {}},
        {TExistingFile::Skip,
         {{"out", "<dir>"},
          {"out/stone.png", "old png"},
          {"out/moss.dds", "old dds"},
          {"out/moss.png", PngOf(kMoss)}},
         {"out/stone.png"},
         {}},
        {TExistingFile::KeepBoth,
         {{"out", "<dir>"},
          {"out/stone.png", "old png"},
          {"out/stone (2).png", PngOf(kStone)},
          {"out/moss.dds", "old dds"},
          {"out/moss.png", PngOf(kMoss)}},
         {},
         {"out/stone (2).png"}},
    };
    for (const TCase& test : cases) {
        TOpenArchive archive({{"stone.dds", kStone, 0}, {"moss.dds", kMoss, 0}});
        std::filesystem::create_directory(archive.Target("out"));
        rcftest::WriteBytes(archive.Target("out/stone.png"), "old png");
        rcftest::WriteBytes(archive.Target("out/moss.dds"), "old dds");
        ASSERT_EQ(extracttest::ListTree(archive.Sandbox()), before);
        TExtractReport report;
        TExtractRunOptions options;
        options.DdsToPng = true;
        options.Existing = test.Existing;
        ExtractFilesTo(archive.Reader(), archive.Target("out"), {}, report, options);
        const std::string what = "choice " + std::to_string(static_cast<int>(test.Existing));
        EXPECT_EQ(extracttest::ListTreeReadingPng(archive.Sandbox()), test.Expected) << what;
        std::vector<std::string> skipped, renamed;
        // Reported paths start with the sandbox; cutting its length and one separator leaves, for
        // example, "out/stone.png".
        for (const TSkippedFile& file : report.Skipped)
            skipped.push_back(file.Path.substr(archive.Sandbox().size() + 1));
        for (const TRenamedFile& file : report.Renamed)
            renamed.push_back(file.Path.substr(archive.Sandbox().size() + 1));
        EXPECT_EQ(skipped, test.Skipped) << what;
        EXPECT_EQ(renamed, test.Renamed) << what;
        // Each of the two entries is either written or skipped: 2 + 0 for Replace and KeepBoth, 1
        // + 1 for Skip. A renamed file counts as written.
        EXPECT_EQ(report.Written + static_cast<std::int32_t>(report.Skipped.size()), 2) << what;
        EXPECT_TRUE(report.Unconverted.empty()) << what;
    }
}

// Textures in eight folders, every fifth one truncated.
std::vector<rcftest::FileDescription> ManyTextures() {
    std::vector<rcftest::FileDescription> files;
    // Ten textures go to each folder. As 5 and 8 share no factor, the 16 truncated ones spread
    // evenly, two to a folder: m3 gets 19 and 59.
    for (std::uint32_t i = 0; i < 80; ++i) {
        std::string texture = ddstest::NoisyTexture(i % 2 == 0 ? "DXT5" : "DXT1", kEdge + i % 3, kEdge, i);
        if (i % 5 == 4) texture.resize(texture.size() / 2);
        files.push_back({"maps\\m" + std::to_string(i % 8) + "\\t" + std::to_string(i) + ".dds", texture, 0});
    }
    return files;
}

TEST(TextureConversion, SeveralThreadsWriteWhatOneWrites) {
    const std::vector<rcftest::FileDescription> files = ManyTextures();
    TOpenArchive archive(files);
    // Both runs read the same archive but write to separate folders, so the two trees can be
    // compared afterwards.
    auto run = [&](const char* folder, unsigned jobs) {
        TExtractReport report;
        TExtractRunOptions options;
        options.DdsToPng = true;
        options.Jobs = jobs;
        ExtractFilesTo(archive.Reader(), archive.Target(folder), {}, report, options);
        return report;
    };
    const TExtractReport one = run("one", 1);
    const TExtractReport four = run("four", 4);
    const Tree ones = extracttest::ListTreeReadingPng(archive.Target("one"));
    // Equality alone would also hold if both runs were wrong in the same way; the last loop
    // therefore checks the one-thread tree against the source textures.
    EXPECT_EQ(extracttest::ListTreeReadingPng(archive.Target("four")), ones);
    EXPECT_EQ(four.Written, 80);
    ASSERT_EQ(four.Unconverted.size(), 16u);
    for (std::size_t i = 0; i < four.Unconverted.size(); ++i) {
        EXPECT_EQ(four.Unconverted[i].Index, one.Unconverted[i].Index);
        // The truncated entries are 4, 9, ... 79. They have to be reported in that order,
        // whichever thread met them first.
        EXPECT_EQ(four.Unconverted[i].Index, static_cast<std::int32_t>(5 * i + 4));
        EXPECT_EQ(four.Unconverted[i].Reason, one.Unconverted[i].Reason);
    }
    // Each written as what it holds: a PNG of its pixels, or its bytes.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string base = "maps/m" + std::to_string(i % 8) + "/t" + std::to_string(i);
        if (i % 5 == 4)
            EXPECT_EQ(ones.at(base + ".dds"), files[i].Data) << i;
        else
            EXPECT_EQ(ones.at(base + ".png"), PngOf(files[i].Data)) << i;
    }
}

TEST(TextureConversion, ADirectoryExtractionConvertsBelowTheFolder) {
    for (const unsigned jobs : {1u, 4u}) {
        TOpenArchive archive(ManyTextures());
        TExtractRunOptions options;
        options.DdsToPng = true;
        options.Jobs = jobs;
        TRecorder recorder;
        TDirectoryExtraction extraction(archive.Reader(), recorder.Callback(), options);
        TExtractReport report;
        extraction.ExtractTo(extracttest::NodeAt(archive.Root(), "maps/m3"), archive.Target("out"), report);
        // t3, t11, ... t75, of which t19 and t59 are truncated.
        EXPECT_EQ(report.Written, 10) << jobs;
        ASSERT_EQ(report.Unconverted.size(), 2u) << jobs;
        // The report gives the full name in the archive, while the files and announcements below
        // are named relative to the extracted folder.
        EXPECT_EQ(report.Unconverted[0].Name, "maps\\m3\\t19.dds") << jobs;
        EXPECT_EQ(report.Unconverted[1].Name, "maps\\m3\\t59.dds") << jobs;
        const Tree tree = extracttest::ListTreeReadingPng(archive.Target("out"));
        EXPECT_EQ(tree.count("t3.png"), 1u) << jobs;
        EXPECT_EQ(tree.count("t19.dds"), 1u) << jobs;
        // Ten entries in all means that no texture was written under both names and no subfolder
        // was made.
        EXPECT_EQ(tree.size(), 10u) << jobs;
        // Sorting makes the check independent of the order of announcement. As text, "t11.png"
        // comes before "t3.png".
        std::sort(recorder.Texts.begin(), recorder.Texts.end());
        EXPECT_EQ(recorder.Texts.front(), "t11.png") << jobs;
    }
}

TEST(TextureConversion, MessageListsAFewTexturesWithTheirReasonsAndCountsTheRest) {
    // A report with nothing unconverted gives no message at all, not a heading without a list.
    EXPECT_EQ(UnconvertedMessage(TExtractReport{}), "");
    TExtractReport report;
    // Two more than the message lists: t0 to t19 appear by name, t20 and t21 only in the count.
    for (std::int32_t i = 0; i < 22; ++i)
        report.Unconverted.push_back({i, "t" + std::to_string(i) + ".dds", "reason " + std::to_string(i)});
    // A name's control characters are shown, not sent to the terminal.
    report.Unconverted[0].Name = "t\x1B"
                                 "0.dds";
    // The name above is split into two literals because a hex escape takes in every hex digit that
    // follows, and would swallow the 0.
    const std::string message = UnconvertedMessage(report);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(message.rfind("These textures were written unchanged", 0), 0u) << message;
    EXPECT_NE(message.find("\nt19.dds (reason 19)\n... and 2 more"), std::string::npos) << message;
    EXPECT_EQ(message.find("t20"), std::string::npos) << message;
    EXPECT_EQ(message.find('\x1B'), std::string::npos) << message;
}

TEST(TextureConversion, PngNamesKeepEverythingButTheExtension) {
    EXPECT_TRUE(HasDdsExtension("a.dds"));
    // Case does not matter, and nothing needs to stand before the dot. The dot itself is required,
    // and the extension has to end the name, so a trailing space rules it out.
    EXPECT_TRUE(HasDdsExtension(".DdS"));
    EXPECT_FALSE(HasDdsExtension("a.dd"));
    EXPECT_FALSE(HasDdsExtension("dds"));
    EXPECT_FALSE(HasDdsExtension("a.dds "));
    // Only the last extension is replaced, always in lower case; the folder and the earlier dot
    // stay.
    EXPECT_EQ(PngNameOf("dir\\a.b.DDS"), "dir\\a.b.png");
}

} // namespace
