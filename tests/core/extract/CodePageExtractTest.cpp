#include "core/archive/NameCodec.h"
#include "core/extract/ExtractEngine.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using extracttest::ListTree;
using extracttest::NodeAt;
using extracttest::TOpenArchive;
using extracttest::TRecorder;
using Tree = std::map<std::string, std::string>;
using Strings = std::vector<std::string>;

// Shift-JIS: ソース is 83 5C 81 5B 83 58 and 表示 is 95 5C 8E A6; ソ and 表
// end in the backslash byte.
const std::string kSource = "\x83\x5C\x81\x5B\x83\x58";
const std::string kShow = "\x95\x5C\x8E\xA6";

TExtractRunOptions InCodePage(const TOpenArchive& archive, unsigned jobs = 1) {
    TExtractRunOptions options;
    options.Jobs = jobs;
    options.Names = &archive.Names();
    return options;
}

Strings Sorted(Strings texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The folders a list of written paths needs, each as "<dir>".
Tree WithFolders(const Tree& files) {
    Tree tree = files;
    for (const auto& [path, data] : files)
        for (auto slash = path.rfind('/'); slash != std::string::npos && slash > 0;
             slash = path.rfind('/', slash - 1))
            tree.emplace(path.substr(0, slash), "<dir>");
    return tree;
}

// Each name lands where its code page reads it, in both kinds of run and on
// one thread or several; a byte without a character lands as %XX.
TEST(CodePageExtract, NamesLandAsTheirCodePageReadsThem) {
    struct Case {
        ECodePage page;
        Strings names;
        Strings announced;
        Tree written; // path below the sandbox -> entry index
    };
    const Case cases[] = {
        {ECodePage::ShiftJis,
         {kSource + "\\" + kShow + ".txt", kSource + "\\x.txt", kShow},
         {"ソース\\表示.txt", "ソース\\x.txt", "表示"},
         {{"out/ソース/表示.txt", "0"}, {"out/ソース/x.txt", "1"}, {"out/表示", "2"}}},
        {ECodePage::Windows1251,
         {"\xCF\xF0\xE8\xE2\xE5\xF2\\\xF4\xE0\xE9\xEB.txt"},
         {"Привет\\файл.txt"},
         {{"out/Привет/файл.txt", "0"}}},
        {ECodePage::ShiftJis,
         {"a\\b\x83", "\x81\x20x.txt"},
         {"a\\b\xEF\xBF\xBD", "\xEF\xBF\xBD x.txt"},
         {{"out/a/b%83", "0"}, {"out/%81 x.txt", "1"}}},
        {ECodePage::Big5, {"\xA5\x5C\\\xB3\x5C.txt"}, {"功\\許.txt"}, {{"out/功/許.txt", "0"}}},
        {ECodePage::Utf8,
         {"caf\xC3\xA9\\50%41\xFF"},
         {"café\\50%41\xEF\xBF\xBD"},
         {{"out/café/50%2541%FF", "0"}}},
        // Windows-1252 cuts at every backslash byte, as it always did.
        {ECodePage::Windows1252,
         {kSource + "\\x.txt"},
         {"\xC6\x92\\\xC2\x81[\xC6\x92X\\x.txt"},
         {{"out/\xC6\x92/\xC2\x81[\xC6\x92X/x.txt", "0"}}},
    };
    for (const Case& c : cases) {
        for (const unsigned jobs : {1u, 3u}) {
            SCOPED_TRACE(std::string(CodePageKey(c.page)) + " jobs " + std::to_string(jobs));
            std::vector<rcftest::FileDescription> files;
            for (std::size_t i = 0; i < c.names.size(); ++i)
                files.push_back({c.names[i], std::to_string(i), 0});
            TOpenArchive archive(files, c.page);
            TRecorder recorder;
            TExtractReport report;
            ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report,
                           InCodePage(archive, jobs));
            EXPECT_EQ(report.Written, static_cast<std::int32_t>(c.names.size()));
            EXPECT_EQ(Sorted(recorder.Texts), Sorted(c.announced)) << "several threads announce in any order";
            EXPECT_EQ(ListTree(archive.Sandbox()), WithFolders(c.written));
        }
    }
}

