// Whole runs of the program as far as the recent-files list goes: set up as the
// main window sets up its list, something happens, saved when the run ends; the
// next run starts from what the store holds. Each run gets its own store object,
// once in memory and once as the QSettings INI file of hosts without a registry.
#include "gui/recent/MRUList.h"
#include "gui/recent/SettingsRecentStore.h"
#include "testing/TempDir.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using TPaths = std::vector<std::string>;
const std::string Key = "Software\\Corvina Vaultscope";

class RecentRunsTest : public ::testing::TestWithParam<std::string> {
  protected:
    std::shared_ptr<IRecentStore> StoreOfARun() {
        if (GetParam() == "Memory") return Memory;
        return std::make_shared<TSettingsRecentStore>(
            QString::fromStdString(Dir.File("config/recent-files.ini")));
    }

    // One run: returns what it loaded at its start.
    TPaths Run(const std::function<void(TMRUList&)>& during = {}) {
        TMRUList list(StoreOfARun());
        list.SetMaxItems(5);
        list.SetRegistryPath("\\Software\\Corvina Vaultscope");
        list.SetupComplete();
        TPaths loaded = list.FileNames().Items();
        if (during) during(list);
        list.SaveToRegistry();
        return loaded;
    }

    TPaths RunLoading(const std::string& path) {
        return Run([&](TMRUList& list) { list.AddFileName(path); });
    }

    void Seed(const std::vector<std::pair<std::string, std::string>>& values) {
        const std::shared_ptr<IRecentStore> store = StoreOfARun();
        ASSERT_TRUE(store->OpenKey(Key, true));
        for (const auto& [name, data] : values)
            ASSERT_TRUE(store->WriteString(name, data));
        ASSERT_TRUE(store->CloseKey());
    }

    // "MRUn=path" for every n up to 9 that has a value; nothing when the key is missing.
    std::optional<TPaths> Stored() {
        const std::shared_ptr<IRecentStore> store = StoreOfARun();
        if (!store->OpenKey(Key, false)) return std::nullopt;
        TPaths values;
        for (int i = 1; i <= 9; ++i) {
            const std::string name = "MRU" + std::to_string(i);
            if (store->ValueExists(name))
                values.push_back(name + "=" + store->ReadString(name).value_or("<?>"));
        }
        store->CloseKey();
        return values;
    }

    rcftest::TempDir Dir;
    std::shared_ptr<TMemoryRecentStore> Memory = std::make_shared<TMemoryRecentStore>();
};

TEST_P(RecentRunsTest, AFirstRunWithoutKeyCreatesItWithMRU1) {
    EXPECT_TRUE(RunLoading("/games/first.rcf").empty());
    EXPECT_EQ(Stored(), TPaths{"MRU1=/games/first.rcf"});
    EXPECT_EQ(Run(), TPaths{"/games/first.rcf"});
}

TEST_P(RecentRunsTest, ARunWithoutKeyAndWithoutLoadsStoresNoValue) {
    Run();
    // The registry keeps the empty key that the save created; a QSettings group
    // exists only while it holds a value.
    const std::optional<TPaths> emptyKey = GetParam() == "Memory" ? std::optional(TPaths{}) : std::nullopt;
    EXPECT_EQ(Stored(), emptyKey);
    EXPECT_TRUE(Run().empty());
}

TEST_P(RecentRunsTest, ReopeningAListedArchiveMovesItToTheTop) {
    Seed({{"MRU1", "/a.rcf"}, {"MRU2", "/b.rcf"}, {"MRU3", "/c.rcf"}});
    RunLoading("/c.rcf");
    EXPECT_EQ(Stored(), (TPaths{"MRU1=/c.rcf", "MRU2=/a.rcf", "MRU3=/b.rcf"}));
}

TEST_P(RecentRunsTest, ASixthArchiveDropsTheOldest) {
    Seed(
        {{"MRU1", "/1.rcf"}, {"MRU2", "/2.rcf"}, {"MRU3", "/3.rcf"}, {"MRU4", "/4.rcf"}, {"MRU5", "/5.rcf"}});
    RunLoading("/6.rcf");
    EXPECT_EQ(Stored(), (TPaths{"MRU1=/6.rcf", "MRU2=/1.rcf", "MRU3=/2.rcf", "MRU4=/3.rcf", "MRU5=/4.rcf"}));
}

TEST_P(RecentRunsTest, ACaseOnlyDifferenceIsStoredTheNewWay) {
    Seed({{"MRU1", "/g/b.rcf"}, {"MRU2", "/g/Data.rcf"}});
    RunLoading("/G/DATA.rcf");
    EXPECT_EQ(Stored(), (TPaths{"MRU1=/G/DATA.rcf", "MRU2=/g/b.rcf"}));
}

TEST_P(RecentRunsTest, MRU1AndMRU3WithoutMRU2BecomeThreePathsAfterTwoRuns) {
    Seed({{"MRU1", "/one.rcf"}, {"MRU3", "/three.rcf"}});
    EXPECT_EQ(Run(), (TPaths{"/one.rcf", "/three.rcf"}));
    // MRU1 deleted, MRU2 found missing so MRU3 stays; MRU1 and MRU2 written.
    EXPECT_EQ(Stored(), (TPaths{"MRU1=/one.rcf", "MRU2=/three.rcf", "MRU3=/three.rcf"}));
    EXPECT_EQ(Run(), (TPaths{"/one.rcf", "/three.rcf", "/three.rcf"}));
}

TEST_P(RecentRunsTest, MRU6IsNeverReadAndDeletedOnlyBehindAnUnbrokenRun) {
    Seed({{"MRU1", "/1"}, {"MRU2", "/2"}, {"MRU3", "/3"}, {"MRU4", "/4"}, {"MRU6", "/6"}});
    EXPECT_EQ(Run(), (TPaths{"/1", "/2", "/3", "/4"}));
    EXPECT_EQ(Stored(), (TPaths{"MRU1=/1", "MRU2=/2", "MRU3=/3", "MRU4=/4", "MRU6=/6"}));

    Seed({{"MRU5", "/5"}});
    EXPECT_EQ(Run(), (TPaths{"/1", "/2", "/3", "/4", "/5"}));
    EXPECT_EQ(Stored(), (TPaths{"MRU1=/1", "MRU2=/2", "MRU3=/3", "MRU4=/4", "MRU5=/5"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, RecentRunsTest, ::testing::Values("Memory", "Settings"),
                         [](const ::testing::TestParamInfo<std::string>& row) { return row.param; });

} // namespace
