/*
 * Checks the settings-backed store against real files in a temporary folder, and judges it from
 * outside: by raw text, by file status, through a separate QSettings, or through a list that loads
 * from it. The fixture hands out a store whose folder does not exist yet, so a test first saves or
 * writes the file it needs. Writing goes through open, write and close, and what reached the disk
 * is looked at after the close. The value cases run twice, once as saved by the store and once
 * from a hand-written legacy section that opening and closing the key converts.
 */
#include "gui/recent/SettingsRecentStore.h"
#include "gui/recent/MRUList.h"
#include "gui/recent/UserRecentStore.h"
#include "testing/TempDir.h"

#include <QByteArray>
#include <QPoint>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using TPaths = std::vector<std::string>;
using TValues = std::vector<std::pair<std::string, std::string>>;
// The store takes the key with a backslash, while QSettings separates groups with a slash. Both
// constants must name the same place, or the checks through QSettings would look in another group
// than the one the store fills.
const std::string Key = "Software\\Corvina Vaultscope";
const QString Group = QStringLiteral("Software/Corvina Vaultscope");

// A file that cannot be opened gives an empty string, not an error. A check that some text is
// absent therefore also passes when the file is missing, so tests pair it with one that finds a
// value.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode keeps the line ends as given, which the legacy text with carriage returns relies on.
// The stream is a temporary, so the file is flushed and closed before the function returns.
void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A failed call is recorded as a test failure and the zeroed structure is returned, so the test
// goes on with zeros instead of random data.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

// Writes the values into the key, creating it, as one save does.
bool Save(IRecentStore& store, const TValues& values) {
    if (!store.OpenKey(Key, true)) return false;
    bool written = true;
    // The write stands before "&& written" so that one failed value does not keep the later ones
    // from being tried.
    for (const auto& [name, data] : values)
        written = store.WriteString(name, data) && written;
    // Closing comes first in the expression: with the operands swapped, a failed write would skip
    // CloseKey and leave the key open.
    return store.CloseKey() && written;
}

class SettingsRecentStoreTest : public ::testing::Test {
  protected:
    // Sorted because a directory iterator promises no order. The folder must exist, or the
    // iterator throws.
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // What the list loads, set up as the main window sets it up.
    TPaths Load() const {
        // The limit is set before the path because setting the path is what loads the list; there
        // is no separate load call here. The paths are returned by value, so they outlive the
        // local list.
        TMRUList list(std::make_shared<TSettingsRecentStore>(FilePath));
        list.SetMaxItems(9);
        list.SetRegistryPath("\\" + Key);
        return list.FileNames().Items();
    }

    // The value as QSettings itself reads it from the file, when a string.
    std::optional<std::string> Setting(const QString& name) const {
        // A missing value gives an invalid QVariant and a list gives another type, so both end as
        // nullopt. Expecting nullopt therefore does not tell a missing value from one that is no
        // string.
        const QVariant value = QSettings(FilePath, QSettings::IniFormat).value(Group + u'/' + name);
        if (value.typeId() != QMetaType::QString) return std::nullopt;
        return value.toString().toStdString();
    }

    // QSettings puts only the part before the first slash into the section header and escapes a
    // backslash within it, so this raw header is found only in the legacy layout.
    bool HasLegacySection() const {
        return ReadText(Path).find("[Software\\Corvina Vaultscope]") != std::string::npos;
    }

    // The members below are built from one another in this order: folder, path, Qt path, store.
    // Moving one above its source would make it read a member that is not initialised yet.
    rcftest::TempDir Dir;
    std::string Folder = Dir.File("config");
    std::string Path = Folder + "/recent-files.ini";
    QString FilePath = QString::fromStdString(Path);
    TSettingsRecentStore Store{FilePath};
};

