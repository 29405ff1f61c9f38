/*
 * Tests the recent-files list against a store in memory: how paths are added, trimmed, captioned,
 * loaded and saved. The fixture counts rebuild notifications and reads the store's log, so a test
 * can check not only the resulting paths but also which calls were made and in what order. Setting
 * the registry path already triggers a load, so the helpers and many tests clear the log and the
 * counter before the step they examine. Three tables cover captions, the item limit and the two
 * ways of writing an empty path.
 */
#include "gui/recent/MRUList.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using TPaths = std::vector<std::string>;
const std::string Key = "Software\\Corvina Vaultscope";

class MRUListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        List.SetOnRebuild([this] { ++Rebuilds; });
    }

    // Makes `paths` the list, paths[0] the newest, and forgets the rebuilds.
    void Fill(const TPaths& paths) {
        // Each added path goes on top, so the oldest has to be added first. The list trims itself
        // while filling: a test that needs more than the default four paths must raise MaxItems
        // beforehand.
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            List.AddFileName(*it);
        Rebuilds = 0;
    }

    // The store's key with these values, MRU1 onwards, and the list pointed at it.
    void StoreAndPoint(const std::vector<std::pair<std::string, std::string>>& values) {
        // Indexing creates the key even when `values` is empty, which sets a key without values
        // apart from a missing key.
        Store->Keys[Key];
        for (const auto& [name, data] : values)
            Store->Put(Key, name, data);
        // This already loads the values. What it logged and counted is cleared below, so a test
        // sees only its own calls.
        List.SetRegistryPath("\\" + Key);
        Store->Log.clear();
        Rebuilds = 0;
    }

    const TPaths& Paths() const { return List.FileNames().Items(); }

    // `Store` must stay ahead of `List`, whose initialiser uses it. The test keeps its own pointer
    // to prepare and inspect what the list works on.
    std::shared_ptr<TMemoryRecentStore> Store = std::make_shared<TMemoryRecentStore>();
    TMRUList List{Store};
    int Rebuilds = 0;
};

TEST_F(MRUListTest, StartsEmptyWithTheDefaultSettingsAndTouchesNoStore) {
    EXPECT_EQ(List.MaxItems(), 4u);
    EXPECT_TRUE(List.ShowFullPath());
    EXPECT_EQ(List.RegistryPath(), "");
    EXPECT_TRUE(Paths().empty());
    List.SetupComplete();
    EXPECT_TRUE(Store->Log.empty());
    EXPECT_EQ(Rebuilds, 0);
}

TEST_F(MRUListTest, AddFileNamePutsANewPathOnTopWithOneRebuild) {
    Fill({"/a/two.rcf", "/a/one.rcf"});
    List.AddFileName("/a/three.rcf");
    EXPECT_EQ(Paths(), (TPaths{"/a/three.rcf", "/a/two.rcf", "/a/one.rcf"}));
    EXPECT_EQ(Rebuilds, 1);
}

TEST_F(MRUListTest, AddFileNameIgnoresAnEmptyPath) {
    Fill({"/a/one.rcf"});
    List.AddFileName("");
    EXPECT_EQ(Paths(), TPaths{"/a/one.rcf"});
    EXPECT_EQ(Rebuilds, 0);
}

TEST_F(MRUListTest, AddingAListedPathMovesItToTheTopWithoutDuplicate) {
    Fill({"/a/one.rcf", "/a/two.rcf", "/a/three.rcf"});
    List.AddFileName("/a/three.rcf");
    EXPECT_EQ(Paths(), (TPaths{"/a/three.rcf", "/a/one.rcf", "/a/two.rcf"}));
    EXPECT_EQ(Rebuilds, 1);
}

TEST_F(MRUListTest, ACaseOnlyDifferenceReplacesTheStoredPathWithTheNewSpelling) {
    Fill({"/g/Data.RCF", "/g/\u00C4rger.rcf", "/g/other.rcf"});
    List.AddFileName("/G/data.rcf");
    EXPECT_EQ(Paths(), (TPaths{"/G/data.rcf", "/g/\u00C4rger.rcf", "/g/other.rcf"}));
    // The comparison folds case beyond ASCII: U+00C4 and U+00E4 count as the same letter, and the
    // newly given spelling is the one kept.
    List.AddFileName("/g/\u00E4RGER.rcf");
    EXPECT_EQ(Paths(), (TPaths{"/g/\u00E4RGER.rcf", "/G/data.rcf", "/g/other.rcf"}));
}

