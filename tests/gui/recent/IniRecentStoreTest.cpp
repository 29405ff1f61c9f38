/*
 * Tests a store that keeps registry-style keys as sections of an INI file and their values as
 * name=data lines. The fixture gives each test its own temporary folder; a test saves through
 * open, write and close, then compares the file byte for byte or reads it back through a second
 * store object, so that nothing held in memory can hide a mistake. Some tests put a TMRUList on
 * top to see the same file through loading and saving. A subclass makes single steps of the file
 * replacement fail, to show that the old text survives.
 */
#include "gui/recent/IniRecentStore.h"
#include "gui/recent/MRUList.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using TPaths = std::vector<std::string>;
const std::string Key = "Software\\Corvina Vaultscope";

// Binary mode keeps "\r\n" visible to the comparisons. A file that cannot be opened reads as an
// empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file, making its folder first. The stream is a temporary, so it is flushed
// and closed at the end of the statement and a store may read the file right after.
void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class IniRecentStoreTest : public ::testing::Test {
  protected:
    // The names come back sorted, because a directory iterator promises no order. Comparing the
    // whole list also shows any temporary file left behind.
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes the values into the key, creating it, as one save does.
    bool Save(TIniRecentStore& store, const std::vector<std::pair<std::string, std::string>>& values) {
        if (!store.OpenKey(Key, true)) return false;
        // The call stands before `&& written` in the loop, so a failed write does not keep the
        // later values from being tried.
        bool written = true;
        for (const auto& [name, data] : values)
            written = store.WriteString(name, data) && written;
        // CloseKey comes first in the expression, so the key is closed even when a write failed.
        return store.CloseKey() && written;
    }

    // The order of these members matters: each of the next three is initialised from the one
    // before it, and the folder object, declared first, is destroyed last.
    rcftest::TempDir Dir;
    std::string Folder = Dir.File("config");
    std::string Path = Folder + "/recent-files.ini";
    TIniRecentStore Store{Path};
};

