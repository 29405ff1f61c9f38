/*
 * Checks how TArchive turns the names of an .rcf file into a folder tree, a map from directory
 * keys to nodes, and a series of calls to an observer. The fixture writes a small archive whose
 * entry numbers follow the order of the names, loads it, and then adds the file count text as a
 * last status. A recording observer keeps what it was told and can run a hook at each pump, which
 * lets a test look at the half-built tree, cancel, or try calls that must be refused while
 * loading. The Shift-JIS tests then cover names in which the backslash byte is part of a
 * character.
 */
#include "core/tree/Archive.h"
#include "core/archive/FileErrors.h"
#include "tests/core/tree/BrowserFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using browsertest::WriteArchive;
using Strings = std::vector<std::string>;

// Records everything loading tells its observer, in order; status texts are
// kept apart.
class TRecordingObserver final : public ILoadObserver {
  public:
    void ProgressText(const std::string& text) override {
        Status = text;
        StatusHistory.push_back(text);
    }
    void TreeAboutToBeCleared() override { Calls.push_back("clear"); }
    void TreeCleared() override { Calls.push_back("cleared"); }
    // Only a node without a parent is recorded, so Calls stays the same however many folders an
    // archive has.
    void NodeAdded(TDirectoryNode* node) override {
        if (node->Parent == nullptr) Calls.push_back("root " + node->Text);
    }
    // Pumps is raised before the hook runs, so inside OnPump the zero-based number of the current
    // pump is Pumps - 1.
    void FolderStarted() override {
        ++Pumps;
        if (OnPump) OnPump();
    }
    // Zero turns cancelling off. Pumps keeps counting across loads, so a test that has already
    // loaded something must set CancelAtPump relative to the current count.
    bool CancelRequested() override { return CancelAtPump > 0 && Pumps >= CancelAtPump; }
    // What the reader holds as it opens and as it is about to close.
    void ReaderOpened() override {
        // The suffix appears if a root already exists when the reader opens; expected events
        // without it therefore prove that filing has not begun.
        const bool filed = Watched != nullptr && Watched->Root() != nullptr;
        ReaderEvents.push_back("opened " + FirstName() + (filed ? " with a tree" : ""));
    }
    void ReaderClosing() override { ReaderEvents.push_back("closing " + FirstName()); }

    std::string Status;
    Strings StatusHistory;
    Strings Calls;
    int Pumps = 0;
    int CancelAtPump = 0;
    std::function<void()> OnPump;
    const TArchive* Watched = nullptr;
    Strings ReaderEvents;

  private:
    // Asks the reader itself, so the text shows whether the names can still be read at the moment
    // of the call. A closed reader gives "nothing", an open one without entries "no names".
    std::string FirstName() const {
        if (Watched == nullptr || !Watched->Reader().IsOpen()) return "nothing";
        return Watched->Reader().Count() > 0 ? Watched->Reader().FileName(0) : "no names";
    }
};

class ArchiveTest : public ::testing::Test {
  protected:
    std::string Write(const Strings& names, const std::string& fileName = "test.rcf") {
        return WriteArchive(Dir, fileName, names);
    }
    TDirectoryNode& Root() { return *Archive.Root(); }
    const TDirectoryMap& Map() const { return Archive.DirectoryMap(); }
    // Loads and, as the window does at the end, shows the file count.
    void Load(const std::string& path) {
        // If Archive.Load throws, the count text is not sent and the status stays at whatever the
        // load last showed. The result is dropped here, so tests of cancelling call Archive.Load
        // directly.
        Archive.Load(path, View);
        View.ProgressText(Archive.FileCountText());
    }
    static TDirectoryNode& Child(TDirectoryNode& node, std::size_t row) { return *node.Children.at(row); }
    static Strings Texts(const TDirectoryNode& node) {
        Strings texts;
        for (const auto& child : node.Children)
            texts.push_back(child->Text);
        return texts;
    }
    // A node without a list and a node with an empty list both come back as an empty vector; where
    // the difference matters, tests look at Entries itself.
    static std::vector<std::int32_t> List(const TDirectoryNode& node) {
        return node.Entries ? *node.Entries : std::vector<std::int32_t>{};
    }

