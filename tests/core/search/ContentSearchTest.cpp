/*
 * Checks the search for text or hex bytes inside archive entries, from compiling the pattern to
 * the hits reported. A query is compiled into one or more needles, and the search runs them over
 * the entries of an opened reader, cut into blocks and ranges and spread over threads. The fixture
 * writes the contents into a temporary archive and keeps a copy in memory, so that a plain loop
 * over that copy can give the expected hits. How the work is cut up must not change the result, so
 * the same pattern is run under many settings. Progress counting, cancelling, bad indices and
 * truncated data are covered too.
 */
#include "core/search/ContentSearch.h"
#include "core/archive/uRcfReader.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"
#include "testing/Utf16Text.h"

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <random>

// In failure messages: index, first offset and hits.
void PrintTo(const TContentHit& hit, std::ostream* out) {
    *out << "{#" << hit.Index << " at " << hit.FirstOffset << ", " << hit.Hits << " hits}";
}

namespace {

// A query as the tables below give it: GCC 12 takes a std::string in a table
// of aggregates for maybe uninitialised, so the text stays a pointer there.
struct TQueryText {
    const char* Pattern;
    bool Hex;
    bool IgnoreCase;
    bool Utf16;

    TContentQuery Make() const { return {Pattern, Hex, IgnoreCase, Utf16}; }
};

using rcftest::Utf16LeOfAscii;
using THits = std::vector<TContentHit>;

// What a plain loop over the bytes in memory finds: at each offset the
// longest needle that fits there, then on behind it.
TContentHit ReferenceHits(std::int32_t index, const std::string& data, const TContentPattern& pattern) {
    // Hits of 0 means nothing was found; FirstOffset has no meaning then.
    TContentHit hit{index, 0, 0};
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t length = 0;
        for (const TContentNeedle& needle : pattern.Needles()) {
            // Skipping needles no longer than the best so far makes the longest win in whatever
            // order they come. Subtracting pos cannot wrap, since the loop keeps it below the
            // size, and the check keeps the comparison inside the data.
            if (needle.Length() <= length || data.size() - pos < needle.Length()) continue;
            bool equal = true;
            // Only the byte of the data is folded; the needle's bytes are compared as they are, so
            // they must already be in folded form.
            for (std::size_t j = 0; equal && j < needle.Length(); ++j)
                equal = needle.Fold(static_cast<unsigned char>(data[pos + j])) ==
                        static_cast<unsigned char>(needle.Bytes()[j]);
            if (equal) length = needle.Length();
        }
        if (length == 0) {
            ++pos;
            continue;
        }
        // The offset is stored at the first hit alone, while the count goes up at each one.
        if (hit.Hits++ == 0) hit.FirstOffset = pos;
        // Going on behind the whole match keeps hits from overlapping: "aa" in "aaaaa" is found at
        // 0 and 2, and the last "a" is left over, which gives 2 hits.
        pos += length;
    }
    return hit;
}

class ContentSearch : public ::testing::Test {
  protected:
    void Open(const std::vector<std::string>& contents) {
        // Reference takes the position in this copy as the entry's index, so the archive has to be
        // built in the same order.
        FContents = contents;
        std::vector<rcftest::FileDescription> files;
        for (std::size_t i = 0; i < contents.size(); ++i)
            files.push_back({"dir\\file" + std::to_string(i), contents[i], 0});
        const std::string path = FDir.File("content.rcf");
        rcftest::WriteBytes(path, rcftest::BuildSimple(files));
        FReader.Open(path);
    }

    std::vector<std::int32_t> AllEntries() const {
        std::vector<std::int32_t> all(static_cast<std::size_t>(FReader.Count()));
        std::iota(all.begin(), all.end(), 0);
        return all;
    }

    THits Search(const TContentPattern& pattern, const TContentSearchOptions& options) const {
        THits hits;
        // Without a stop flag that gets set the search must run to its end, so any other outcome
        // fails the calling test.
        EXPECT_EQ(SearchContentsSorted(FReader, AllEntries(), pattern, options, hits),
                  TSearchOutcome::Finished);
        return hits;
    }

