#include "gui/recent/MRUStrings.h"

#include <gtest/gtest.h>

namespace {

struct TSameTextCase {
    const char* A;
    const char* B;
    bool Same;
};

void PrintTo(const TSameTextCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.A)) << " vs " << ::testing::PrintToString(std::string(c.B));
}

class SameTextTest : public ::testing::TestWithParam<TSameTextCase> {};

TEST_P(SameTextTest, ComparesIgnoringLetterCase) {
    const TSameTextCase& c = GetParam();
    EXPECT_EQ(MRUSameText(c.A, c.B), c.Same) << '"' << c.A << "\" vs \"" << c.B << '"';
    EXPECT_EQ(MRUSameText(c.B, c.A), c.Same) << "reversed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameTextTest,
    ::testing::Values(TSameTextCase{"", "", true},
                      TSameTextCase{"C:\\Games\\Data.RCF", "c:\\games\\data.rcf", true},
                      TSameTextCase{"/home/ann/a.rcf", "/home/ann/a.rcf ", false},
                      TSameTextCase{"abc", "ab", false},
                      // Latin-1 letters fold whatever the host's locale is ...
                      TSameTextCase{"/x/\u00C4rger \u00C9t\u00C9 \u00D8\u00DE\u00C7\u00D1.rcf",
                                    "/x/\u00E4rger \u00E9t\u00E9 \u00F8\u00FE\u00E7\u00F1.rcf", true},
                      TSameTextCase{"\u0178", "\u00FF", true},
                      // ... so do those of Latin Extended-A, paired both ways round.
                      TSameTextCase{"\u0141\u0104\u0118\u015A\u017B\u0179\u0106\u0143\u0150",
                                    "\u0142\u0105\u0119\u015B\u017C\u017A\u0107\u0144\u0151", true},
                      // Multiplication and division signs are no letter pair.
                      TSameTextCase{"\u00D7", "\u00F7", false}, TSameTextCase{"a", "\u00E4", false},
                      // One character never matches two.
                      TSameTextCase{"stra\u00DFe", "STRASSE", false},
                      // Bytes that are not UTF-8 compare as themselves, not as the
                      // replacement character that decoding makes of each.
                      TSameTextCase{"\xC4rger", "\xE4rger", false},
                      TSameTextCase{"\xFF\xC3", "\xFF\xC3", true}, TSameTextCase{"\xC3", "\xC3\x84", false}));

} // namespace