    // Members are destroyed in reverse order, so Archive goes first, while the observer and the
    // directory holding its file still exist.
    rcftest::TempDir Dir;
    TRecordingObserver View;
    TArchive Archive;
};

// Entry 4 lies in b\a, which is a different node from the top-level a holding entries 1 and 3. The
// root order z, a, b is that of entries 0, 1 and 2, not alphabetical.
TEST_F(ArchiveTest, ChildrenStandInOrderOfFirstNeed) {
    Load(Write({"z\\1.txt", "a\\2.txt", "b\\x.txt", "a\\y.txt", "b\\a\\z.txt"}));
    EXPECT_EQ(Texts(Root()), (Strings{"z", "a", "b"}));
    TDirectoryNode& b = Child(Root(), 2);
    EXPECT_EQ(Texts(b), (Strings{"a"}));
    EXPECT_EQ(List(Child(b, 0)), (std::vector<std::int32_t>{4}));
    EXPECT_EQ(List(Child(Root(), 1)), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(List(b), (std::vector<std::int32_t>{2}));
    EXPECT_FALSE(Root().Entries) << "every name has a folder part";
}

// Keys are compared byte for byte: entries 0 and 3 share "Data\", while the other two spellings
// each get a key and a node of their own.
TEST_F(ArchiveTest, SiblingsDifferingInCaseAreTwoFolders) {
    Load(Write({"Data\\1.txt", "data\\2.txt", "DATA\\3.txt", "Data\\4.txt"}));
    EXPECT_EQ(Texts(Root()), (Strings{"Data", "data", "DATA"}));
    EXPECT_EQ(List(Child(Root(), 0)), (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(Map().size(), 3u);
    EXPECT_EQ(Map().count("data\\"), 1u);
}

// A leading or doubled backslash yields a folder with empty text, and a name ending in a backslash
// is filed in its last folder. The names "readme.txt" and "" have the empty key, which leads to
// the root.
TEST_F(ArchiveTest, EmptyComponentsAndNamesWithoutFolder) {
    Load(Write({"readme.txt", "\\x.txt", "a\\\\x.txt", "a\\b\\", ""}));
    EXPECT_EQ(List(Root()), (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(Texts(Root()), (Strings{"", "a"}));
    EXPECT_EQ(List(Child(Root(), 0)), (std::vector<std::int32_t>{1}));
    TDirectoryNode& a = Child(Root(), 1);
    EXPECT_EQ(Texts(a), (Strings{"", "b"}));
    EXPECT_EQ(List(Child(a, 0)), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(List(Child(a, 1)), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(Map().at(""), &Root());
}

// A key runs to the last backslash or colon, but only backslashes make folders. So "a\b:c.txt" has
// the key "a\b:" and is filed in a, and several keys may share one node. The shared list must
// still ascend: 0, 1, 3.
TEST_F(ArchiveTest, ColonKeysLeadToTheNodeOfTheirBackslashChain) {
    Load(Write({"a\\x.txt", "a\\b:c.txt", "x:y.txt", "a\\b:d.txt"}));
    TDirectoryNode& a = Child(Root(), 0);
    EXPECT_EQ(Texts(Root()), (Strings{"a"}));
    EXPECT_TRUE(a.Children.empty());
    EXPECT_EQ(List(a), (std::vector<std::int32_t>{0, 1, 3}));
    EXPECT_EQ(List(Root()), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(Map().at("a\\"), &a);
    EXPECT_EQ(Map().at("a\\b:"), &a);
    EXPECT_EQ(Map().at("x:"), &Root());
    EXPECT_EQ(Map().size(), 3u);
}

// The folder has the same text as the root, yet it must become a child and not be merged with it.
TEST_F(ArchiveTest, RootIsNamedAfterTheArchiveFile) {
    Load(Write({"data.rcf\\x.txt"}, "data.rcf"));
    EXPECT_EQ(Root().Text, "data.rcf");
    EXPECT_EQ(Root().Parent, nullptr);
    EXPECT_EQ(Texts(Root()), (Strings{"data.rcf"}));
    EXPECT_EQ(List(Child(Root(), 0)), (std::vector<std::int32_t>{0}));
}

// With no entries there is no "(0/0)" text and no pump, but the archive still counts as loaded and
// has a root.
TEST_F(ArchiveTest, ArchiveWithoutEntries) {
    Load(Write({}, "empty.rcf"));
    EXPECT_EQ(Root().Text, "empty.rcf");
    EXPECT_TRUE(Root().Children.empty());
    EXPECT_FALSE(Root().Entries);
    EXPECT_EQ(View.StatusHistory, (Strings{"Loading archive...", "0 files"}));
    EXPECT_EQ(View.Pumps, 0);
    EXPECT_TRUE(Archive.Loaded());
}

// The text appears at entry indexes 0, 100, 200 and so on, before the entry is filed. With 100
// entries the last index is 99, so only (0/100) shows; 101 entries reach index 100 and add
// (100/101).
TEST_F(ArchiveTest, ProgressEveryHundredEntriesThenFileCount) {
    const auto names = [](int count) {
        Strings result;
        for (int i = 0; i < count; ++i)
            result.push_back("f\\" + std::to_string(i));
        return result;
    };
    struct Case {
        int Count;
        Strings Expected;
    };
    const Case cases[] = {
        {1, {"Loading archive...", "Loading archive... (0/1)", "1 files"}},
        {100, {"Loading archive...", "Loading archive... (0/100)", "100 files"}},
        {101,
         {"Loading archive...", "Loading archive... (0/101)", "Loading archive... (100/101)", "101 files"}},
        {250,
         {"Loading archive...", "Loading archive... (0/250)", "Loading archive... (100/250)",
          "Loading archive... (200/250)", "250 files"}},
    };
    // All cases load into the same archive, so the history must be emptied before each one.
    for (const Case& c : cases) {
        View.StatusHistory.clear();
        Load(Write(names(c.Count), "n" + std::to_string(c.Count) + ".rcf"));
        EXPECT_EQ(View.StatusHistory, c.Expected) << c.Count << " entries";
    }
}

TEST_F(ArchiveTest, ProgressShowsBeforeTheEntryIsFiled) {
    Strings names;
    for (int i = 0; i < 150; ++i)
        names.push_back("d" + std::to_string(i) + "\\f");
    // Each new folder is announced just before its first entry is appended,
    // so the status line then already names that entry's progress.
    std::map<std::int32_t, std::string> statusAtPump;
    // Every name here opens a new folder, so pump n belongs to entry n. Pump 99 still shows 0, and
    // pump 100 already shows 100.
    View.OnPump = [&] { statusAtPump[View.Pumps - 1] = View.Status; };
    Load(Write(names));
    EXPECT_EQ(statusAtPump.at(0), "Loading archive... (0/150)");
    EXPECT_EQ(statusAtPump.at(99), "Loading archive... (0/150)");
    EXPECT_EQ(statusAtPump.at(100), "Loading archive... (100/150)");
}

TEST_F(ArchiveTest, EveryEntryFiledOnceAscendingAndPumpedOncePerNode) {
    Strings names;
    for (int i = 0; i < 1000; ++i) {
        // Since 7919 % 37 is 1, this equals i % 37. For example, i = 7 gives "f1\g7\n7", and i =
        // 42 gives folder 5 and so "top42" in the root.
        const int folder = (i * 7919) % 37;
        names.push_back(folder % 5 == 0 ? "top" + std::to_string(i)
                                        : "f" + std::to_string(folder % 6) + "\\g" + std::to_string(folder) +
                                              "\\n" + std::to_string(i));
    }
    std::set<const TDirectoryNode*> pumpedWithEmptyList;
    bool loadedDuringPump = false;
    View.OnPump = [&] { loadedDuringPump = loadedDuringPump || Archive.Loaded(); };
    Load(Write(names));
    // Loaded() must stay false until the whole tree stands, so that code running in a pump does
    // not take a partial tree for a finished one.
    EXPECT_FALSE(loadedDuringPump);

    std::vector<int> seen(names.size(), 0);
    int nodesWithList = 0;
    std::vector<const TDirectoryNode*> pending = {&Root()};
    while (!pending.empty()) {
        const TDirectoryNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->Children)
            pending.push_back(child.get());
        // The f folders only lead to g folders and get no list. They are not pumped for, which is
        // why the count below is of nodes with a list and not of all nodes.
        if (!node->Entries) continue;
        ++nodesWithList;
        EXPECT_TRUE(std::is_sorted(node->Entries->begin(), node->Entries->end()));
        for (const std::int32_t entry : *node->Entries)
            ++seen.at(static_cast<std::size_t>(entry));
    }
    // Counting the ones shows that no entry is missing and none is filed twice; at() would throw
    // on an index out of range.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(names.size()));
    EXPECT_EQ(View.Pumps, nodesWithList);
}

// A node selected during the load shows the entries filed so far: at every
// pump each list holds exactly its entries below the one being filed, and the
// node being pumped for has an empty list that this entry then starts.
TEST_F(ArchiveTest, EachPumpSeesExactlyTheEntriesFiledBeforeIt) {
    Strings names;
    for (int i = 0; i < 600; ++i) {
        // The first half uses seven folders, the second brings in new ones while older lists are
        // already long. Multiples of five end in a colon part: folder 5 gives "d1\f5:c5", filed in
        // d1, and folder 25 leads to d1 by another key. That makes 32 f folders, four d nodes and
        // the root, 37 nodes with a list.
        const int folder = i < 300 ? i % 7 : (i * 13) % 40;
        names.push_back(folder == 0 ? "top" + std::to_string(i)
                                    : "d" + std::to_string(folder % 4) + "\\f" + std::to_string(folder) +
                                          (folder % 5 == 0 ? ":c" : "\\") + std::to_string(i));
    }
    // The tree is walked afresh at each pump, because nodes are added between pumps.
    const auto nodes = [this] {
        std::vector<TDirectoryNode*> all;
        std::vector<TDirectoryNode*> pending = {&Root()};
        while (!pending.empty()) {
            all.push_back(pending.back());
            pending.pop_back();
            for (const auto& child : all.back()->Children)
                pending.push_back(child.get());
        }
        return all;
    };
    struct Pump {
        std::int32_t FiledBefore;
        TDirectoryNode* Emptied;
    };
    std::vector<Pump> pumps;
    // ASSERT_EQ in here leaves only the lambda. The pump is then not recorded, so the comparison
    // of pumps.size() with View.Pumps after the load fails too.
    View.OnPump = [&] {
        std::vector<std::int32_t> filed;
        TDirectoryNode* empty = nullptr;
        for (TDirectoryNode* node : nodes()) {
            if (!node->Entries) continue;
            if (node->Entries->empty()) {
                EXPECT_EQ(empty, nullptr) << "only the node being pumped for has an empty list";
                empty = node;
            }
            filed.insert(filed.end(), node->Entries->begin(), node->Entries->end());
        }
        std::sort(filed.begin(), filed.end());
        for (std::size_t k = 0; k < filed.size(); ++k)
            ASSERT_EQ(filed[k], static_cast<std::int32_t>(k)) << "entries below the current one, each once";
        // If entries 0 to k-1 are filed, their number k is also the index of the entry being
        // filed. It is kept to be compared later with the first entry of the node that was empty.
        pumps.push_back({static_cast<std::int32_t>(filed.size()), empty});
    };
    Load(Write(names));
    ASSERT_EQ(static_cast<int>(pumps.size()), View.Pumps);
    EXPECT_GT(View.Pumps, 30);
    for (const Pump& pump : pumps) {
        ASSERT_NE(pump.Emptied, nullptr);
        EXPECT_EQ(pump.Emptied->Entries->front(), pump.FiledBefore);
    }
}

TEST_F(ArchiveTest, TellsTheObserverInOrder) {
    const std::string path = Write({"a\\1"}, "order.rcf");
    Load(path);
    // A load reports the clearing twice before it adds the root, even when there was no tree
    // before. Folder a is not listed because the observer records roots only.
    EXPECT_EQ(View.Calls, (Strings{"clear", "cleared", "clear", "cleared", "root order.rcf"}));
    EXPECT_EQ(View.Status, "1 files");
    EXPECT_TRUE(Archive.Loaded());
}

TEST_F(ArchiveTest, CancelAtAPumpLeavesNothingLoaded) {
    Strings names;
    for (int i = 0; i < 20; ++i)
        names.push_back("d" + std::to_string(i) + "\\f");
    View.CancelAtPump = 3;
    // A cancelled load returns false instead of throwing, and it must undo the root, the map and
    // the open reader together.
    EXPECT_FALSE(Archive.Load(Write(names), View));
    EXPECT_EQ(View.Pumps, 3) << "no pump after the one that cancelled";
    EXPECT_FALSE(Archive.Loaded());
    EXPECT_EQ(Archive.Root(), nullptr);
    EXPECT_TRUE(Map().empty());
    EXPECT_FALSE(Archive.Reader().IsOpen());

    // Pumps stands at 3 and goes on counting, so with the old limit the next load would be
    // cancelled at its first pump.
    View.CancelAtPump = 0;
    EXPECT_TRUE(Archive.Load(Write(names, "again.rcf"), View));
    EXPECT_EQ(Root().Children.size(), 20u) << "a cancelled load leaves nothing in the way of the next";
}

// The code pages beyond Windows-1252 and UTF-8 come with ICU.
// Another thread may read the names from the opening on: it must learn of it
// before anything is filed, and be stopped while the names are still there.
TEST_F(ArchiveTest, TellsWhenTheReaderOpensAndBeforeItCloses) {
    View.Watched = &Archive;
    Load(Write({"a\\1", "b\\2"}, "one.rcf"));
    // Closing is announced at the start of every load, even the first, when there is no reader to
    // close.
    EXPECT_EQ(View.ReaderEvents, (Strings{"closing nothing", "opened a\\1"})) << "opened before any filing";
    Load(Write({"c\\3"}, "two.rcf"));
    Archive.SetCodePage(ECodePage::ShiftJis, View);
    Archive.SetCodePage(ECodePage::Windows1252, View);
    EXPECT_EQ(View.ReaderEvents, (Strings{"closing nothing", "opened a\\1", "closing a\\1", "opened c\\3"}))
        << "a code page changes no reader";

    View.ReaderEvents.clear();
    Strings names;
    for (int i = 0; i < 5; ++i)
        names.push_back("d" + std::to_string(i) + "\\f");
    // Pumps already holds those of the two earlier loads, so this cancels at the second folder of
    // the next one.
    View.CancelAtPump = View.Pumps + 2;
    EXPECT_FALSE(Archive.Load(Write(names, "cancelled.rcf"), View));
    EXPECT_EQ(View.ReaderEvents, (Strings{"closing c\\3", "opened d0\\f", "closing d0\\f"}))
        << "a cancelled load closes the reader it opened";

    View.CancelAtPump = 0;
    Load(Write({"e\\5"}, "three.rcf"));
    View.ReaderEvents.clear();
    // The failed load has already closed three.rcf, so the Close that follows finds nothing open,
    // and no "opened" comes between the two events.
    EXPECT_THROW(Load(Dir.File("missing.rcf")), ECoreError);
    Archive.Close(View);
    EXPECT_EQ(View.ReaderEvents, (Strings{"closing e\\5", "closing nothing"}))
        << "a file that cannot be opened is never reported open";
}

TEST_F(ArchiveTest, FailedOpenLeavesNothingLoaded) {
    Load(Write({"a\\1", "b\\2"}));
    const std::string missing = Dir.File("missing.rcf");
    try {
        Load(missing);
        FAIL() << "opening a missing file must fail";
    } catch (const ECoreError& error) {
        EXPECT_STREQ(error.what(), ("Datei " + missing + " kann nicht geöffnet werden").c_str());
    }
    // The archive loaded before is gone as well: a failed load does not fall back to the earlier
    // tree.
    EXPECT_EQ(Archive.Root(), nullptr);
    EXPECT_TRUE(Map().empty());
    EXPECT_FALSE(Archive.Loaded());
    EXPECT_FALSE(Archive.Reader().IsOpen());
    // The exception left the fixture's Load before the count text was sent.
    EXPECT_EQ(View.Status, "Loading archive...");
    EXPECT_FALSE(Archive.Loading());
}

TEST_F(ArchiveTest, SecondLoadReplacesEverything) {
    Load(Write({"first\\1", "shared\\2"}, "one.rcf"));
    Load(Write({"shared\\x", "second\\y", "z"}, "two.rcf"));
    EXPECT_EQ(Root().Text, "two.rcf");
    EXPECT_EQ(Texts(Root()), (Strings{"shared", "second"}));
    EXPECT_EQ(Map().count("first\\"), 0u);
    // The three keys are "shared\", "second\" and the empty key of "z". Entry numbers start again
    // at 0, so "shared" holds only the new archive's entry.
    EXPECT_EQ(Map().size(), 3u);
    EXPECT_EQ(List(Child(Root(), 0)), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(View.Status, "3 files");
}

// The first Close runs on an archive that was never loaded, the last on one already closed;
// neither may throw.
TEST_F(ArchiveTest, CloseReleasesAndIsHarmlessTwice) {
    Archive.Close(View);
    Load(Write({"a\\1"}));
    View.Status = "kept";
    Archive.Close(View);
    Archive.Close(View);
    EXPECT_EQ(Archive.Root(), nullptr);
    EXPECT_TRUE(Map().empty());
    EXPECT_FALSE(Archive.Loaded());
    EXPECT_FALSE(Archive.Reader().IsOpen());
    EXPECT_EQ(View.Status, "kept") << "closing leaves the status line alone";
}

TEST_F(ArchiveTest, NothingMayCloseOrReloadFromInsideTheLoadingPump) {
    const std::string path = Write({"a\\1", "b\\2"});
    int refused = 0;
    View.OnPump = [&] {
        // The fixture's Load is used, and the refusal must come as an exception before it can
        // change the status or the tree. Each is caught here so that none passes through the outer
        // load.
        for (const auto& attempt : {std::function<void()>([&] { Archive.Close(View); }),
                                    std::function<void()>([&] { Load(path); })}) {
            try {
                attempt();
            } catch (const std::logic_error&) {
                ++refused;
            }
        }
    };
    Load(path);
    // Two folders give two pumps, with two refused attempts in each.
    EXPECT_EQ(refused, 4);
    EXPECT_TRUE(Archive.Loaded());
    EXPECT_EQ(Texts(Root()), (Strings{"a", "b"}));
}

// ソース\表示.txt and ソース\x.txt in Shift-JIS: ソ ends in 0x5C, and so does 表.
const std::string kSource = "\x83\x5C\x81\x5B\x83\x58";
// 0x5C is the backslash byte, so a bytewise cut would split both names inside a character. The
// escape \xA6 ends at the dot, which is no hex digit.
const std::string kShow = "\x95\x5C\x8E\xA6.txt";

// The code pages beyond Windows-1252 and UTF-8 come with ICU.
TEST_F(ArchiveTest, ShiftJisNamesSplitOnlyOnSeparatorCharacters) {
    // Set before the load, so the first tree is already split by Shift-JIS. The third name is one
    // character ending in 0x5C plus ".txt"; it has no separator and belongs to the root.
    Archive.SetCodePage(ECodePage::ShiftJis);
    Load(Write({kSource + "\\" + kShow, kSource + "\\x.txt", "\x83\x5C.txt"}));
    EXPECT_EQ(Archive.Names().CodePage(), ECodePage::ShiftJis);
    EXPECT_EQ(Texts(Root()), (Strings{kSource}));
    EXPECT_EQ(List(Child(Root(), 0)), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(List(Root()), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(Map().at(kSource + "\\"), &Child(Root(), 0));
    EXPECT_EQ(Map().size(), 2u);
}

// The tree a code page change builds equals the one a load in that code page
// builds, and a view is told as in a load: the old tree goes, the root and
// every folder are added; no events run in between.
TEST_F(ArchiveTest, SetCodePageRebuildsTheTreeFromTheNamesInMemory) {
    const std::string path = Write({kSource + "\\" + kShow, "a\\b\\c", kSource + "\\x.txt"}, "pages.rcf");
    Load(path);
    // Cut bytewise, the source folder breaks after its first byte, 0x83, and the rest becomes
    // deeper folders.
    EXPECT_EQ(Texts(Root()), (Strings{"\x83", "a"})) << "Windows-1252 cuts at every 0x5C";
    EXPECT_EQ(Archive.Names().CodePage(), ECodePage::Windows1252);

    View.Calls.clear();
    const int pumps = View.Pumps;
    Archive.SetCodePage(ECodePage::ShiftJis, View);
    EXPECT_EQ(View.Calls, (Strings{"clear", "cleared", "root pages.rcf"}));
    EXPECT_EQ(View.Pumps, pumps) << "a rebuild runs no events";
    EXPECT_TRUE(Archive.Loaded());
    EXPECT_FALSE(Archive.Loading());
    EXPECT_EQ(Texts(Root()), (Strings{kSource, "a"}));
    EXPECT_EQ(List(Child(Root(), 0)), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(Map().count("\x83\x5C"), 0u) << "no key of the old code page is left";
    // One key for the source folder and one for "a\b\". The folder a has no key of its own, since
    // no entry lies directly in it.
    EXPECT_EQ(Map().size(), 2u);

    // This archive is loaded without an observer, which must make no difference to the tree.
    TArchive fresh;
    fresh.SetCodePage(ECodePage::ShiftJis);
    fresh.Load(path);
    EXPECT_EQ(Texts(*fresh.Root()), Texts(Root()));
    EXPECT_EQ(fresh.DirectoryMap().size(), Map().size());

    View.Calls.clear();
    Archive.SetCodePage(ECodePage::ShiftJis, View);
    EXPECT_TRUE(View.Calls.empty()) << "the code page in use changes nothing";
    // Going back restores the first tree, as the name bytes themselves are not altered by a change
    // of code page.
    Archive.SetCodePage(ECodePage::Windows1252, View);
    EXPECT_EQ(Texts(Root()), (Strings{"\x83", "a"}));
}

// With no tree to rebuild, the observer hears nothing. The setting belongs to the archive object
// and not to the open file, so it outlasts Close.
TEST_F(ArchiveTest, CodePageSetWithoutAnArchiveHoldsForTheNextLoads) {
    Archive.SetCodePage(ECodePage::ShiftJis, View);
    EXPECT_TRUE(View.Calls.empty());
    EXPECT_EQ(Archive.Root(), nullptr);
    const std::string path = Write({kSource + "\\" + kShow});
    Load(path);
    Archive.Close();
    Load(path);
    EXPECT_EQ(Archive.Names().CodePage(), ECodePage::ShiftJis);
    EXPECT_EQ(Texts(Root()), (Strings{kSource}));
}

// A rebuild in the middle of filing would replace the nodes the load is working on. Both pumps
// must refuse, and the code page must stay as it was.
TEST_F(ArchiveTest, NoCodePageChangeFromInsideTheLoadingPump) {
    const std::string path = Write({"a\\1", "b\\2"});
    int refused = 0;
    View.OnPump = [&] {
        try {
            Archive.SetCodePage(ECodePage::Windows1251, View);
        } catch (const std::logic_error&) {
            ++refused;
        }
    };
    Load(path);
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(Archive.Names().CodePage(), ECodePage::Windows1252);
    EXPECT_EQ(Texts(Root()), (Strings{"a", "b"}));
}

} // namespace
