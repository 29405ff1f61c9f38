#include "core/tree/DirectoryTree.h"

#include "core/archive/NameCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The delimiter stays in the key, so a key is a prefix of its name. Whichever delimiter comes last
// wins: "a\b:c.txt" gives "a\b:", while "a:b\c.txt" gives "a:b\". A name with neither gives an
// empty key.
TEST(NameRules, DirectoryKeyRunsToLastBackslashOrColon) {
    const Pairs cases = {
        {"readme.txt", ""},   {"a\\b.txt", "a\\"},  {"a\\b:c.txt", "a\\b:"}, {"x:y.txt", "x:"},
        {"\\x.txt", "\\"},    {"a\\b\\", "a\\b\\"}, {"a:b\\c.txt", "a:b\\"}, {"", ""},
        {"A\\B\\c", "A\\B\\"}};
    for (const auto& [name, key] : cases)
        EXPECT_EQ(DirectoryKey(name), key) << name;
}

// Names are scanned a word at a time: a delimiter at every distance from the
// end, next to every other byte value, must give what a plain search gives.
TEST(NameRules, DirectoryKeyFindsTheDelimiterAtAnyPositionBesideAnyByte) {
    const auto expected = [](const std::string& name) {
        const auto last = name.find_last_of("\\:");
        return last == std::string::npos ? std::string() : name.substr(0, last + 1);
    };
    // A value of -1 for `at` plants no delimiter. When `fill` is itself 0x5C or 0x3A, the whole
    // name is delimiters and the key must be the full name. Length 10 with `at` 3 and fill 'a'
    // must give the four bytes up to and including the delimiter.
    for (int length = 0; length <= 40; ++length)
        for (int at = -1; at < length; ++at)
            for (int fill = 0; fill < 256; ++fill)
                for (const char delimiter : {'\\', ':'}) {
                    std::string name(static_cast<std::size_t>(length), static_cast<char>(fill));
                    if (at >= 0) name[static_cast<std::size_t>(at)] = delimiter;
                    // An assertion rather than an expectation, so the first mismatch ends the
                    // test: the loops make 861 * 256 * 2 = 440832 comparisons, and a single fault
                    // could otherwise be reported thousands of times.
                    ASSERT_EQ(DirectoryKey(name), expected(name)) << length << " " << at << " " << fill;
                }
}

// A colon ends a directory key but does not cut the stripped name, so the two results can overlap:
// "a\b:c.txt" has the key "a\b:" and the stripped name "b:c.txt". Do not expect key plus stripped
// name to give the name back.
TEST(NameRules, StripDirectoryCutsAtLastBackslashOnly) {
    const Pairs cases = {{"a\\b.txt", "b.txt"},  {"a\\b:c.txt", "b:c.txt"},
                         {"x:y.txt", "x:y.txt"}, {"a\\b\\", ""},
                         {"plain", "plain"},     {"", ""},
                         {"\\x", "x"},           {"a\\\\x", "x"}};
    for (const auto& [name, stripped] : cases)
        EXPECT_EQ(StripDirectory(name), stripped) << name;
}