// A folder of a Shift-JIS tree is cut off its names at character bounds: its
// files land directly in the destination, named as the code page reads them.
TEST(CodePageExtract, DirectoryExtractionCutsThePrefixOfTheCodePagesTree) {
    const std::vector<rcftest::FileDescription> files = {{kSource + "\\" + kShow + ".txt", "0", 0},
                                                         {kSource + "\\" + kShow + "\\y.txt", "1", 0},
                                                         {"z", "2", 0}};
    for (const unsigned jobs : {1u, 2u}) {
        TOpenArchive archive(files, ECodePage::ShiftJis);
        TRecorder recorder;
        TDirectoryExtraction extraction(archive.Reader(), recorder.Callback(), InCodePage(archive, jobs));
        const TDirectoryNode* source = NodeAt(archive.Root(), kSource);
        EXPECT_EQ(extraction.CountFiles(source), 2);
        TExtractReport report;
        extraction.ExtractTo(source, archive.Target("out"), report);
        EXPECT_EQ(report.Written, 2);
        EXPECT_EQ(Sorted(recorder.Texts), (Strings{"表示.txt", "表示\\y.txt"}));
        EXPECT_EQ(ListTree(archive.Sandbox()), WithFolders({{"out/表示.txt", "0"}, {"out/表示/y.txt", "1"}}));
    }
}

// Windows drops a name's last dot; its runs, which take Windows' names by
// default, escape it.
#ifdef _WIN32
const std::string kTwoDots = ".%2E";
#else
const std::string kTwoDots = "..";
#endif

// Containment is judged on the host path the code page gives: a backslash
// byte inside a character separates nothing, a ".." component is refused
// wherever the decoding puts it, and a fullwidth slash is a character.
TEST(CodePageExtract, DecodedNamesAreContainedAsTheyAreRead) {
    struct Case {
        ECodePage page;
        std::string name;
        std::optional<TRefusal> refusal;
        std::string written; // below sandbox/out/in
    };
    const Case cases[] = {
        {ECodePage::ShiftJis, "\x83\\..\\x.txt", std::nullopt, "ソ" + kTwoDots + "/x.txt"},
        {ECodePage::ShiftJis, "\x83\\..\\..\\x.txt", TRefusal::ParentComponent, ""},
        {ECodePage::ShiftJis, "..\\\x83\\x.txt", TRefusal::ParentComponent, ""},
        {ECodePage::ShiftJis, kSource + "/../../x.txt", TRefusal::ParentComponent, ""},
        {ECodePage::ShiftJis, "..\x81\x5E..\x81\x5Ey.txt", std::nullopt, "..／..／y.txt"},
        {ECodePage::ShiftJis, "\x83..\\z.txt", std::nullopt, "%83" + kTwoDots + "/z.txt"},
        {ECodePage::Big5, "\xA5\\..\\b.txt", std::nullopt, "功" + kTwoDots + "/b.txt"},
        {ECodePage::Big5, "\xA5\\..\\..\\b.txt", TRefusal::ParentComponent, ""},
        {ECodePage::Gbk, "\x81\\..\\..\\c.txt", TRefusal::ParentComponent, ""},
        {ECodePage::Utf8, "\xC0\xAE\xC0\xAE/d.txt", std::nullopt, "%C0%AE%C0%AE/d.txt"},
        {ECodePage::Korean, "..\\e.txt", TRefusal::ParentComponent, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CodePageKey(c.page)) + " " + TNameCodec::For(c.page).Text(c.name));
        TOpenArchive archive({{c.name, "data", 0}, {"ok.txt", "ok", 0}}, c.page);
        TExtractReport report;
        ExtractFilesTo(archive.Reader(), archive.Target("out/in"), {}, report, InCodePage(archive));
        Tree expected = {{"out", "<dir>"}, {"out/in/ok.txt", "ok"}};
        if (c.refusal) {
            ASSERT_EQ(report.PassedOver.size(), 1u);
            EXPECT_EQ(report.PassedOver[0].Reason, *c.refusal);
            EXPECT_EQ(report.PassedOver[0].Name, TNameCodec::For(c.page).Text(c.name));
        } else {
            EXPECT_TRUE(report.PassedOver.empty());
            expected["out/in/" + c.written] = "data";
        }
        EXPECT_EQ(ListTree(archive.Sandbox()), WithFolders(expected));
    }
}

TEST(CodePageExtract, HostPathFunctionsTakeTheCodec) {
    const TNameCodec& sjis = TNameCodec::For(ECodePage::ShiftJis);
    EXPECT_EQ(HostRelativePath(kSource + "\\" + kShow, sjis), "ソース/表示");
    EXPECT_EQ(DisplayName(kSource + "\\" + kShow, sjis), "ソース\\表示");
    EXPECT_EQ(HostRelativePath(kSource + "\\" + kShow),
              "\xC6\x92/\xC2\x81[\xC6\x92X/\xE2\x80\xA2/\xC5\xBD\xC2\xA6");
}

} // namespace
