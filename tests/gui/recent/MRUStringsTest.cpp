/*
 * Tests the list of strings beneath the recent-files list, above all when it tells its owner about
 * changes. The fixture counts the notifications. Outside an update each real change notifies at
 * once; between BeginUpdate and EndUpdate changes are gathered into a single notification, sent
 * when the outermost update ends.
 */
#include "gui/recent/MRUStrings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class MRUStringsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Strings.SetOnChange([this] { ++Notifications; });
    }

    TMRUStrings Strings;
    int Notifications = 0;
};

TEST_F(MRUStringsTest, EachChangeOutsideAnUpdateNotifiesAtOnce) {
    Strings.Add("b");
    EXPECT_EQ(Notifications, 1);
    Strings.Insert(0, "a");
    EXPECT_EQ(Notifications, 2);
    Strings.Delete(1);
    EXPECT_EQ(Notifications, 3);
    EXPECT_EQ(Strings.Items(), std::vector<std::string>{"a"});
    Strings.Clear();
    EXPECT_EQ(Notifications, 4);
    // Clearing an empty list changes nothing and says nothing.
    Strings.Clear();
    EXPECT_EQ(Notifications, 4);
}

TEST_F(MRUStringsTest, NestedUpdatesNotifyOnceWhenTheOutermostEnds) {
    Strings.BeginUpdate();
    Strings.Add("a");
    Strings.BeginUpdate();
    Strings.Add("b");
    Strings.Clear();
    // This ends only the inner update. One is still open, so the three changes so far stay
    // unannounced, and the next Add joins them.
    Strings.EndUpdate();
    EXPECT_EQ(Notifications, 0);
    Strings.Add("c");
    EXPECT_TRUE(Strings.Updating());
    Strings.EndUpdate();
    EXPECT_FALSE(Strings.Updating());
    EXPECT_EQ(Notifications, 1);
    EXPECT_EQ(Strings.Items(), std::vector<std::string>{"c"});
}

TEST_F(MRUStringsTest, AnUpdateWithoutChangesStillNotifiesOnce) {
    { TMRUStrings::TUpdate update(Strings); }
    // Ending the outermost update notifies whether or not anything changed, unlike Clear on an
    // empty list.
    EXPECT_EQ(Notifications, 1);
    // An unmatched end is ignored rather than counted below zero.
    Strings.EndUpdate();
    EXPECT_EQ(Notifications, 1);
    Strings.Add("a");
    EXPECT_EQ(Notifications, 2);
}

TEST_F(MRUStringsTest, AnErrorInsideAnUpdateStillEndsIt) {
    // Delete(5) throws with one item in the list. The guard's destructor ends the update while the
    // error passes through, so the count returns to zero and the added "a" is still announced.
    EXPECT_THROW(
        {
            TMRUStrings::TUpdate update(Strings);
            Strings.Add("a");
            Strings.Delete(5);
        },
        std::out_of_range);
    EXPECT_FALSE(Strings.Updating());
    EXPECT_EQ(Notifications, 1);
}

TEST_F(MRUStringsTest, IndexOfSameTextFindsTheFirstMatchIgnoringCase) {
    for (const char* path : {"/a/One.rcf", "/a/two.rcf", "/a/TWO.rcf"})
        Strings.Add(path);
    EXPECT_EQ(Strings.IndexOfSameText("/A/ONE.RCF"), 0u);
    // Entries 1 and 2 both match when case is ignored; the lower index wins.
    EXPECT_EQ(Strings.IndexOfSameText("/a/Two.rcf"), 1u);
    EXPECT_EQ(Strings.IndexOfSameText("/a/three.rcf"), TMRUStrings::npos);
}

} // namespace