// The code pages beyond Windows-1252 and UTF-8 come with ICU.
// With a codec, a backslash byte that is the second byte of a character (ソ is
// 83 5C in Shift-JIS, 功 is A5 5C in Big5) is part of its component; where
// every 0x5C separates, the codec gives what the byte rules give.
TEST(NameRules, CodecRulesSplitOnlyOnSeparatorCharacters) {
    struct Case {
        ECodePage page;
        std::string name;
        std::string key;
        std::string stripped;
    };
    // Holds three 0x5C bytes, and only the middle one is a separator in Shift-JIS. Windows-1252
    // cuts at the last of them, which is why its case below has a longer key and leaves only
    // "\x8E\xA6.txt".
    const std::string sjisName = "\x83\x5C\x81\x5B\x83\x58\\\x95\x5C\x8E\xA6.txt"; // ソース\表示.txt
    const Case cases[] = {
        {ECodePage::ShiftJis, sjisName, "\x83\x5C\x81\x5B\x83\x58\\", "\x95\x5C\x8E\xA6.txt"},
        {ECodePage::ShiftJis, "\x83\x5C", "", "\x83\x5C"},
        {ECodePage::ShiftJis, "a\\\x83\x5C", "a\\", "\x83\x5C"},
        {ECodePage::ShiftJis, "\x83\x5C:x", "\x83\x5C:", "\x83\x5C:x"},
        {ECodePage::ShiftJis, "x\\\x83", "x\\", "\x83"}, // a lead byte cut off at the end
        {ECodePage::Big5, "\xA5\x5C\\\xB3\x5C", "\xA5\x5C\\", "\xB3\x5C"},
        {ECodePage::Gbk, "\x81\x5C\x95\x5C\\x", "\x81\x5C\x95\x5C\\", "x"},
        {ECodePage::Windows1252, sjisName, "\x83\x5C\x81\x5B\x83\x58\\\x95\x5C", "\x8E\xA6.txt"},
        {ECodePage::Windows1251, "a\\b:c", "a\\b:", "b:c"},
        {ECodePage::Korean, "\xC7\xD1\\\xB1\xDB", "\xC7\xD1\\", "\xB1\xDB"},
    };
    for (const Case& c : cases) {
        const TNameCodec& codec = TNameCodec::For(c.page);
        EXPECT_EQ(DirectoryKey(c.name, codec), c.key) << CodePageKey(c.page) << " " << codec.Text(c.name);
        EXPECT_EQ(StripDirectory(c.name, codec), c.stripped)
            << CodePageKey(c.page) << " " << codec.Text(c.name);
    }
}

// These are host paths, not entry names, so a forward slash separates as well and the colon does
// cut, unlike in StripDirectory. A path that ends in a separator gives an empty file name.
TEST(NameRules, PathFileNameSplitsAtSlashBackslashOrColon) {
    const Pairs cases = {{"/tmp/x/data.rcf", "data.rcf"},
                         {"C:\\games\\data.rcf", "data.rcf"},
                         {"C:data.rcf", "data.rcf"},
                         {"data.rcf", "data.rcf"},
                         {"dir/", ""},
                         {"a\\b/c:d.rcf", "d.rcf"}};
    for (const auto& [path, fileName] : cases)
        EXPECT_EQ(PathFileName(path), fileName) << path;
}

// Keeps the notifications as text in the order they arrive. The "before" text includes the
// parent's child count at that moment, so a test can see that the announced node is not yet among
// the children.
class TRecordingObserver final : public ITreeObserver {
  public:
    void NodeAboutToBeAdded(const TDirectoryNode* parent, std::int32_t row) override {
        Calls.push_back("before " + (parent ? parent->Text : std::string("<none>")) + " " +
                        std::to_string(row) + " of " + std::to_string(parent ? parent->Children.size() : 0));
    }
    void NodeAdded(TDirectoryNode* node) override { Calls.push_back("after " + node->Text); }
    std::vector<std::string> Calls;
};

TEST(ForceDirectoryNode, BuildsChainOnceAndReusesIt) {
    TDirectoryNode root;
    TRecordingObserver observer;
    // "file.txt" follows the last backslash, so it makes no node and the call returns the node of
    // "c".
    TDirectoryNode* c = ForceDirectoryNode(&root, "a\\b\\c\\file.txt", &observer);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text, "c");
    EXPECT_EQ(c->Parent->Text, "b");
    EXPECT_EQ(c->Parent->Parent->Text, "a");
    EXPECT_EQ(c->Parent->Parent->Parent, &root);
    // The root has an empty text, hence the two spaces in "before  0 of 0". A row equal to the
    // child count means that the new node goes to the end.
    EXPECT_EQ(observer.Calls, (std::vector<std::string>{"before  0 of 0", "after a", "before a 0 of 0",
                                                        "after b", "before b 0 of 0", "after c"}));
    observer.Calls.clear();
    // Finding nodes that already exist must not notify, since an observer told of a row that is
    // never added would get out of step with the tree.
    EXPECT_EQ(ForceDirectoryNode(&root, "a\\b\\c\\other", &observer), c);
    EXPECT_EQ(ForceDirectoryNode(&root, "a\\b\\", &observer), c->Parent);
    EXPECT_TRUE(observer.Calls.empty());
    EXPECT_EQ(ForceDirectoryNode(&root, "no folder"), &root);
    EXPECT_EQ(ForceDirectoryNode(&root, "x:y.txt"), &root) << "a colon separates no component";
    EXPECT_FALSE(c->Entries) << "nodes are made without a list";
}