TEST_F(SettingsRecentStoreTest, WritesAGroupOfQSettingsIntoANewPrivateFileAndReadsItBack) {
    ASSERT_TRUE(Save(Store, {{"MRU1", "/a/one.rcf"}, {"MRU2", "/a/two.rcf"}}));
    EXPECT_EQ(Setting("MRU1"), "/a/one.rcf");
    EXPECT_EQ(Setting("MRU2"), "/a/two.rcf");
    EXPECT_FALSE(HasLegacySection());
    EXPECT_EQ(StatOf(Path).st_mode & 0777, 0600u);

    // A second store has no state from the first, so what it reads must come from the file.
    TSettingsRecentStore again(FilePath);
    ASSERT_TRUE(again.OpenKey(Key, false));
    EXPECT_TRUE(again.ValueExists("MRU2"));
    EXPECT_FALSE(again.ValueExists("MRU3"));
    EXPECT_EQ(again.ReadString("MRU1"), "/a/one.rcf");
    EXPECT_EQ(again.ReadString("MRU3"), std::nullopt);
    EXPECT_TRUE(again.DeleteValue("MRU1"));
    // Deleting reports whether there was something to delete, so the second call for the same name
    // gives false.
    EXPECT_FALSE(again.DeleteValue("MRU1"));
    EXPECT_TRUE(again.CloseKey());
    EXPECT_EQ(Setting("MRU1"), std::nullopt);
    EXPECT_EQ(Setting("MRU2"), "/a/two.rcf");
}

TEST_F(SettingsRecentStoreTest, SavingPutsANewFileInPlaceAndLeavesNothingBesideIt) {
    ASSERT_TRUE(Save(Store, {{"MRU1", "/old.rcf"}}));
    // Rewriting a file in place keeps its inode number, while putting another file under the same
    // name changes it. Comparing the two tells which way the save went.
    const struct stat before = StatOf(Path);
    ASSERT_TRUE(Save(Store, {{"MRU1", "/new.rcf"}, {"MRU2", "/old.rcf"}}));
    const struct stat after = StatOf(Path);
    EXPECT_NE(after.st_ino, before.st_ino) << "the old file was rewritten in place";
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_EQ(FilesInFolder(), TPaths{"recent-files.ini"}) << "no new or lock file stays behind";
    EXPECT_EQ(Setting("MRU1"), "/new.rcf");
}