TEST_F(MRUListTest, OnlyTheFirstEqualPathIsRemoved) {
    // Repeats can only come from the store, which is read unchanged.
    StoreAndPoint({{"MRU1", "/x.rcf"}, {"MRU2", "/a.rcf"}, {"MRU3", "/A.rcf"}});
    List.LoadFromRegistry();
    // Both "/a.rcf" and "/A.rcf" match without regard to case. Only the first, MRU2, is taken out,
    // so the other stays at the end.
    List.AddFileName("/a.rcf");
    EXPECT_EQ(Paths(), (TPaths{"/a.rcf", "/x.rcf", "/A.rcf"}));
}

TEST_F(MRUListTest, ASixthPathDropsTheOldest) {
    // The limit has to be raised before filling, or the default of 4 would already have dropped
    // "/1.rcf".
    List.SetMaxItems(5);
    Fill({"/5.rcf", "/4.rcf", "/3.rcf", "/2.rcf", "/1.rcf"});
    List.AddFileName("/6.rcf");
    EXPECT_EQ(Paths(), (TPaths{"/6.rcf", "/5.rcf", "/4.rcf", "/3.rcf", "/2.rcf"}));
    EXPECT_EQ(Rebuilds, 1);
}

struct TCaptionCase {
    std::string Path;
    bool FullPath;
    std::string Caption;
};

void PrintTo(const TCaptionCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Path) << (c.FullPath ? " full" : " name");
}

class MRUCaptionTest : public ::testing::TestWithParam<TCaptionCase> {};

TEST_P(MRUCaptionTest, ShowsThePathOrItsFileNameWithAmpersandsDoubled) {
    EXPECT_EQ(MRUCaption(GetParam().Path, GetParam().FullPath), GetParam().Caption);
}

// The file name starts after the last backslash, slash or colon, so "D:data.rcf" gives "data.rcf"
// and a path ending in a slash gives an empty caption. Every ampersand is doubled, because a menu
// takes a single one as the mark of a shortcut letter; "a&&b" therefore becomes "a&&&&b".
INSTANTIATE_TEST_SUITE_P(
    Cases, MRUCaptionTest,
    ::testing::Values(TCaptionCase{"C:\\Games\\R&D\\A&B.rcf", true, "C:\\Games\\R&&D\\A&&B.rcf"},
                      TCaptionCase{"C:\\Games\\R&D\\A&B.rcf", false, "A&&B.rcf"},
                      TCaptionCase{"D:data.rcf", false, "data.rcf"},
                      TCaptionCase{"/home/ann/games/x.rcf", false, "x.rcf"},
                      TCaptionCase{"/home/ann/dir/", false, ""},
                      TCaptionCase{"plain.rcf", false, "plain.rcf"}, TCaptionCase{"a&&b", true, "a&&&&b"},
                      TCaptionCase{"&", false, "&&"}));

TEST_F(MRUListTest, ShowFullPathRebuildsOnlyWhenItChanges) {
    Fill({"/games/a.rcf"});
    // Full paths are the default, so this sets the value it already has and must not rebuild.
    List.SetShowFullPath(true);
    EXPECT_EQ(Rebuilds, 0);
    List.SetShowFullPath(false);
    EXPECT_EQ(Rebuilds, 1);
    EXPECT_EQ(List.Caption(0), "a.rcf");
}

struct TMaxItemsCase {
    const char* Name;
    std::vector<std::uint32_t> Values; // set one after the other, from the default 4
    std::uint32_t MaxItems;
    std::size_t Kept; // the newest this many of four paths stay
    int Rebuilds;
};

void PrintTo(const TMaxItemsCase& c, std::ostream* os) {
    *os << c.Name;
}