// The code pages beyond Windows-1252 and UTF-8 come with ICU.
TEST(ForceDirectoryNode, CodecSplitsOnlyOnSeparatorCharacters) {
    const TNameCodec& sjis = TNameCodec::For(ECodePage::ShiftJis);
    TDirectoryNode root;
    TRecordingObserver observer;
    // ソース\表\示.txt: both folder names hold a 0x5C second byte.
    TDirectoryNode* folder =
        ForceDirectoryNode(&root, "\x83\x5C\x81\x5B\x83\x58\\\x95\x5C\\\x8E\xA6.txt", sjis, &observer);
    EXPECT_EQ(folder->Text, "\x95\x5C");
    EXPECT_EQ(folder->Parent->Text, "\x83\x5C\x81\x5B\x83\x58");
    EXPECT_EQ(folder->Parent->Parent, &root);
    // Two new folders, with one call before and one after each.
    EXPECT_EQ(observer.Calls.size(), 4u);
    EXPECT_EQ(ForceDirectoryNode(&root, "\x83\x5C.txt", sjis), &root);
    // The same bytes as Windows-1252 are cut at every backslash byte.
    TDirectoryNode western;
    TDirectoryNode* cut = ForceDirectoryNode(&western, "\x83\x5C\x81\x5B\x83\x58\\\x95\x5C\\x",
                                             TNameCodec::For(ECodePage::Windows1252));
    // Cut as single bytes, the name falls into "\x83", "\x81\x5B\x83\x58", "\x95", an empty
    // component and "x". The empty one comes from the two adjacent backslash bytes, so it is the
    // deepest folder.
    EXPECT_EQ(cut->Text, "");
    EXPECT_EQ(cut->Parent->Text, "\x95");
}

TEST(ForceDirectoryNode, EmptyComponentsBecomeNodesWithEmptyText) {
    TDirectoryNode root;
    TDirectoryNode* leading = ForceDirectoryNode(&root, "\\x.txt");
    EXPECT_EQ(leading->Parent, &root);
    EXPECT_EQ(leading->Text, "");
    TDirectoryNode* doubled = ForceDirectoryNode(&root, "a\\\\x.txt");
    EXPECT_EQ(doubled->Text, "");
    EXPECT_EQ(doubled->Parent->Text, "a");
    // The leading backslash made an empty-text child in row 0, so "a" comes second. The empty node
    // under "a" is a different node, because components are looked up below their own parent.
    ASSERT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(root.Children[1]->Row, 1);
}

// Near misses must give null: another case, a mere prefix, a grandchild, and the empty text while
// no child has one.
TEST(FindChildNode, LooksAtDirectChildrenOnlyAndComparesBytes) {
    TDirectoryNode root;
    TDirectoryNode* data = AppendChildNode(&root, "Data");
    AppendChildNode(data, "inner");
    EXPECT_EQ(FindChildNode(&root, "Data"), data);
    EXPECT_EQ(FindChildNode(&root, "data"), nullptr);
    EXPECT_EQ(FindChildNode(&root, "Dat"), nullptr);
    EXPECT_EQ(FindChildNode(&root, "inner"), nullptr);
    EXPECT_EQ(FindChildNode(&root, ""), nullptr);
}

// The per-node index must answer exactly as a scan of the children would,
// before and after it is built, for present, absent and near-miss texts.
TEST(FindChildNode, IndexAgreesWithScanForManyChildren) {
    const auto scan = [](const TDirectoryNode& node, const std::string& text) -> TDirectoryNode* {
        for (const auto& child : node.Children)
            if (child->Text == text) return child.get();
        return nullptr;
    };
    // The length argument keeps the NUL inside the string. The texts include pairs that a
    // comparison ignoring case, punctuation or bytes after a NUL would confuse, such as "a" and
    // "A" or "co-op" and "coop".
    std::vector<std::string> texts = {"", "a", "A", std::string("\0z", 2), "\xE4", "co-op", "coop"};
    for (int i = 0; i < 5000; ++i)
        texts.push_back("dir" + std::to_string(i));
    TDirectoryNode root;
    std::vector<std::string> probes = {"missing", "Dir1", "dir", "dir5000", std::string("\0", 1), "\xC4"};
    for (const std::string& text : texts) {
        AppendChildNode(&root, text);
        probes.push_back(text);
        // Small sizes are all compared, so a switch from scanning to the index at up to 40
        // children is seen on both sides. Beyond that only multiples of 997 are checked, five in
        // all (997 to 4985), because each check scans the children once for each probe.
        if (root.Children.size() <= 40 || root.Children.size() % 997 == 0) {
            for (const std::string& probe : probes)
                ASSERT_EQ(FindChildNode(&root, probe), scan(root, probe));
        }
    }
    EXPECT_TRUE(root.ChildIndex) << "a node with thousands of children is indexed";
    for (const std::string& probe : probes)
        EXPECT_EQ(FindChildNode(&root, probe), scan(root, probe));
    EXPECT_EQ(root.Children[4321]->Row, 4321);
}

