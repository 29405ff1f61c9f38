/*
 * Runs the command line program on several archives at once and compares its exit code, standard
 * output and standard error with exact expectations. Each test builds a fresh tree of archives in
 * a temporary folder and forms the expected text from the paths the fixture stores. Plain and JSON
 * listings are compared with written-out values, info and tree with the program's own output for
 * each archive alone, and extract with the folder it fills. Throughout, an archive that fails
 * turns the exit code to 1 while the others are still processed.
 */
#include "tests/cli/CliRunner.h"
#include "tests/core/SystemReasons.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using clitest::RunCli;
using Contents = std::map<std::string, std::string>;

// A host folder of archives written by our own builder, among other files.
class TArchiveTree {
  public:
    std::string Add(const std::string& relative, const std::vector<rcftest::FileDescription>& files) {
        return AddBytes(relative, rcftest::BuildSimple(files));
    }
    // Takes any bytes, so that it also serves for files that are no archives or are cut short. The
    // returned path is the one the tests pass to the program and expect in its output.
    std::string AddBytes(const std::string& relative, const std::string& bytes) {
        const std::string path = FDir.File(relative);
        // A relative path may name folders that are not there yet, as lib/sub.rcf does for
        // inner.rcf; writing the file would fail without them. Folders that exist already are
        // accepted.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        rcftest::WriteBytes(path, bytes);
        return path;
    }
    std::string Folder(const std::string& relative) {
        const std::string path = FDir.File(relative);
        std::filesystem::create_directories(path);
        return path;
    }
    // Only forms the path and creates nothing, which is what lets the fixture name an archive that
    // is missing.
    std::string Path(const std::string& relative) const { return FDir.File(relative); }

  private:
    rcftest::TempDir FDir;
};

// The archives every test reads: two of their own, a folder with one, a
// folder of several beside files that are no archives (a folder named like an
// archive is searched, not opened), two of one name, one too short to read.
struct TFixture {
    // Must stay the first member: members are initialised in the order of their declaration, and
    // each initialiser below uses the tree.
    TArchiveTree Tree;
    std::string A = Tree.Add("a.rcf", {{"a\\1.txt", "one", 0}, {"a\\2.bin", "two", 0}});
    std::string B = Tree.Add("b.rcf", {{"b.txt", "bee", 0}});
    std::string OnlyOne = Tree.Add("one/only.rcf", {{"x.txt", "x", 0}});
    // The three archives below lib sort by the bytes of their paths: 'Z' comes before 's' and 's'
    // before 'y', so the expected order is Z.RCF, sub.rcf/inner.rcf, y.Rcf. A comparison that
    // ignores case would put Z.RCF last.
    std::string Upper = Tree.Add("lib/Z.RCF", {{"z", "zz", 0}});
    std::string Inner = Tree.Add("lib/sub.rcf/inner.rcf", {{"inner", "in", 0}});
    std::string Mixed = Tree.Add("lib/y.Rcf", {{"y", "yy", 0}});
    std::string Text = Tree.AddBytes("lib/notes.txt", "not an archive");
    // Holds a valid archive under a name that ends in .txt, so a search that went by content
    // instead of the ending would list its entry and fail the folder cases.
    std::string Suffixed = Tree.AddBytes("lib/y.rcf.txt", rcftest::BuildSimple({{"no", "no", 0}}));
    std::string Lib = Tree.Path("lib");
    std::string FirstGame = Tree.Add("same/one/game.rcf", {{"g1.txt", "1", 0}});
    std::string SecondGame = Tree.Add("same/two/game.rcf", {{"g2.txt", "2", 0}});
    std::string Same = Tree.Path("same");
    // Without its ending this name would be a single dot, which as a folder means the destination
    // itself.
    std::string Dots = Tree.Add("dots/..rcf", {{"d", "d", 0}});
    // Stops halfway through the 60 bytes that stand before the first entry, so reading it runs out
    // of data.
    std::string Broken = Tree.AddBytes("broken.rcf", std::string(30, '\0'));
    std::string Missing = Tree.Path("missing.rcf");
    std::string Empty = Tree.Folder("empty");
};