// MRUListTest already derives from Test, so the parameter interface is added alone.
class MaxItemsSetterTest : public MRUListTest, public ::testing::WithParamInterface<TMaxItemsCase> {};

TEST_P(MaxItemsSetterTest, FollowsTheSetterTable) {
    const TPaths four{"/1.rcf", "/2.rcf", "/3.rcf", "/4.rcf"};
    Fill(four);
    for (const std::uint32_t value : GetParam().Values)
        List.SetMaxItems(value);
    EXPECT_EQ(List.MaxItems(), GetParam().MaxItems);
    // Four paths go in, newest first, so the paths that remain must be the first `Kept` of them.
    EXPECT_EQ(Paths(), TPaths(four.begin(), four.begin() + static_cast<std::ptrdiff_t>(GetParam().Kept)));
    EXPECT_EQ(Rebuilds, GetParam().Rebuilds);
}

// Zero is replaced by 1, and a value with the top bit set by 2147483646; neither replacement
// shortens the list or rebuilds it. 0x7FFFFFFF has the top bit clear and is taken as given,
// although it is one more than that substitute. In the last row 0 stores 1 and leaves all four
// paths; 3 then differs from 1, so the list is cut to three with one rebuild.
INSTANTIATE_TEST_SUITE_P(
    Table, MaxItemsSetterTest,
    ::testing::Values(TMaxItemsCase{"SameValue", {4}, 4, 4, 0},
                      TMaxItemsCase{"ZeroBecomesOneWithoutShortening", {0}, 1, 4, 0},
                      TMaxItemsCase{"ZeroAgainIsNothing", {0, 0}, 1, 4, 0},
                      TMaxItemsCase{
                          "TopBitBecomesLargestWithoutShortening", {0x80000000u}, 2147483646u, 4, 0},
                      TMaxItemsCase{"AllBitsBecomeLargest", {0xFFFFFFFFu}, 2147483646u, 4, 0},
                      TMaxItemsCase{"LargestTopBitFreeValueIsKept", {0x7FFFFFFFu}, 0x7FFFFFFFu, 4, 1},
                      TMaxItemsCase{"SmallerDropsTheOldest", {2}, 2, 2, 1},
                      TMaxItemsCase{"OneKeepsTheNewest", {1}, 1, 1, 1},
                      TMaxItemsCase{"LargerRebuildsOnceAnyway", {10}, 10, 4, 1},
                      TMaxItemsCase{"SubstituteThenShorten", {0, 3}, 3, 3, 1}),
    [](const ::testing::TestParamInfo<TMaxItemsCase>& row) { return std::string(row.param.Name); });

TEST_F(MRUListTest, AddFileNameTrimsToAMaxItemsThatWasSubstituted) {
    Fill({"/1.rcf", "/2.rcf", "/3.rcf"});
    // The limit becomes 1 while three paths stay listed. The next added path applies the limit and
    // leaves only itself.
    List.SetMaxItems(0);
    ASSERT_EQ(Paths().size(), 3u);
    List.AddFileName("/new.rcf");
    EXPECT_EQ(Paths(), TPaths{"/new.rcf"});
}

TEST_F(MRUListTest, SettingRegistryPathLoadsAtOnceFromTheKeyWithoutItsLeadingBackslash) {
    Store->Put(Key, "MRU1", "/stored.rcf");
    List.SetRegistryPath("\\Software\\Corvina Vaultscope");
    EXPECT_EQ(Paths(), TPaths{"/stored.rcf"});
    ASSERT_FALSE(Store->Log.empty());
    // A load opens the key without create, so looking for a list never leaves a key behind.
    EXPECT_EQ(Store->Log.front(), "open " + Key);

    Store->Log.clear();
    List.SetRegistryPath("\\Software\\Corvina Vaultscope");
    EXPECT_TRUE(Store->Log.empty()) << "an unchanged path loads nothing";
    List.SetRegistryPath("\\software\\corvina vaultscope");
    ASSERT_FALSE(Store->Log.empty()) << "case counts when comparing the path";
    // The memory store compares keys exactly and does not find this one, but it logs the attempt
    // first, which is enough to show that a load was tried.
    EXPECT_EQ(Store->Log.front(), "open software\\corvina vaultscope");
}

