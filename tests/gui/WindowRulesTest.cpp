// The window's rules that need no widget: the error display's full stop and
// the splitter's clamp.
#include "gui/window/ErrorText.h"
#include "gui/window/SplitterRule.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The cases pin the rule to the last byte: above '.' (0x2E) a full stop is added, otherwise the
// text stays as it is. So "why?" and "slash/" (0x2F) gain one, while "!" (0x21), ")" (0x29) and a
// trailing space do not. The umlaut ends in byte 0xA4, which counts as above only when compared
// unsigned. An empty message stays empty.
TEST(ErrorDisplay, AddsFullStopAfterCodesAboveFullStop) {
    const Pairs cases = {{"Datei x kann nicht geöffnet werden", "Datei x kann nicht geöffnet werden."},
                         {"Please open an archive file first!", "Please open an archive file first!"},
                         {"done.", "done."},
                         {"(x)", "(x)"},
                         {"trailing ", "trailing "},
                         {"quoted\"", "quoted\""},
                         {"digit 9", "digit 9."},
                         {"why?", "why?."},
                         {"colon:", "colon:."},
                         {"slash/", "slash/."},
                         {"umlaut \xC3\xA4", "umlaut \xC3\xA4."},
                         {"", ""}};
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ErrorDisplayText(message), shown) << message;
}

// At a client width of 736 the tree may take at most 705, so 706 and 2000 both give 705. A request
// of 30 or less collapses it to 0.
TEST(SplitterRule, HoldsTreeBetweenThirtyAndListMinimumAndCollapses) {
    struct Case {
        int Requested, Client, Expected;
    };
    const Case cases[] = {{201, 736, 201}, {31, 736, 31},   {30, 736, 0},     {5, 736, 0}, {-40, 736, 0},
                          {705, 736, 705}, {706, 736, 705}, {2000, 736, 705}, {100, 50, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SplitterTreeWidth(c.Requested, c.Client), c.Expected) << c.Requested << " in " << c.Client;
}

} // namespace