// Hashes that make keys collide: all of them in one probe run with equal
// tags, or spread over a few runs, so only the byte comparison tells keys apart.
struct TConstantHash {
    std::size_t operator()(std::string_view) const noexcept { return 0x1234567800000000ull; }
};
struct TFewValuesHash {
    // The generated keys end in a backslash, and 92 % 3 = 2, so they all share the hash 2 << 32.
    // "a\b:" gives 58 % 3 = 1 and the empty key gives 0.
    std::size_t operator()(std::string_view key) const noexcept {
        return key.empty() ? 0 : static_cast<std::size_t>(static_cast<unsigned char>(key.back()) % 3) << 32;
    }
};

// Numbers must match a numbering kept in an unordered_map: the same number
// for the same bytes, a new one, in order of first meeting, for any others.
template <class THash> void ExpectNumbersLikeAMap(int distinctKeys) {
    // The keys differ in case, in the last delimiter or by an embedded NUL; the length 5 is needed
    // because the constructor would otherwise stop at that NUL.
    std::vector<std::string> keys = {"", "a\\", "A\\", std::string("a\\\0b\\", 5), "a\\b:", "a\\b", "\xE4\\"};
    for (int i = 0; i < distinctKeys; ++i)
        keys.push_back("data\\area" + std::to_string(i % 97) + "\\zone" + std::to_string(i) + "\\");
    TKeyNumbering<THash> numbering;
    std::unordered_map<std::string, std::uint32_t> expected;
    // Every key three times, interleaved, so that hits follow growth.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Stepping by 7 visits each key once a round only while the key count is not a
            // multiple of 7. The counts used, 20007, 1507 and 607, all satisfy that; a new
            // `distinctKeys` must too, or most keys are never asked for.
            const std::string& key = keys[(i * 7 + static_cast<std::size_t>(round)) % keys.size()];
            // The size is read before the insertion, so a new key gets the number of keys met
            // earlier: 0, 1, 2 and so on. For a known key emplace changes nothing and `at` gives
            // the old number.
            const auto [at, added] = expected.emplace(key, static_cast<std::uint32_t>(expected.size()));
            ASSERT_EQ(numbering.Number(key), at->second) << key << (added ? " (new)" : "");
        }
    EXPECT_EQ(numbering.Size(), expected.size());
    for (const auto& [key, number] : expected)
        EXPECT_EQ(numbering.Key(number), key);
}

TEST(KeyNumbering, AgreesWithAMapForOrdinaryAndCollidingHashes) {
    // The key counts fall as collisions rise, because with equal hashes a lookup has to compare
    // its way past other keys and the total cost grows with the square of the count.
    ExpectNumbersLikeAMap<TDirectoryKeyHash>(20000);
    ExpectNumbersLikeAMap<TFewValuesHash>(1500);
    ExpectNumbersLikeAMap<TConstantHash>(600);
}

// A node owns its children, so plain destruction would nest one destructor call inside another for
// each level. FreeTree takes the root over and must release the chain without that nesting; the
// check is simply that the process survives.
TEST(FreeTree, ReleasesVeryDeepTrees) {
    auto root = std::make_unique<TDirectoryNode>();
    TDirectoryNode* current = root.get();
    for (int depth = 0; depth < 200000; ++depth)
        current = AppendChildNode(current, "d");
    FreeTree(std::move(root));
    SUCCEED() << "no stack overflow while releasing 200000 levels";
}

} // namespace
