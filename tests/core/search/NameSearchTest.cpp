/*
 * Checks the search over an archive's entry names, both as one scan over an index range and as a
 * run of slices handed to a sink. The fixture writes a generated archive to a temporary directory
 * and opens it, so a test has to call Open before it searches. What must be found comes from a
 * plain loop over the same names or from arithmetic on how Open builds them.
 */
#include "core/search/NameSearch.h"
#include "core/archive/uRcfReader.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

namespace {

// An open archive of `count` entries named "dir<i % 7>\file<i>.<ext>", the
// extension cycling through three.
class SearchArchive : public ::testing::Test {
  protected:
    void Open(int count) {
        std::vector<rcftest::FileDescription> files;
        const char* const extensions[] = {"tex", "wav", "mdl"};
        char name[64];
        for (int i = 0; i < count; ++i) {
            // The tests derive their expected indices from this format: entry 3 is
            // dir3\file00003.tex, and the zero padding makes the first digit 0 for each index
            // below 10000.
            std::snprintf(name, sizeof name, "dir%d\\file%05d.%s", i % 7, i, extensions[i % 3]);
            files.push_back({name, "", 0});
        }
        const std::string path = FDir.File("search.rcf");
        rcftest::WriteBytes(path, rcftest::BuildSimple(files));
        FReader.Open(path);
    }

    // What a plain loop over every entry finds.
    std::vector<std::int32_t> Expected(const TNamePattern& pattern) const {
        // Walking the indices upwards leaves this list sorted, so comparing with == also checks
        // the order of the search's results.
        std::vector<std::int32_t> expected;
        for (std::int32_t i = 0; i < FReader.Count(); ++i)
            if (pattern.Matches(FReader.FileNameView(i))) expected.push_back(i);
        return expected;
    }

    rcftest::TempDir FDir;
    TRcfReader FReader;
};

TEST_F(SearchArchive, FindsEveryMatchInAscendingOrderAndResumesWhereItStopped) {
    Open(20000);
    // The names end in a lower-case .tex, so this also needs the default matching to ignore case.
    const TNamePattern pattern = TNamePattern::Compile("*3.TEX");
    const std::vector<std::int32_t> expected = Expected(pattern);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.size(), 667u); // ends in 3 and divisible by 3: i % 30 == 3

    std::vector<std::int32_t> whole;
    EXPECT_EQ(FindMatchingEntries(FReader, pattern, 0, FReader.Count(), whole), 20000);
    EXPECT_EQ(whole, expected);

    // The same in three turns, the last asking for more than there is.
    std::vector<std::int32_t> turns;
    // The two numbers are a begin and an end, not a count: the second turn covers an empty range
    // and returns its begin, and the third has its end cut to 20000. Matches are appended to the
    // vector.
    EXPECT_EQ(FindMatchingEntries(FReader, pattern, 0, 5001, turns), 5001);
    EXPECT_EQ(FindMatchingEntries(FReader, pattern, 5001, 5001, turns), 5001);
    EXPECT_EQ(FindMatchingEntries(FReader, pattern, 5001, 99999, turns), 20000);
    EXPECT_EQ(turns, expected);
}

TEST_F(SearchArchive, AnEntryIsTakenWhenAnyPatternMatches) {
    Open(1000);
    // Entries 1 and 8 fit both of the first two patterns and must still come once. Without a
    // wildcard, file0000 is found anywhere in a name, which gives entries 0 to 9.
    const std::vector<TNamePattern> patterns = {
        TNamePattern::Compile("dir1/*"), TNamePattern::Compile("file0000"), TNamePattern::Compile("nothing")};
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; i < 1000; ++i)
        if (i % 7 == 1 || i < 10) expected.push_back(i);
    std::vector<std::int32_t> found;
    EXPECT_EQ(FindMatchingEntries(FReader, patterns, 0, 1000, found), 1000);
    EXPECT_EQ(found, expected);
}

TEST_F(SearchArchive, SlicesCoverEveryEntryOnceAndHoldTheirOwnMatches) {
    Open(10000);
    // All 10000 names contain file0, so an index lost or doubled at a slice border shows.
    const TNamePattern pattern = TNamePattern::Compile("file0");
    const std::vector<std::int32_t> expected = Expected(pattern);
    for (const std::int32_t sliceEntries : {1, 7, 4096, 4097, 9999, 10000, 50000}) {
        std::vector<std::int32_t> all;
        std::int32_t covered = 0;
        int slices = 0;
        const TSearchOutcome outcome =
            SearchEntries(FReader, pattern, sliceEntries, [&](const TSearchSlice& slice) {
                // covered is still the end of the slice before, so a gap or an overlap fails here.
                EXPECT_EQ(slice.ScannedBegin, covered);
                EXPECT_LE(slice.ScannedEnd - slice.ScannedBegin, sliceEntries);
                for (const std::int32_t index : slice.Matches) {
                    EXPECT_GE(index, slice.ScannedBegin);
                    EXPECT_LT(index, slice.ScannedEnd);
                }
                all.insert(all.end(), slice.Matches.begin(), slice.Matches.end());
                covered = slice.ScannedEnd;
                ++slices;
                return true;
            });
        EXPECT_EQ(outcome, TSearchOutcome::Finished);
        EXPECT_EQ(covered, 10000) << sliceEntries;
        // Rounded up: slices of 4096 give 14095 / 4096 = 3, and slices of 50000 give one.
        EXPECT_EQ(slices, (10000 + sliceEntries - 1) / sliceEntries);
        EXPECT_EQ(all, expected) << sliceEntries;
    }
}

TEST_F(SearchArchive, ACancelledSearchStopsAndSaysSo) {
    Open(20000);
    const TNamePattern everything = TNamePattern::Compile("");

    // A flag set before the start: nothing is looked at.
    std::atomic<bool> cancel{true};
    std::vector<std::int32_t> found;
    EXPECT_EQ(FindMatchingEntries(FReader, everything, 100, 20000, found, &cancel), 100);
    EXPECT_TRUE(found.empty());

    // A flag set by the first slice: no second slice.
    cancel = false;
    int slices = 0;
    auto cancelling = [&](const TSearchSlice& slice) {
        ++slices;
        // The empty pattern matches each name, so the matches fill the scanned range; in the
        // second call both are empty.
        EXPECT_EQ(slice.Matches.size(), static_cast<std::size_t>(slice.ScannedEnd - slice.ScannedBegin));
        cancel = true;
        return true;
    };
    EXPECT_EQ(SearchEntries(FReader, everything, 5000, cancelling, &cancel), TSearchOutcome::Cancelled);
    EXPECT_EQ(slices, 2); // the second one stopped at its start
    // The sink may end it as well.
    slices = 0;
    // No flag is passed here: the sink's false alone ends the search, with the same outcome as a
    // set flag.
    EXPECT_EQ(SearchEntries(FReader, everything, 5000,
                            [&](const TSearchSlice&) {
                                ++slices;
                                return false;
                            }),
              TSearchOutcome::Cancelled);
    EXPECT_EQ(slices, 1);
}

TEST_F(SearchArchive, AnEmptyArchiveGivesNoSlice) {
    Open(0);
    int slices = 0;
    EXPECT_EQ(SearchEntries(FReader, TNamePattern::Compile(""), 10,
                            [&](const TSearchSlice&) {
                                ++slices;
                                return true;
                            }),
              TSearchOutcome::Finished);
    EXPECT_EQ(slices, 0);
}

} // namespace