// The archives of `arguments` in the order the program takes them, a folder's
// as `list` names them.
std::vector<std::string> ArchivesBelow(const std::vector<std::string>& arguments) {
    // A folder is expanded by the program's own list command. It must hold more than one archive
    // with entries, because list puts no path before the names when there is only one.
    std::vector<std::string> archives;
    for (const std::string& argument : arguments) {
        if (!std::filesystem::is_directory(argument)) {
            archives.push_back(argument);
            continue;
        }
        const auto listed = RunCli({"list", argument});
        for (std::size_t start = 0; start < listed.Out.size();) {
            const std::size_t end = listed.Out.find('\n', start);
            const std::string line = listed.Out.substr(start, end - start);
            // Cuts at the last colon, as the path may hold one itself, such as after a Windows
            // drive letter. The entry names must therefore have none: "lib/Z.RCF:z" gives
            // "lib/Z.RCF".
            const std::string archive = line.substr(0, line.rfind(':'));
            // The lines of one archive stand together, so a comparison with the last path found is
            // enough to take each archive once.
            if (archives.empty() || archives.back() != archive) archives.push_back(archive);
            start = end + 1;
        }
    }
    return archives;
}

struct TOutputCase {
    std::string Title;
    std::vector<std::string> Args;
    int ExitCode;
    std::string Out;
    std::string Err;
};

// The prefix depends on the number of archives found, not of arguments. A folder of one gives
// none, and neither does an empty folder beside b.rcf, but missing.rcf beside b.rcf does, since an
// archive that cannot be read still counts.
TEST(SeveralArchives, ListPrefixesEachLineWithItsArchiveWhenThereIsMoreThanOne) {
    const TFixture f;
    // Built by length, because a literal "\0" would be appended as an empty string and the
    // expected text would lack its separators.
    const std::string zero(1, '\0');
    const std::vector<TOutputCase> cases = {
        {"one archive, as ever", {"list", f.A}, 0, "a\\1.txt\na\\2.bin\n", ""},
        {"a folder of one archive", {"list", f.Tree.Path("one")}, 0, "x.txt\n", ""},
        {"two archives",
         {"list", f.A, f.B},
         0,
         f.A + ":a\\1.txt\n" + f.A + ":a\\2.bin\n" + f.B + ":b.txt\n",
         ""},
        {"two archives, long",
         {"list", "--long", f.A, f.B},
         0,
         // Offsets: 60 + 2 * 12 = 84 and 87; 60 + 12 = 72.
         f.A + ":0  3  84  0x00000000  a\\1.txt\n" + f.A + ":1  3  87  0x00000000  a\\2.bin\n" + f.B +
             ":0  3  72  0x00000000  b.txt\n",
         ""},
        {"two archives, null",
         {"list", "--null", f.B, f.A},
         0,
         f.B + ":b.txt" + zero + f.A + ":a\\1.txt" + zero + f.A + ":a\\2.bin" + zero,
         ""},
        {"a folder, sorted by path, any case of .rcf",
         {"list", f.Lib},
         0,
         f.Upper + ":z\n" + f.Inner + ":inner\n" + f.Mixed + ":y\n",
         ""},
        {"a broken archive among good ones",
         {"list", f.A, f.Broken, f.B},
         1,
         f.A + ":a\\1.txt\n" + f.A + ":a\\2.bin\n" + f.B + ":b.txt\n",
         "vaultscope-cli: " + f.Broken + ": Stream-Lesefehler\n"},
        {"a missing archive, named once",
         {"list", f.Missing, f.B},
         1,
         f.B + ":b.txt\n",
         "vaultscope-cli: " + f.Missing + ": " + rcftest::MissingReason() + "\n"},
        {"a pattern only one archive matches: the worst status",
         {"list", "--match", "b.txt", f.A, f.B},
         1,
         f.B + ":b.txt\n",
         ""},
        {"a folder without archives",
         {"list", f.Empty, f.B},
         1,
         "b.txt\n",
         "vaultscope-cli: " + f.Empty + ": no .rcf archive in this folder\n"},
    };
    for (const TOutputCase& c : cases) {
        const auto run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Title << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Out) << c.Title;
        EXPECT_EQ(run.Err, c.Err) << c.Title;
    }
}