TEST_F(MRUListTest, SetupCompleteLoadsOnceMore) {
    StoreAndPoint({{"MRU1", "/a.rcf"}});
    List.SetupComplete();
    EXPECT_EQ(Paths(), TPaths{"/a.rcf"});
    EXPECT_EQ(Store->Log.front(), "open " + Key);
    // Clearing and refilling the list counts as one change.
    EXPECT_EQ(Rebuilds, 1);
}

TEST_F(MRUListTest, AMissingKeyLeavesTheListAlone) {
    Fill({"/a.rcf"});
    List.SetRegistryPath("\\Software\\Nothing here");
    EXPECT_EQ(Paths(), TPaths{"/a.rcf"});
    EXPECT_EQ(Rebuilds, 0);
    // After a failed open there is no further call, not even a close.
    EXPECT_EQ(Store->Log, TPaths{"open Software\\Nothing here"});
}

TEST_F(MRUListTest, AKeyWithoutValuesClearsTheListWithOneRebuild) {
    Fill({"/a.rcf", "/b.rcf"});
    // Pointing the list at the empty key already clears it. The load below starts from an empty
    // list and still rebuilds once, as every load of an existing key does here.
    StoreAndPoint({});
    List.LoadFromRegistry();
    EXPECT_TRUE(Paths().empty());
    EXPECT_EQ(Rebuilds, 1);
}

TEST_F(MRUListTest, LoadingSkipsGapsAndReadsNoNumberAboveMaxItems) {
    List.SetMaxItems(5);
    StoreAndPoint({{"MRU1", "/one.rcf"}, {"MRU3", "/three.rcf"}, {"MRU6", "/six.rcf"}});
    List.LoadFromRegistry();
    EXPECT_EQ(Paths(), (TPaths{"/one.rcf", "/three.rcf"}));
    // Each number from 1 to MaxItems is asked for, and a gap costs just the "exists" call. The
    // loop does not end at the missing MRU2, and MRU6 is not even looked for.
    EXPECT_EQ(Store->Log, (TPaths{"open " + Key, "exists MRU1", "read MRU1", "exists MRU2", "exists MRU3",
                                  "read MRU3", "exists MRU4", "exists MRU5", "close"}));
    EXPECT_EQ(Rebuilds, 1);
}

TEST_F(MRUListTest, LoadingKeepsEmptyAndRepeatedValuesUnchanged) {
    // AddFileName would ignore the empty path and merge the repeated one; loading does neither.
    StoreAndPoint({{"MRU1", "/a.rcf"}, {"MRU2", ""}, {"MRU3", "/a.rcf"}});
    List.LoadFromRegistry();
    EXPECT_EQ(Paths(), (TPaths{"/a.rcf", "", "/a.rcf"}));
}

TEST_F(MRUListTest, LoadingSkipsValuesThatAreNoStringOrCannotBeRead) {
    StoreAndPoint({{"MRU2", "/two.rcf"}, {"MRU4", "/four.rcf"}});
    // This value exists but is not a string, so the read yields nothing. MRU3 below is a string
    // whose read is made to fail. The list must pass over both and go on to MRU4.
    Store->Put(Key, "MRU1", std::string("\x2a\0\0\0", 4), false);
    Store->Put(Key, "MRU3", "/three.rcf");
    Store->UnreadableValues.insert("MRU3");
    List.LoadFromRegistry();
    EXPECT_EQ(Paths(), (TPaths{"/two.rcf", "/four.rcf"}));
}

TEST_F(MRUListTest, SavingWritesTheListNewestFirstIntoACreatedKey) {
    List.SetRegistryPath("\\" + Key);
    Fill({"/new.rcf", "/old.rcf"});
    // Drops the "open" from setting the path, so the save's "create" comes first in the log.
    Store->Log.clear();
    List.SaveToRegistry();
    EXPECT_EQ(Store->Dump(Key), (TPaths{"MRU1=/new.rcf", "MRU2=/old.rcf"}));
    EXPECT_EQ(Store->Log.front(), "create " + Key);
    EXPECT_EQ(Store->Log.back(), "close");
}