    THits Reference(const TContentPattern& pattern) const {
        THits expected;
        for (std::size_t i = 0; i < FContents.size(); ++i) {
            const TContentHit hit = ReferenceHits(static_cast<std::int32_t>(i), FContents[i], pattern);
            // Entries without a hit are left out, and the rest stand in rising order of index, as
            // the sorted search returns them.
            if (hit.Hits > 0) expected.push_back(hit);
        }
        return expected;
    }

    // Members are destroyed in reverse order, so the reader goes before the temporary folder that
    // holds its archive.
    rcftest::TempDir FDir;
    TRcfReader FReader;
    std::vector<std::string> FContents;
};

TEST(ContentPattern, ReadsHexAndRefusesWhatIsNoHex) {
    EXPECT_EQ(BytesOfHex("48 65 6C"), "Hel");
    EXPECT_EQ(BytesOfHex("48656c"), "Hel");
    // The length is given because the literal would otherwise end at its zero byte.
    EXPECT_EQ(BytesOfHex(" 4865\t6C00 "), std::string("Hel\0", 4));
    EXPECT_EQ(BytesOfHex("fF"), "\xFF");
    struct TBad {
        std::string Hex;
        std::string Message;
    };
    // Digits are paired within a group, not across spaces: "48 6" fails for its second group.
    // Positions in the messages count from 1, so the "G" of "4G" is at 2.
    const std::vector<TBad> bad = {
        {"486", "\"486\": the group \"486\" has an odd number of hex digits"},
        {"48 6", "\"48 6\": the group \"6\" has an odd number of hex digits"},
        {"4G", "\"4G\": \"G\" at position 2 is no hex digit"},
        {"0x48", "\"0x48\": \"x\" at position 2 is no hex digit"},
    };
    for (const TBad& c : bad) {
        try {
            BytesOfHex(c.Hex);
            ADD_FAILURE() << c.Hex << " was taken";
        } catch (const EContentPatternError& error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
    }
    // Refused are an empty text, hex without a single digit, and hex combined with UTF-16, in that
    // order.
    EXPECT_THROW(TContentPattern::Compile({"", false, false, false}), EContentPatternError);
    EXPECT_THROW(TContentPattern::Compile({"  ", true, false, false}), EContentPatternError);
    EXPECT_THROW(TContentPattern::Compile({"41", true, false, true}), EContentPatternError);
}

TEST(ContentPattern, EncodesEachCharacterAsUtf16Le) {
    // a, e acute, euro sign, and U+1F600 as a surrogate pair
    EXPECT_EQ(Utf16LeOfUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              std::string("a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10));
    // Encoding needs valid UTF-8: 0xFF never occurs in it, and 0xC3 is a lead byte whose second
    // byte is absent here.
    EXPECT_THROW(Utf16LeOfUtf8("a\xFF"), EContentPatternError);
    EXPECT_THROW(TContentPattern::Compile({"\xC3", false, false, true}), EContentPatternError);
    // Without UTF-16 the text is its bytes, UTF-8 or not.
    EXPECT_EQ(TContentPattern::Compile({"\xC3", false, false, false}).Needles().at(0).Bytes(), "\xC3");
}

TEST(ContentPattern, TellsWhenOccurrencesMayOverlap) {
    struct TCase {
        TQueryText Query;
        bool NeverOverlap;
    };
    // Occurrences can overlap when the end of one needle is the beginning of a needle, or when one
    // needle lies within another. Case counts as well: "aA" cannot overlap itself exactly, but
    // folded it behaves like "aa".
    const std::vector<TCase> cases = {
        {{"texture", false, false, false}, true},
        {{"abcab", false, false, false}, false}, // "ab" ends and begins it
        {{"aa", false, false, false}, false},
        {{"aA", false, false, false}, true},
        {{"aA", false, true, false}, false},
        {{"ab", false, false, true}, true},
        {{"a", false, false, true}, false}, // "a" begins "a\0"
        {{"00 00", true, false, false}, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TContentPattern::Compile(c.Query.Make()).OccurrencesNeverOverlap(), c.NeverOverlap)
            << c.Query.Pattern;
}

TEST_F(ContentSearch, FindsEachKindOfPatternWhateverTheBlocksThreadsAndRanges) {
    // In entry 4 each UTF-16 word takes 14 bytes, so the words begin at 2 and at 2 + 14 + 2 = 18.
    // In entry 7 the 40 dots put "@X[" at 44 and the last "@x" at 48; a fold that merely flipped
    // bit 0x20 would also take "`x" at 40 for "@x".
    Open({
        "a texture, a TEXTURE and a Texture",          // 0
        "",                                            // 1: empty
        "tex",                                         // 2: shorter than the pattern
        "texture in the middle and at the endtexture", // 3: at the very start and end
        "xx" + Utf16LeOfAscii("Texture") + "yy" + Utf16LeOfAscii("texture"),
        std::string("\x00\xFFHel\x00\xFF", 7), // 5
        "aaaaa",                               // 6: overlapping occurrences
        // 7: bytes 0x20 apart that are no letters ('`' and '@', '{' and '[')
        std::string(40, '.') + "`x{ @X[ @x",
    });
    struct TCase {
        TQueryText Query;
        THits Expected;
    };
    const std::vector<TCase> cases = {
        {{"texture", false, false, false}, {{0, 2, 1}, {3, 0, 2}}},
        {{"TEXTURE", false, true, false}, {{0, 2, 3}, {3, 0, 2}}},
        {{"texture", false, false, true}, {{0, 2, 1}, {3, 0, 2}, {4, 18, 1}}},
        {{"texture", false, true, true}, {{0, 2, 3}, {3, 0, 2}, {4, 2, 2}}},
        {{"00 ff 48", true, false, false}, {{5, 0, 1}}},
        {{"48656C00ff", true, false, false}, {{5, 2, 1}}},
        {{"68 45 4c", true, true, false}, {{5, 2, 1}}},
        {{"aa", false, false, false}, {{6, 0, 2}}},
        // the bytes of a UTF-16LE text hold its ASCII letters too; at one
        // offset the longer form counts, once
        {{"e", false, false, false}, {{0, 3, 4}, {2, 1, 1}, {3, 1, 8}, {4, 4, 4}, {5, 3, 1}}},
        {{"e", false, false, true}, {{0, 3, 4}, {2, 1, 1}, {3, 1, 8}, {4, 4, 4}, {5, 3, 1}}},
        {{"@x", false, true, false}, {{7, 44, 2}}},
        {{"x[", false, true, false}, {{7, 45, 1}}},
        {{"nowhere", false, false, false}, {}},
    };
    struct TSetting {
        std::size_t BlockSize;
        unsigned Jobs;
        std::uint64_t RangeSize;
    };
    // Blocks of 1 to 3 bytes put seams inside nearly all the patterns, and ranges of 5 and 1
    // bytes, smaller than the block, split one entry into several pieces of work.
    const std::vector<TSetting> settings = {
        {kContentBlockSize, 1, kContentRangeSize},
        {1, 1, kContentRangeSize},
        {3, 4, kContentRangeSize},
        {7, 8, 5},
        {2, 3, 1},
    };
    for (const TCase& c : cases) {
        const TContentPattern pattern = TContentPattern::Compile(c.Query.Make());
        // The plain loop is held against the hits written by hand, which backs its use as the only
        // source of expected hits in the random test.
        EXPECT_EQ(Reference(pattern), c.Expected) << c.Query.Pattern;
        for (const TSetting& s : settings) {
            // The options take the jobs before the block size, the reverse of TSetting's order.
            const THits hits = Search(pattern, {s.Jobs, s.BlockSize, s.RangeSize, nullptr, nullptr});
            EXPECT_EQ(hits, c.Expected) << c.Query.Pattern << " block " << s.BlockSize << " jobs " << s.Jobs
                                        << " range " << s.RangeSize;
        }
    }
}

TEST_F(ContentSearch, FindsAHitAcrossEveryBlockSeamOnce) {
    // The hit lies across the seam of two blocks for each block size below.
    const std::string data = std::string(10, '.') + "needle" + std::string(10, '.');
    Open({data});
    const TContentPattern pattern = TContentPattern::Compile({"needle", false, false, false});
    // The data has 26 bytes, so the sizes run to 27 and the last one exceeds the whole entry. The
    // offset must stay 10 from the entry's start, whichever block the match is found in.
    for (std::size_t block = 1; block <= data.size() + 1; ++block) {
        const THits hits = Search(pattern, {1, block, kContentRangeSize, nullptr, nullptr});
        EXPECT_EQ(hits, (THits{{0, 10, 1}})) << "block " << block;
        // Split into ranges, the hit may also lie across two ranges.
        for (std::uint64_t range = 1; range <= 8; ++range)
            EXPECT_EQ(Search(pattern, {2, block, range, nullptr, nullptr}), (THits{{0, 10, 1}}))
                << "block " << block << " range " << range;
    }
}

TEST_F(ContentSearch, ManyEntriesGiveTheSameHitsOnOneThreadAsOnEight) {
    // A fixed seed gives the same contents on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // The zero byte lets UTF-16 forms such as "a\0b\0" turn up by chance; the length 5 keeps it in
    // the string.
    const std::string alphabet("abAB\0", 5);
    std::vector<std::string> contents;
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 199, so empty entries and entries of several 64-byte ranges both
        // occur.
        std::string data(random() % 200, ' ');
        for (char& c : data)
            c = alphabet[random() % alphabet.size()];
        contents.push_back(std::move(data));
    }
    Open(contents);
    for (const TContentQuery& query :
         {TContentQuery{"abA", false, false, false}, TContentQuery{"aba", false, true, false},
          TContentQuery{"ab", false, true, true}, TContentQuery{"BaB", false, false, true}}) {
        const TContentPattern pattern = TContentPattern::Compile(query);
        const THits expected = Reference(pattern);
        // Guards against a comparison that holds only because hardly anything was found.
        ASSERT_GT(expected.size(), 100u) << query.Pattern;
        std::atomic<std::uint64_t> done{0};
        EXPECT_EQ(Search(pattern, {1, 16, 64, nullptr, &done}), expected) << query.Pattern;
        const std::uint64_t total = done;
        EXPECT_EQ(Search(pattern, {8, 16, 64, nullptr, &done}), expected) << query.Pattern;
        // The counter is not reset between the runs: the search adds to it, so eight threads must
        // add exactly what one did.
        EXPECT_EQ(done, 2 * total);
        std::uint64_t bytes = 0;
        for (const std::string& data : contents)
            bytes += data.size();
        // Each byte counts once, even where a match has to be followed across a seam.
        EXPECT_EQ(total, bytes);
    }
}

TEST_F(ContentSearch, SearchesOnlyTheGivenEntriesAndCountsTheirBytes) {
    Open({"key here", "no", "key again key", "the key"});
    const TContentPattern pattern = TContentPattern::Compile({"key", false, false, false});
    // The order is mixed on purpose: the hits still come sorted by index. Entry 0 contains the key
    // too but is not listed, so it must not appear.
    const std::vector<std::int32_t> some = {3, 1, 2};
    std::atomic<std::uint64_t> done{0};
    THits hits;
    EXPECT_EQ(SearchContentsSorted(FReader, some, pattern, {2, 4, 4, nullptr, &done}, hits),
              TSearchOutcome::Finished);
    EXPECT_EQ(hits, (THits{{2, 0, 2}, {3, 4, 1}}));
    // Entry 1 has no hit, yet its 2 bytes count as searched.
    EXPECT_EQ(done, 2u + 13u + 7u);
    // The entries are 0 to 3, so 4 is the first index past the end; the valid 0 beside it does not
    // save the call.
    const std::vector<std::int32_t> outside = {0, 4};
    EXPECT_THROW(SearchContentsSorted(FReader, outside, pattern, {}, hits), ERangeError);
    const std::vector<std::int32_t> negative = {-1};
    EXPECT_THROW(SearchContentsSorted(FReader, negative, pattern, {}, hits), ERangeError);
}

TEST_F(ContentSearch, StopsBetweenBlocksWhenAsked) {
    Open(std::vector<std::string>(50, "find me"));
    const TContentPattern pattern = TContentPattern::Compile({"me", false, false, false});
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> done{0};
    // The options hold pointers to both atomics, so these have to outlive every search that uses
    // them. One job makes the count below exact.
    TContentSearchOptions options{1, 2, kContentRangeSize, &stop, &done};
    THits hits;
    const TSearchOutcome outcome =
        SearchContents(FReader, AllEntries(), pattern, options, [&](const TContentHit& hit) {
            hits.push_back(hit);
            // The flag is set while the hit of entry 0 is being reported; the other 49 entries
            // match too but are no longer reported. Only the 7 bytes of "find me" are counted.
            stop = true;
        });
    EXPECT_EQ(outcome, TSearchOutcome::Cancelled);
    EXPECT_EQ(hits, (THits{{0, 5, 1}}));
    EXPECT_EQ(done, 7u);

    // Set before the start, nothing is read; on eight threads alike.
    done = 0;
    // The flag is still true from the callback above, so this search is cancelled before it
    // begins.
    options.Jobs = 8;
    hits.clear();
    EXPECT_EQ(SearchContentsSorted(FReader, AllEntries(), pattern, options, hits), TSearchOutcome::Cancelled);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(done, 0u);
}

TEST_F(ContentSearch, DataCutShortIsTheCoreReadErrorOnEveryThread) {
    rcftest::ArchiveDesc desc;
    desc.NameTableOffset = 100;
    desc.Names = {rcftest::NameRecord::Of("whole"), rcftest::NameRecord::Of("cut")};
    desc.Directory = {{0, 200, 50}, {0, 250, 5000}};
    // The data starts at 200 and holds 50 + 4000 bytes, whereas the second entry claims 5000 bytes
    // from 250, which is 1000 more than are supplied.
    desc.Blobs.emplace_back(200, std::string(50, 'w') + std::string(4000, 'c'));
    const std::string path = FDir.File("cut.rcf");
    rcftest::WriteBytes(path, rcftest::Build(desc));
    FReader.Open(path);
    const TContentPattern pattern = TContentPattern::Compile({"w", false, false, false});
    // The error must reach the caller with the same text and path, whether one thread does the
    // work or eight.
    for (const unsigned jobs : {1u, 8u}) {
        THits hits;
        try {
            SearchContentsSorted(FReader, AllEntries(), pattern, {jobs, 64, 1000, nullptr, nullptr}, hits);
            ADD_FAILURE() << "no read error on " << jobs << " threads";
        } catch (const EReadError& error) {
            EXPECT_EQ(std::string(error.what()), "Stream-Lesefehler");
            EXPECT_EQ(error.Path(), path);
        }
    }
    // A size far beyond the file is read as far as the file goes, in one
    // range and one block's buffer, however small the ranges.
    desc.Directory[1].Size = 0xFFFFFFF0u;
    rcftest::WriteBytes(path, rcftest::Build(desc));
    FReader.Open(path);
    // With ranges of 1 byte, cutting up the claimed size of 0xFFFFFFF0 would give over four
    // billion ranges, so the split must not rest on the directory's figure.
    for (const unsigned jobs : {1u, 8u}) {
        THits hits;
        EXPECT_THROW(
            SearchContentsSorted(FReader, AllEntries(), pattern, {jobs, 64, 1, nullptr, nullptr}, hits),
            EReadError);
    }
    // The entry that is whole is searched as ever.
    const std::vector<std::int32_t> whole = {0};
    // The cut entry is not in the list, so its damage does not matter; each of the 50 bytes "w" of
    // entry 0 is a hit.
    THits hits;
    EXPECT_EQ(SearchContentsSorted(FReader, whole, pattern, {}, hits), TSearchOutcome::Finished);
    EXPECT_EQ(hits, (THits{{0, 0, 50}}));
}

} // namespace