// With one archive its path stands at the top of the document; with several it moves into each
// entry, and the heads go into a list named "archives".
TEST(SeveralArchives, JsonGivesEachEntryItsArchiveAndEachReadableArchiveItsHead) {
    const TFixture f;
    const auto one = RunCli({"list", "--json", f.A});
    ASSERT_EQ(one.ExitCode, 0) << one.Err;
    const auto single = nlohmann::json::parse(one.Out);
    EXPECT_EQ(single["archive"], f.A);
    ASSERT_EQ(single["entries"].size(), 2u);
    EXPECT_FALSE(single["entries"][0].contains("archive"));

    const auto run = RunCli({"list", "--json", f.A, f.Broken, f.B});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "vaultscope-cli: " + f.Broken + ": Stream-Lesefehler\n");
    const auto doc = nlohmann::json::parse(run.Out);
    // The entries of all archives form one flat list: two from a.rcf, none from the broken one,
    // one from b.rcf.
    ASSERT_EQ(doc["entries"].size(), 3u);
    const std::vector<std::pair<std::string, std::string>> entries = {
        {f.A, "a\\1.txt"}, {f.A, "a\\2.bin"}, {f.B, "b.txt"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(doc["entries"][i]["archive"], entries[i].first) << i;
        EXPECT_EQ(doc["entries"][i]["name"], entries[i].second) << i;
    }
    // The index counts within the entry's own archive, so the third entry of the list has index 0.
    EXPECT_EQ(doc["entries"][2]["index"], 0);
    ASSERT_EQ(doc["archives"].size(), 2u);
    EXPECT_EQ(doc["archives"][0]["archive"], f.A);
    EXPECT_EQ(doc["archives"][0]["count"], 2);
    EXPECT_EQ(doc["archives"][1]["archive"], f.B);
    EXPECT_EQ(doc["archives"][1]["fileSize"], rcftest::ReadBytes(f.B).size());

    const auto none = RunCli({"list", "--json", "--match", "nothing", f.A, f.B});
    EXPECT_EQ(none.ExitCode, 1);
    const auto noneDoc = nlohmann::json::parse(none.Out);
    // Without a match the key stays, as an empty array, so a reader of the JSON need not handle
    // its absence.
    EXPECT_EQ(noneDoc["entries"], nlohmann::json::array());
    ASSERT_EQ(noneDoc["archives"].size(), 2u);
    EXPECT_EQ(noneDoc["archives"][1]["archive"], f.B);
    // The count is that of the archive, not of the matches: b.rcf reports its one entry although
    // the pattern took none.
    EXPECT_EQ(noneDoc["archives"][1]["count"], 1);
}

TEST(SeveralArchives, InfoAndTreeHeadEachArchivesOwnReportWithItsPath) {
    TFixture f;
    // A name twice is a finding, so that --check fails for this archive alone.
    const std::string twice = f.Tree.Add("twice.rcf", {{"d", "1", 0}, {"d", "2", 0}});
    const std::string broken = "vaultscope-cli: " + f.Broken + ": Stream-Lesefehler\n";
    struct TCase {
        std::vector<std::string> Command;
        std::vector<std::string> Archives;
        int ExitCode;
        std::string Err;
    };
    const std::vector<TCase> cases = {
        {{"info"}, {f.A, twice, f.B}, 0, ""},
        {{"info", "--check"}, {f.A, twice, f.B}, 1, ""},
        {{"info"}, {f.Broken, f.A, f.B}, 1, broken},
        {{"tree"}, {f.A, f.Broken, twice, f.Lib}, 1, broken},
    };
    for (const TCase& c : cases) {
        // Each report as the archive alone gives it, under its heading; one
        // that cannot be read has none, and no blank line stands first.
        std::string expected;
        // The expected text comes from running the same command on each archive by itself, so this
        // test pins down headings, order and blank lines but not what the reports say.
        for (const std::string& archive : ArchivesBelow(c.Archives)) {
            std::vector<std::string> args = c.Command;
            args.push_back(archive);
            const auto alone = RunCli(args);
            if (alone.Out.empty()) continue;
            // Tests the text gathered so far, not the position: when the broken archive comes
            // first, a.rcf still opens the output without a blank line.
            expected += (expected.empty() ? "==> " : "\n==> ") + archive + " <==\n" + alone.Out;
        }
        std::vector<std::string> args = c.Command;
        args.insert(args.end(), c.Archives.begin(), c.Archives.end());
        const auto run = RunCli(args);
        const std::string shown = c.Command.front() + " " + std::to_string(c.Archives.size());
        EXPECT_EQ(run.ExitCode, c.ExitCode) << shown;
        EXPECT_EQ(run.Out, expected) << shown;
        EXPECT_EQ(run.Err, c.Err) << shown;
    }
}