TEST_F(MRUListTest, SavingDeletesOnlyTheUnbrokenRunFromMRU1) {
    List.SetMaxItems(1);
    StoreAndPoint({{"MRU1", "/1"}, {"MRU2", "/2"}, {"MRU4", "/4"}, {"MRU6", "/6"}});
    Fill({"/x.rcf"});
    Store->Log.clear();
    List.SaveToRegistry();
    // Deleting starts at MRU1 and ends at the first missing number, whatever MaxItems is: with a
    // limit of 1, MRU2 still goes, while the gap at MRU3 protects MRU4 and MRU6.
    EXPECT_EQ(Store->Log, (TPaths{"create " + Key, "exists MRU1", "delete MRU1", "exists MRU2", "delete MRU2",
                                  "exists MRU3", "write MRU1=/x.rcf", "close"}));
    // The dump follows the order of creation, so the deleted and rewritten MRU1 comes last.
    EXPECT_EQ(Store->Dump(Key), (TPaths{"MRU4=/4", "MRU6=/6", "MRU1=/x.rcf"}));
}

TEST_F(MRUListTest, SavingDeletesMRU6WhenEveryLowerNumberHasAValue) {
    StoreAndPoint(
        {{"MRU1", "/1"}, {"MRU2", "/2"}, {"MRU3", "/3"}, {"MRU4", "/4"}, {"MRU5", "/5"}, {"MRU6", "/6"}});
    List.SetMaxItems(5);
    // Pointing the list at the key loaded only four values under the default limit. This second
    // load also brings in MRU5, and the save would lose it otherwise.
    List.LoadFromRegistry();
    List.SaveToRegistry();
    // The unbroken run reaches MRU6, so all six values are deleted and the five listed paths
    // written back.
    EXPECT_EQ(Store->Dump(Key), (TPaths{"MRU1=/1", "MRU2=/2", "MRU3=/3", "MRU4=/4", "MRU5=/5"}));
}

TEST_F(MRUListTest, AKeyThatCannotBeCreatedSavesNothingQuietly) {
    List.SetRegistryPath("\\" + Key);
    Fill({"/a.rcf"});
    Store->FailCreate = true;
    Store->Log.clear();
    EXPECT_NO_THROW(List.SaveToRegistry());
    // A key that was not opened is neither written to nor closed.
    EXPECT_EQ(Store->Log, TPaths{"create " + Key});
    EXPECT_EQ(Store->Keys.count(Key), 0u);
}

TEST_F(MRUListTest, AFailedWriteEndsTheSaveQuietlyAndClosesTheKey) {
    StoreAndPoint({});
    Fill({"/1.rcf", "/2.rcf", "/3.rcf"});
    Store->FailingWrites.insert("MRU2");
    EXPECT_NO_THROW(List.SaveToRegistry());
    // The save stops at the failed MRU2: MRU1 stays written and MRU3 is not tried. The key must
    // still be closed.
    EXPECT_EQ(Store->Dump(Key), TPaths{"MRU1=/1.rcf"});
    EXPECT_EQ(Store->Log.back(), "close");
}

TEST_F(MRUListTest, AnEmptyRegistryPathNeitherLoadsNorSaves) {
    Fill({"/a.rcf"});
    // A lone backslash is as good as no path, since nothing remains once the leading backslash is
    // taken off.
    for (const std::string path : {"", "\\"}) {
        List.SetRegistryPath(path);
        List.LoadFromRegistry();
        List.SetupComplete();
        List.SaveToRegistry();
        EXPECT_TRUE(Store->Log.empty()) << "RegistryPath \"" << path << '"';
        EXPECT_EQ(Paths(), TPaths{"/a.rcf"});
    }
}

TEST(MRUListWithoutStore, LoadsAndSavesNothing) {
    // A null store is allowed: the list itself keeps working, and loading and saving do nothing.
    TMRUList list(nullptr);
    list.SetRegistryPath("\\Software\\X");
    list.AddFileName("/a.rcf");
    list.SaveToRegistry();
    EXPECT_EQ(list.FileNames().Items(), std::vector<std::string>{"/a.rcf"});
}

} // namespace