TEST_F(SettingsRecentStoreTest, LoadingWritesNothing) {
    ASSERT_TRUE(Save(Store, {{"MRU1", "/a.rcf"}}));
    // The inode would reveal a replaced file and the modification time a rewritten one.
    // Nanoseconds are compared too, since save and load usually fall within the same second.
    const struct stat before = StatOf(Path);
    ASSERT_EQ(Load(), TPaths{"/a.rcf"});
    const struct stat after = StatOf(Path);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(SettingsRecentStoreTest, OpeningWithoutCreateFailsOnAMissingFileOrGroupAndWritesNothing) {
    EXPECT_FALSE(Store.OpenKey(Key, false));
    EXPECT_FALSE(std::filesystem::exists(Folder));
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // so the text read next is complete. The file now exists but lacks the group the store asks
    // for.
    QSettings(FilePath, QSettings::IniFormat)
        .setValue(QStringLiteral("Other/MRU1"), QStringLiteral("/x.rcf"));
    const std::string text = ReadText(Path);
    ASSERT_NE(text, "");
    EXPECT_FALSE(Store.OpenKey(Key, false));
    // After a failed open there is no key to work on: looking up and writing give false, while
    // closing has nothing to do and succeeds.
    EXPECT_FALSE(Store.ValueExists("MRU1"));
    EXPECT_FALSE(Store.WriteString("MRU1", "/y.rcf"));
    EXPECT_TRUE(Store.CloseKey());
    EXPECT_EQ(ReadText(Path), text);

    // Asking to create does not help when there is no file path or no key name to create.
    TSettingsRecentStore nowhere{QString()};
    EXPECT_FALSE(nowhere.OpenKey(Key, true));
    EXPECT_FALSE(Store.OpenKey("", true));
}

TEST_F(SettingsRecentStoreTest, ValuesThatAreNoStringsExistButAreSkipped) {
    {
        // The block ends the life of this QSettings, which writes the file before the store opens
        // it.
        QSettings settings(FilePath, QSettings::IniFormat);
        settings.beginGroup(Group);
        settings.setValue(QStringLiteral("MRU1"), QStringLiteral("/one.rcf"));
        settings.setValue(QStringLiteral("MRU2"),
                          QStringList{QStringLiteral("/a.rcf"), QStringLiteral("/b.rcf")});
        settings.setValue(QStringLiteral("MRU3"), QByteArray("/bytes.rcf"));
        settings.setValue(QStringLiteral("MRU4"), QPoint(1, 2));
        settings.setValue(QStringLiteral("MRU5"), QStringLiteral("/five.rcf"));
    }
    ASSERT_TRUE(Store.OpenKey(Key, false));
    for (const char* name : {"MRU2", "MRU3", "MRU4"}) {
        EXPECT_TRUE(Store.ValueExists(name)) << name;
        EXPECT_EQ(Store.ReadString(name), std::nullopt) << name;
    }
    Store.CloseKey();
    // Loading passes over the three unusable values instead of stopping at MRU2, so the fifth
    // value becomes the second entry.
    EXPECT_EQ(Load(), (TPaths{"/one.rcf", "/five.rcf"}));
}

TEST_F(SettingsRecentStoreTest, ASaveThatCannotWriteFailsQuietly) {
    // A file where the folder should be: the folder cannot be made.
    WriteText(Dir.File("blocker"), "not a folder");
    TSettingsRecentStore noFolder(QString::fromStdString(Dir.File("blocker/recent-files.ini")));
    EXPECT_FALSE(Save(noFolder, {{"MRU1", "/a.rcf"}}));
    EXPECT_EQ(ReadText(Dir.File("blocker")), "not a folder");

    // A folder where the file should be: QSettings can neither read nor write it.
    std::filesystem::create_directories(Path);
    // The same failure is then met through the list: the store reports it by return value, and
    // saving the list must not turn it into an exception. The folder listing shows that no
    // half-written file stays behind either.
    EXPECT_FALSE(Save(Store, {{"MRU1", "/a.rcf"}}));
    EXPECT_TRUE(std::filesystem::is_directory(Path));

    TMRUList list(std::make_shared<TSettingsRecentStore>(FilePath));
    list.SetRegistryPath("\\" + Key);
    list.AddFileName("/a.rcf");
    EXPECT_NO_THROW(list.SaveToRegistry());
    EXPECT_EQ(FilesInFolder(), TPaths{"recent-files.ini"});

    // The folder gives way to a file while the key is open: the write itself fails.
    TSettingsRecentStore other(QString::fromStdString(Dir.File("other/recent-files.ini")));
    // Opening and writing still succeed here, because the value reaches the disk at the close.
    // That makes the result of CloseKey the one that tells whether a save worked.
    ASSERT_TRUE(other.OpenKey(Key, true));
    EXPECT_TRUE(other.WriteString("MRU1", "/a.rcf"));
    std::filesystem::remove_all(Dir.File("other"));
    WriteText(Dir.File("other"), "not a folder");
    EXPECT_FALSE(other.CloseKey());
    EXPECT_EQ(ReadText(Dir.File("other")), "not a folder");
}

struct TValueCase {
    std::string Value;
    std::string LineOfEarlierVersions; // as they wrote the value to the file
    // Equal to Value except where a null byte ends the string: of the 8 bytes "cut", null, "here",
    // the 3 before the null come back.
    std::string ReadBack;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name a case. Control
// characters come out escaped, so they do not garble the test output.
void PrintTo(const TValueCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Value);
}

// Each case runs on a fixture of its own, and so with its own folder and file.
class SettingsValueTest : public SettingsRecentStoreTest, public ::testing::WithParamInterface<TValueCase> {};

TEST_P(SettingsValueTest, ReadsBackTheStringItWrote) {
    ASSERT_TRUE(Save(Store, {{"MRU1", GetParam().Value}}));
    TSettingsRecentStore again(FilePath);
    ASSERT_TRUE(again.OpenKey(Key, false));
    EXPECT_EQ(again.ReadString("MRU1"), GetParam().ReadBack);
}

// The value must already be right while the legacy section is being read, and again through
// QSettings after the close, when that section is gone.
TEST_P(SettingsValueTest, ReadsTheValueAsEarlierVersionsWroteIt) {
    WriteText(Path, "[Software\\Corvina Vaultscope]\n" + GetParam().LineOfEarlierVersions + "\n");
    ASSERT_TRUE(Store.OpenKey(Key, false));
    EXPECT_EQ(Store.ReadString("MRU1"), GetParam().ReadBack);
    EXPECT_TRUE(Store.CloseKey());
    EXPECT_FALSE(HasLegacySection());
    EXPECT_EQ(Setting("MRU1"), GetParam().ReadBack);
}

// In the legacy lines a leading quote decides the reading. MRU1=C:\Games\"x".rcf starts without
// one, so its backslashes and quotes are plain characters; MRU1=" lead.rcf" starts with one, so
// the outer quotes go and backslashes are escapes. Such an escape takes two hex digits: \x01e is
// byte 1 followed by "e". The C++ literals with that byte are split in two because a hex escape in
// source would swallow the "e".
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsValueTest,
    ::testing::Values(
        TValueCase{"/home/ann/R&D/a b.rcf", "MRU1=/home/ann/R&D/a b.rcf", "/home/ann/R&D/a b.rcf"},
        TValueCase{"C:\\Games\\\"x\".rcf", "MRU1=C:\\Games\\\"x\".rcf", "C:\\Games\\\"x\".rcf"},
        TValueCase{"/games/a\\b.rcf", "MRU1=/games/a\\b.rcf", "/games/a\\b.rcf"},
        TValueCase{"/\u00FCber/d\u00E4ta.rcf", "MRU1=/\u00FCber/d\u00E4ta.rcf", "/\u00FCber/d\u00E4ta.rcf"},
        TValueCase{"", "MRU1=", ""},
        // A comma, a semicolon, a leading "@" and "%" mean something to QSettings.
        TValueCase{"/games, old/a;b=c.rcf", "MRU1=/games, old/a;b=c.rcf", "/games, old/a;b=c.rcf"},
        TValueCase{"@Variant(x)", "MRU1=@Variant(x)", "@Variant(x)"},
        TValueCase{"/x/100%41.rcf", "MRU1=/x/100%41.rcf", "/x/100%41.rcf"},
        TValueCase{" lead.rcf", "MRU1=\" lead.rcf\"", " lead.rcf"},
        TValueCase{"trail.rcf\t", "MRU1=\"trail.rcf\\t\"", "trail.rcf\t"},
        TValueCase{"\"quoted\"", "MRU1=\"\\\"quoted\\\"\"", "\"quoted\""},
        TValueCase{"a\\b\nc\rd\x01", "MRU1=\"a\\\\b\\nc\\rd\\x01\"", "a\\b\nc\rd\x01"},
        TValueCase{"d\x01"
                   "e",
                   "MRU1=\"d\\x01e\"",
                   "d\x01"
                   "e"},
        TValueCase{std::string("cut\0here", 8), "MRU1=cut", "cut"}));