// The folder is the archive's file name without .rcf, and a name already taken in the same run
// gets a number. The folder same gives one/game.rcf as "game" and two/game.rcf as "game (2)";
// naming the first again gives "game (3)" with g1.txt, so a repeated archive is extracted again,
// not merged.
TEST(SeveralArchives, ExtractWithOutputPutsEachArchiveIntoAFolderOfItsName) {
    const TFixture f;
    struct TCase {
        std::string Title;
        std::vector<std::string> Before; // run first, into the same DEST
        std::vector<std::string> Args;   // DEST follows -o
        int ExitCode;
        Contents Expected;
        std::string Err; // with DEST for the destination
    };
    // In "a/a/1.txt" the first folder stands for a.rcf and the second comes from the entry name
    // "a\1.txt".
    const Contents aAndB = {{"a", "<dir>"},       {"a/a", "<dir>"}, {"a/a/1.txt", "one"},
                            {"a/a/2.bin", "two"}, {"b", "<dir>"},   {"b/b.txt", "bee"}};
    const std::vector<TCase> cases = {
        {"one archive", {}, {f.B}, 0, {{"b", "<dir>"}, {"b/b.txt", "bee"}}, ""},
        {"a folder, any case of .rcf",
         {},
         {f.Lib},
         0,
         {{"Z", "<dir>"},
          {"Z/z", "zz"},
          {"inner", "<dir>"},
          {"inner/inner", "in"},
          {"y", "<dir>"},
          {"y/y", "yy"}},
         ""},
        {"same names, in path order",
         {},
         {f.Same, f.FirstGame},
         0,
         {{"game", "<dir>"},
          {"game/g1.txt", "1"},
          {"game (2)", "<dir>"},
          {"game (2)/g2.txt", "2"},
          {"game (3)", "<dir>"},
          {"game (3)/g1.txt", "1"}},
         ""},
        {"a name of dots keeps its .rcf", {}, {f.Dots}, 0, {{"..rcf", "<dir>"}, {"..rcf/d", "d"}}, ""},
        {"a broken archive among good ones",
         {},
         {f.A, f.Broken, f.B},
         1,
         aAndB,
         "vaultscope-cli: " + f.Broken + ": Stream-Lesefehler\n" +
             "vaultscope-cli: 1 of 3 archives could not be extracted:\n" + f.Broken + "\n"},
        {"--match in each",
         {},
         {"--match", "*.txt", f.A, f.B},
         0,
         {{"a", "<dir>"}, {"a/a", "<dir>"}, {"a/a/1.txt", "one"}, {"b", "<dir>"}, {"b/b.txt", "bee"}},
         ""},
        {"--match that one archive lacks",
         {},
         {"-m", "2.bin", f.A, f.B},
         1,
         {{"a", "<dir>"}, {"a/a", "<dir>"}, {"a/a/2.bin", "two"}},
         "vaultscope-cli: " + f.B + ": no entry matches \"2.bin\"\n" +
             "vaultscope-cli: 1 of 2 archives could not be extracted:\n" + f.B + "\n"},
        {"--overwrite skip and --jobs in each",
         {f.A, f.B},
         {"--overwrite", "skip", "-j", "2", f.A, f.B},
         0,
         aAndB,
         "vaultscope-cli: " + f.A + ": 2 existing files skipped:\nDEST/a/a/1.txt\nDEST/a/a/2.bin\n" +
             "vaultscope-cli: " + f.B + ": 1 existing file skipped:\nDEST/b/b.txt\n"},
    };
    for (const TCase& c : cases) {
        // A new folder for each case, so that no file of an earlier case is met as existing or
        // turns up in the listing.
        rcftest::TempDir out;
        const std::string dest = out.File("dest");
        if (!c.Before.empty()) {
            std::vector<std::string> before = {"extract", "-o", dest};
            before.insert(before.end(), c.Before.begin(), c.Before.end());
            // The case for skipping means nothing unless the first extraction has put its files
            // there, so a failure here ends the test.
            ASSERT_EQ(RunCli(before).ExitCode, 0) << c.Title;
        }
        std::vector<std::string> args = {"extract", "-o", dest};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const auto run = RunCli(args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Title << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << c.Title;
        std::string err = run.Err;
        // The temporary path differs from run to run, so it is replaced before comparing. The
        // search can go on from the same place because "DEST" does not contain the path.
        for (std::size_t at = err.find(dest); at != std::string::npos; at = err.find(dest, at))
            err.replace(at, dest.size(), "DEST");
        EXPECT_EQ(err, c.Err) << c.Title;
        // Compares the whole tree, so a leftover folder for an archive that failed or matched
        // nothing is an error too.
        EXPECT_TRUE(extracttest::ListTree(dest) == c.Expected) << c.Title;
    }
}

} // namespace