TEST_F(IniRecentStoreTest, WritesTheKeyAsASectionAndTheValuesAsLinesInANewPrivateFile) {
    ASSERT_TRUE(Save(Store, {{"MRU1", "/a/one.rcf"}, {"MRU2", "C:\\Games\\two.rcf"}}));
    EXPECT_EQ(ReadText(Path), "[Software\\Corvina Vaultscope]\nMRU1=/a/one.rcf\nMRU2=C:\\Games\\two.rcf\n");
    EXPECT_EQ(FilesInFolder(), TPaths{"recent-files.ini"});
    struct stat info {};
    ASSERT_EQ(stat(Path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(IniRecentStoreTest, ReadsBackWithKeyAndValueNamesIgnoringCase) {
    ASSERT_TRUE(Save(Store, {{"MRU1", "/a/one.rcf"}}));
    // A new object has to take the values from the file rather than from what `Store` still holds.
    TIniRecentStore again(Path);
    ASSERT_TRUE(again.OpenKey("SOFTWARE\\corvina vaultscope", false));
    EXPECT_TRUE(again.ValueExists("mru1"));
    EXPECT_FALSE(again.ValueExists("MRU2"));
    EXPECT_EQ(again.ReadString("Mru1"), "/a/one.rcf");
    EXPECT_EQ(again.ReadString("MRU2"), std::nullopt);
    EXPECT_TRUE(again.DeleteValue("mRU1"));
    EXPECT_FALSE(again.DeleteValue("MRU1"));
    EXPECT_TRUE(again.CloseKey());
    // The section header outlives its last value and keeps the spelling of the first save,
    // although the key was opened here in another case.
    EXPECT_EQ(ReadText(Path), "[Software\\Corvina Vaultscope]\n");
}

TEST_F(IniRecentStoreTest, OpeningWithoutCreateFailsOnAMissingFileOrSectionAndWritesNothing) {
    EXPECT_FALSE(Store.OpenKey(Key, false));
    EXPECT_FALSE(std::filesystem::exists(Folder));
    // The first half had no file at all; now the file exists but lacks the section. Both must fail
    // in the same way.
    WriteText(Path, "[Other]\nMRU1=/x.rcf\n");
    EXPECT_FALSE(Store.OpenKey(Key, false));
    // After a failed open no key is open: values are neither found nor written, yet closing still
    // succeeds and leaves the file untouched.
    EXPECT_FALSE(Store.ValueExists("MRU1"));
    EXPECT_FALSE(Store.WriteString("MRU1", "/y.rcf"));
    EXPECT_TRUE(Store.CloseKey());
    EXPECT_EQ(ReadText(Path), "[Other]\nMRU1=/x.rcf\n");
}

TEST_F(IniRecentStoreTest, KeepsEverythingElseInPlaceAndValuesInNumberOrder) {
    WriteText(Path, "; written by hand\n"
                    "[Other]\n"
                    "MRU1=/not/ours.rcf\n"
                    "\n"
                    "[Software\\Corvina Vaultscope]\n"
                    "# a comment\n"
                    "MRU3=/three.rcf\n"
                    "this line means nothing\n"
                    "MRU1=/one.rcf\n"
                    "\n"
                    "[Last]\n"
                    "x=1\n");
    ASSERT_TRUE(Store.OpenKey(Key, true));
    ASSERT_TRUE(Store.DeleteValue("MRU1"));
    // The deleted MRU1 comes back ahead of MRU3, not at the end. MRU10 must land behind MRU3,
    // which needs the numbers compared as numbers: as text, "MRU10" would sort before "MRU2". The
    // meaningless line ends up after the values, and the blank line still separates the section
    // from [Last].
    ASSERT_TRUE(Store.WriteString("MRU1", "/new.rcf"));
    ASSERT_TRUE(Store.WriteString("MRU2", "/two.rcf"));
    ASSERT_TRUE(Store.WriteString("MRU10", "/ten.rcf"));
    ASSERT_TRUE(Store.CloseKey());
    EXPECT_EQ(ReadText(Path), "; written by hand\n"
                              "[Other]\n"
                              "MRU1=/not/ours.rcf\n"
                              "\n"
                              "[Software\\Corvina Vaultscope]\n"
                              "# a comment\n"
                              "MRU1=/new.rcf\n"
                              "MRU2=/two.rcf\n"
                              "MRU3=/three.rcf\n"
                              "MRU10=/ten.rcf\n"
                              "this line means nothing\n"
                              "\n"
                              "[Last]\n"
                              "x=1\n");
}

TEST_F(IniRecentStoreTest, ANewKeyGoesAfterTheOthersBehindABlankLine) {
    // The last line has no line end, so the store must add one before the blank line; otherwise
    // the header would run into "x=1".
    WriteText(Path, "[Other]\nx=1");
    ASSERT_TRUE(Save(Store, {{"MRU1", "/a.rcf"}}));
    EXPECT_EQ(ReadText(Path), "[Other]\nx=1\n\n[Software\\Corvina Vaultscope]\nMRU1=/a.rcf\n");
}

struct TValueCase {
    std::string Value;
    std::string Line; // as written to the file
    std::string ReadBack;
};

// GoogleTest finds this by argument lookup and uses it in failure messages, where the value
// appears quoted and with its control characters escaped.
void PrintTo(const TValueCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Value);
}

// The base fixture already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class IniValueTest : public IniRecentStoreTest, public ::testing::WithParamInterface<TValueCase> {};

TEST_P(IniValueTest, WritesPlainWhenPossibleAndReadsBackTheSameString) {
    ASSERT_TRUE(Save(Store, {{"MRU1", GetParam().Value}}));
    EXPECT_EQ(ReadText(Path), "[Software\\Corvina Vaultscope]\n" + GetParam().Line + "\n");
    TIniRecentStore again(Path);
    ASSERT_TRUE(again.OpenKey(Key, false));
    EXPECT_EQ(again.ReadString("MRU1"), GetParam().ReadBack);
}

// Quotes are used only where a plain line would lose something: for a blank at either end, a
// leading quote or a control character. Backslashes and inner quotes stay as they are in a plain
// value, but inside quotes both are escaped, so a\b becomes a\\b there. The last value holds eight
// bytes with a NUL after the third; it is written, and read back, as "cut".
INSTANTIATE_TEST_SUITE_P(
    Values, IniValueTest,
    ::testing::Values(
        TValueCase{"/home/ann/R&D/a b.rcf", "MRU1=/home/ann/R&D/a b.rcf", "/home/ann/R&D/a b.rcf"},
        TValueCase{"C:\\Games\\\"x\".rcf", "MRU1=C:\\Games\\\"x\".rcf", "C:\\Games\\\"x\".rcf"},
        TValueCase{"/\u00FCber/d\u00E4ta.rcf", "MRU1=/\u00FCber/d\u00E4ta.rcf", "/\u00FCber/d\u00E4ta.rcf"},
        TValueCase{"", "MRU1=", ""}, TValueCase{" lead.rcf", "MRU1=\" lead.rcf\"", " lead.rcf"},
        TValueCase{"trail.rcf\t", "MRU1=\"trail.rcf\\t\"", "trail.rcf\t"},
        TValueCase{"\"quoted\"", "MRU1=\"\\\"quoted\\\"\"", "\"quoted\""},
        TValueCase{"a\\b\nc\rd\x01", "MRU1=\"a\\\\b\\nc\\rd\\x01\"", "a\\b\nc\rd\x01"},
        TValueCase{std::string("cut\0here", 8), "MRU1=cut", "cut"}));

TEST_F(IniRecentStoreTest, GarbledValuesExistButCannotBeReadAndLoadingSkipsThem) {
    // The byte order mark and the "\r\n" line ends must not hide the section. The first four
    // values are broken in different ways: no closing quote, an unknown escape, a hex escape with
    // one digit, and a bare quote inside the quotes. MRU5 has blanks around its name and its
    // value, which are dropped.
    WriteText(Path, "\xEF\xBB\xBF[Software\\Corvina Vaultscope]\r\n"
                    "MRU1=\"unterminated\r\n"
                    "MRU2=\"bad \\q escape\"\r\n"
                    "MRU3=\"short \\x4\"\r\n"
                    "MRU4=\"a\"b\"\r\n"
                    "MRU5 =   /padded.rcf  \r\n"
                    "MRU6=/ok.rcf\r\n");
    ASSERT_TRUE(Store.OpenKey(Key, false));
    for (const char* name : {"MRU1", "MRU2", "MRU3", "MRU4"}) {
        EXPECT_TRUE(Store.ValueExists(name)) << name;
        EXPECT_EQ(Store.ReadString(name), std::nullopt) << name;
    }
    EXPECT_EQ(Store.ReadString("MRU5"), "/padded.rcf");
    Store.CloseKey();

    TMRUList list(std::make_shared<TIniRecentStore>(Path));
    // With the default of 4 the load would stop before MRU5 and MRU6, the only readable values.
    list.SetMaxItems(6);
    // Setting the path loads at once, so the list can be checked without a further call.
    list.SetRegistryPath("\\" + Key);
    EXPECT_EQ(list.FileNames().Items(), (TPaths{"/padded.rcf", "/ok.rcf"}));
}

TEST_F(IniRecentStoreTest, AnUnchangedTextIsNotWrittenAgain) {
    // This says the same as the store would write, but with "\r\n" and with blanks around the
    // equals sign, so the first save finds a different text.
    const std::string original = "[Software\\Corvina Vaultscope]\r\nMRU1 = /a.rcf\r\n";
    WriteText(Path, original);
    struct stat before {};
    ASSERT_EQ(stat(Path.c_str(), &before), 0);
    TMRUList list(std::make_shared<TIniRecentStore>(Path));
    list.SetRegistryPath("\\" + Key);
    ASSERT_EQ(list.FileNames().Items(), TPaths{"/a.rcf"});
    list.SaveToRegistry();
    // The value is deleted and written anew in the store's own spelling, so the
    // first save does rewrite the file, with plain line ends.
    EXPECT_EQ(ReadText(Path), "[Software\\Corvina Vaultscope]\nMRU1=/a.rcf\n");

    struct stat after {};
    ASSERT_EQ(stat(Path.c_str(), &after), 0);
    list.SaveToRegistry();
    struct stat again {};
    ASSERT_EQ(stat(Path.c_str(), &again), 0);
    // Replacing means renaming a new file over the old one, which would give the path another
    // inode. The same inode therefore shows that deleting and rewriting an equal value left the
    // file alone.
    EXPECT_EQ(again.st_ino, after.st_ino) << "a save that changes nothing replaces no file";
}

// Makes one step of the replacement fail, as a full disk or a crash would.
class TFaultyIniStore : public TIniRecentStore {
  public:
    // WriteHalf takes effect in WriteAll, StopBeforeRename in ReplaceFile; the step that is not
    // chosen runs as in the base class.
    enum class TFault { WriteHalf, StopBeforeRename };
    TFaultyIniStore(std::string path, TFault fault) : TIniRecentStore(std::move(path)), FFault(fault) {}

    // Both are filled only by ReplaceFile under StopBeforeRename, and stay empty otherwise.
    std::string TempPath;
    std::string TempText;

  protected:
    bool WriteAll(int fd, std::string_view data) override {
        if (FFault != TFault::WriteHalf) return TIniRecentStore::WriteAll(fd, data);
        // Half of the data really reaches the file before the failure is reported, so the store
        // has a partly written file to clean up.
        TIniRecentStore::WriteAll(fd, data.substr(0, data.size() / 2));
        return false;
    }
    bool ReplaceFile(const std::string& tempPath, const std::string& targetPath) override {
        if (FFault != TFault::StopBeforeRename) return TIniRecentStore::ReplaceFile(tempPath, targetPath);
        TempPath = tempPath;
        // The text is taken at the moment the rename would happen, so it is exactly what the
        // target would have received.
        TempText = ReadText(tempPath);
        return false;
    }

  private:
    TFault FFault;
};

TEST_F(IniRecentStoreTest, AWriteThatFailsHalfWayLeavesTheOldFileAndNoOther) {
    ASSERT_TRUE(Save(Store, {{"MRU1", "/old.rcf"}}));
    const std::string before = ReadText(Path);
    TFaultyIniStore faulty(Path, TFaultyIniStore::TFault::WriteHalf);
    EXPECT_FALSE(Save(faulty, {{"MRU1", "/new/and/much/longer/path.rcf"}, {"MRU2", "/old.rcf"}}));
    EXPECT_EQ(ReadText(Path), before);
    // The half-written temporary file must be gone as well, not just kept away from the target.
    EXPECT_EQ(FilesInFolder(), TPaths{"recent-files.ini"});
}

TEST_F(IniRecentStoreTest, StoppingBeforeTheRenameLeavesTheOldFileWhileTheNewOneWasComplete) {
    ASSERT_TRUE(Save(Store, {{"MRU1", "/old.rcf"}}));
    const std::string before = ReadText(Path);
    TFaultyIniStore faulty(Path, TFaultyIniStore::TFault::StopBeforeRename);
    EXPECT_FALSE(Save(faulty, {{"MRU1", "/new.rcf"}, {"MRU2", "/old.rcf"}}));
    // A rename replaces its target in one step only within one file system, so the temporary file
    // has to lie in the same folder.
    EXPECT_EQ(std::filesystem::path(faulty.TempPath).parent_path(), std::filesystem::path(Folder));
    EXPECT_EQ(faulty.TempText, "[Software\\Corvina Vaultscope]\nMRU1=/new.rcf\nMRU2=/old.rcf\n");
    EXPECT_EQ(ReadText(Path), before);

    // What a crash at that moment would leave beside the list is never read.
    WriteText(Path + ".k3Xq9Z", "[Software\\Corvina Vaultscope]\nMRU1=/half");
    TIniRecentStore again(Path);
    ASSERT_TRUE(again.OpenKey(Key, false));
    EXPECT_EQ(again.ReadString("MRU1"), "/old.rcf");
}

TEST_F(IniRecentStoreTest, AFolderThatCannotBeMadeFailsTheSave) {
    // A regular file takes the place of the parent folder, so creating that folder must fail.
    WriteText(Dir.File("blocker"), "a file where the folder should be");
    TIniRecentStore blocked(Dir.File("blocker/recent-files.ini"));
    EXPECT_FALSE(Save(blocked, {{"MRU1", "/a.rcf"}}));
}

TEST_F(IniRecentStoreTest, RefusesNamesThatWouldNotReadBack) {
    // Without a file path there is nowhere to save, so even opening with create is refused.
    TIniRecentStore nowhere("");
    EXPECT_FALSE(nowhere.OpenKey(Key, true));
    EXPECT_FALSE(Store.OpenKey("Bad\nKey", true));
    EXPECT_FALSE(Store.OpenKey(" Padded", true));
    ASSERT_TRUE(Store.OpenKey(Key, true));
    // Each name would be misread in the file: "=" ends a name, "[" starts a section, ";" and "#"
    // start comments, and a leading blank would be trimmed. The empty name and the one with a tab
    // are refused too.
    for (const char* name : {"", "a=b", "[x", ";x", "#x", " x", "x\ty"})
        EXPECT_FALSE(Store.WriteString(name, "/a.rcf"));
    EXPECT_TRUE(Store.CloseKey());
    // Opening with create is enough to write the section header, even though no value was
    // accepted.
    EXPECT_EQ(ReadText(Path), "[Software\\Corvina Vaultscope]\n");
}

} // namespace