TEST_F(SettingsRecentStoreTest, AListOfEarlierVersionsIsReadAndConvertedOnce) {
    // MRU4 is left out on purpose: the list must go on past the gap to MRU5, giving four entries.
    // The unrelated section must survive the conversion.
    WriteText(Path, "[Software\\Corvina Vaultscope]\n"
                    "MRU1=/home/ann/games, old/data.rcf\n"
                    "MRU2=C:\\Games\\\"x\".rcf\n"
                    "MRU3=\" lead.rcf\"\n"
                    "MRU5=/home/ann/a;b.rcf\n"
                    "\n"
                    "[Other]\n"
                    "x=1\n");
    const TPaths list{"/home/ann/games, old/data.rcf", "C:\\Games\\\"x\".rcf", " lead.rcf",
                      "/home/ann/a;b.rcf"};
    // Taken before the load, since that replaces the file. A converted file keeps these
    // permissions, unlike a new one, which gets 0600.
    const mode_t mode = StatOf(Path).st_mode & 0777;
    EXPECT_EQ(Load(), list);
    EXPECT_FALSE(HasLegacySection());
    EXPECT_EQ(Setting("MRU2"), "C:\\Games\\\"x\".rcf");
    EXPECT_EQ(Setting("MRU4"), std::nullopt);
    EXPECT_EQ(QSettings(FilePath, QSettings::IniFormat).value(QStringLiteral("Other/x")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(StatOf(Path).st_mode & 0777, mode) << "the permissions of the old file are kept";

    // The second load finds nothing left to convert, so the file must stay the same byte for byte.
    const std::string converted = ReadText(Path);
    EXPECT_EQ(Load(), list);
    EXPECT_EQ(ReadText(Path), converted);
}

TEST_F(SettingsRecentStoreTest, GarbledValuesOfEarlierVersionsExistButAreSkippedAlsoAfterConversion) {
    // The first four values each break the quoting in one way: no closing quote, an unknown
    // escape, a hex escape with one digit, and a bare quote inside the text. The byte order mark,
    // the carriage returns and the blanks around MRU5 must not get in the way of the rest.
    WriteText(Path, "\xEF\xBB\xBF[Software\\Corvina Vaultscope]\r\n"
                    "MRU1=\"unterminated\r\n"
                    "MRU2=\"bad \\q escape\"\r\n"
                    "MRU3=\"short \\x4\"\r\n"
                    "MRU4=\"a\"b\"\r\n"
                    "MRU5 =   /padded.rcf  \r\n"
                    "MRU6=/ok.rcf\r\n");
    // The first pass reads the legacy section and converts it at the close; the second reads the
    // result. A garbled value must neither vanish nor turn into a readable string on the way.
    for (const char* when : {"before", "after"}) {
        ASSERT_TRUE(Store.OpenKey(Key, false)) << when;
        for (const char* name : {"MRU1", "MRU2", "MRU3", "MRU4"}) {
            EXPECT_TRUE(Store.ValueExists(name)) << name << ' ' << when;
            EXPECT_EQ(Store.ReadString(name), std::nullopt) << name << ' ' << when;
        }
        EXPECT_EQ(Store.ReadString("MRU5"), "/padded.rcf") << when;
        EXPECT_TRUE(Store.CloseKey());
        EXPECT_FALSE(HasLegacySection());
    }
    EXPECT_EQ(Load(), (TPaths{"/padded.rcf", "/ok.rcf"}));
}

#ifndef _WIN32
// Points the user's configuration folder elsewhere for as long as it lives.
class TConfigHome {
  public:
    // Test mode makes QStandardPaths ignore XDG_CONFIG_HOME, so it is switched off for the
    // variable to count. The old state is taken in the initialisers, before the body changes it.
    explicit TConfigHome(const std::string& folder)
        : FOld(qgetenv("XDG_CONFIG_HOME")), FHadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
          FTestMode(QStandardPaths::isTestModeEnabled()) {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder));
    }
    ~TConfigHome() {
        if (FHadOld)
            qputenv("XDG_CONFIG_HOME", FOld);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QStandardPaths::setTestModeEnabled(FTestMode);
    }
    // A copy would restore the environment a second time, perhaps while the first object still
    // needs its own setting.
    TConfigHome(const TConfigHome&) = delete;
    TConfigHome& operator=(const TConfigHome&) = delete;

  private:
    QByteArray FOld;
    // Kept beside the old value because an unset variable and an empty one both read as empty, and
    // the destructor has to restore the right one of the two.
    bool FHadOld;
    bool FTestMode;
};

TEST_F(SettingsRecentStoreTest, TheUsersListIsTheFileInTheGenericConfigFolder) {
    // Must come before the calls that work out the path, since they read the variable.
    const TConfigHome home(Dir.Path());
    const std::string expected = Dir.File("Corvina Vaultscope/recent-files.ini");
    EXPECT_EQ(UserRecentStorePath().toStdString(), expected);
    {
        TMRUList list(CreateUserRecentStore());
        list.SetRegistryPath("\\" + Key);
        list.AddFileName("/games/a.rcf");
        list.SaveToRegistry();
    }
    EXPECT_EQ(
        QSettings(QString::fromStdString(expected), QSettings::IniFormat).value(Group + "/MRU1").toString(),
        QStringLiteral("/games/a.rcf"));
}
#endif

} // namespace
