/*
 * Drives the recent-files menu component with a real QMenu and, but for the last test, a store
 * held in memory. A test fills the store first, because setting up the component loads the list
 * and builds one menu item per path. Clicks travel from the item through the component to the
 * handler, which notes path and sender in the fixture. Destroying the component saves the list, so
 * tests read the store, or start a second component, after that. Items taken out of the menu are
 * deleted later by a posted event, which tests deliver by hand as no event loop runs.
 */
#include "gui/recent/adpMRU.h"
#include "gui/recent/SettingsRecentStore.h"
#include "testing/TempDir.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using TPaths = std::vector<std::string>;
// The store files values under the key without a leading backslash, while the component is given
// the path with one.
const std::string Key = "Software\\Corvina Vaultscope";

// Registered while statics are initialised, so that the application exists before any test creates
// a widget. GoogleTest owns the environment and deletes it; the pointer is there only to have
// something to initialise.
[[maybe_unused]] const auto* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// Keeps the order of the menu and takes every item of this class, whoever made it.
QList<TMRUMenuItem*> MRUItems(const QMenu& menu) {
    QList<TMRUMenuItem*> items;
    for (QAction* action : menu.actions())
        if (auto* item = qobject_cast<TMRUMenuItem*>(action)) items.append(item);
    return items;
}

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions)
        texts.append(action->text());
    return texts;
}

// A list of derived pointers does not convert to a list of base pointers, so it is copied element
// by element.
QStringList Texts(const QList<TMRUMenuItem*>& items) {
    return Texts(QList<QAction*>(items.begin(), items.end()));
}

// Tests hold the component in a local variable, so it goes before the fixture's menu and the
// vectors its click handler writes to through the captured pointer.
class TadpMRUTest : public ::testing::Test {
  protected:
    // The component as the main window sets it up, in the window's order.
    std::unique_ptr<TadpMRU> SetUpLikeTheWindow(std::shared_ptr<IRecentStore> store) {
        // Without an owner the unique_ptr alone deletes the component; a QObject parent would
        // delete it a second time.
        auto component = std::make_unique<TadpMRU>(nullptr, std::move(store));
        component->SetMaxItems(5);
        component->SetRegistryPath("\\Software\\Corvina Vaultscope");
        component->SetParentMenuItem(&OpenAgain);
        component->SetOnClick([this](TadpMRU* sender, const std::string& path) {
            Clicks.push_back(path);
            Senders.push_back(sender);
        });
        component->SetupComplete();
        return component;
    }

    void Stores(const TPaths& paths) {
        // Indexing creates the key even for an empty list. Numbering starts at 1, so the first
        // path goes to MRU1, the newest place.
        Store->Keys[Key];
        for (std::size_t i = 0; i < paths.size(); ++i)
            Store->Put(Key, "MRU" + std::to_string(i + 1), paths[i]);
    }

    // Shared with the component, so the saved values can still be read after the component is
    // gone.
    std::shared_ptr<TMemoryRecentStore> Store = std::make_shared<TMemoryRecentStore>();
    QMenu OpenAgain{"Open &again"};
    TPaths Clicks;
    std::vector<TadpMRU*> Senders;
};

TEST_F(TadpMRUTest, StartsWithTheDefaults) {
    TadpMRU component(nullptr, Store);
    EXPECT_EQ(component.MaxItems(), 4u);
    EXPECT_TRUE(component.ShowFullPath());
    EXPECT_EQ(component.RegistryPath(), "");
    EXPECT_EQ(component.ParentMenuItem(), nullptr);
    EXPECT_FALSE(component.OnClick());
    EXPECT_EQ(component.FileNames().Count(), 0u);
}

TEST_F(TadpMRUTest, TheWindowsSetupShowsOneItemPerStoredPathNewestFirst) {
    Stores({"/games/newest.rcf", "/games/middle.rcf", "/games/oldest.rcf"});
    // The limit is 5, so the sixth value lies beyond it and must not show up as a fourth item.
    Store->Put(Key, "MRU6", "/games/never.rcf");
    const auto component = SetUpLikeTheWindow(Store);
    const QList<TMRUMenuItem*> items = MRUItems(OpenAgain);
    EXPECT_EQ(OpenAgain.actions().size(), 3);
    EXPECT_EQ(Texts(items), (QStringList{"/games/newest.rcf", "/games/middle.rcf", "/games/oldest.rcf"}));
    for (int i = 0; i < items.size(); ++i) {
        // The tag is the item's position in the list, which a click uses to find the path. The
        // component is the parent, not the menu, so the items do not die with the menu.
        EXPECT_EQ(items[i]->Tag(), i);
        EXPECT_EQ(items[i]->parent(), component.get());
    }
}

TEST_F(TadpMRUTest, AmpersandsAreShownLiterallyAndGiveNoShortcut) {
    Stores({"/games/R&D/A&B \u00C4.rcf"});
    const auto component = SetUpLikeTheWindow(Store);
    ASSERT_EQ(MRUItems(OpenAgain).size(), 1);
    const TMRUMenuItem* item = MRUItems(OpenAgain).front();
    // In menu text a single ampersand marks a shortcut letter and a doubled one shows as itself:
    // "A&B" is stored as "A&&B", and iconText turns it back into "A&B".
    EXPECT_EQ(item->text(), QString::fromUtf8("/games/R&&D/A&&B \u00C4.rcf"));
    EXPECT_EQ(item->iconText(), QString::fromUtf8("/games/R&D/A&B \u00C4.rcf"));
    EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty());

    component->SetShowFullPath(false);
    EXPECT_EQ(Texts(MRUItems(OpenAgain)), QStringList{QString::fromUtf8("A&&B \u00C4.rcf")});
}

TEST_F(TadpMRUTest, ChoosingTheThirdItemReportsThePathAtPositionTwo) {
    Stores({"/0.rcf", "/1.rcf", "/2.rcf", "/3.rcf"});
    const auto component = SetUpLikeTheWindow(Store);
    ASSERT_EQ(MRUItems(OpenAgain).size(), 4);

    // Unlike exec, popup returns at once. The wait is needed because the click is aimed at the
    // item's place in the shown menu.
    OpenAgain.popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&OpenAgain));
    QAction* third = MRUItems(OpenAgain)[2];
    QTest::mouseClick(&OpenAgain, Qt::LeftButton, {}, OpenAgain.actionGeometry(third).center());
    EXPECT_EQ(Clicks, TPaths{"/2.rcf"});
    EXPECT_EQ(Senders, std::vector<TadpMRU*>{component.get()});
}

TEST_F(TadpMRUTest, AClickThatAddsThePathAgainMovesItToTheTop) {
    Stores({"/0.rcf", "/1.rcf", "/2.rcf"});
    const auto component = SetUpLikeTheWindow(Store);
    // What the window's handler does: it loads the archive, which adds its path.
    component->SetOnClick([](TadpMRU* sender, const std::string& path) { sender->AddFileName(path); });
    // The handler rebuilds the menu while this item is still sending its signal, so the item has
    // to outlast the click. The QPointer turns null when the item is deleted at last.
    const QPointer<TMRUMenuItem> clicked = MRUItems(OpenAgain)[2];
    clicked->trigger();
    EXPECT_EQ(component->FileNames().Items(), (TPaths{"/2.rcf", "/0.rcf", "/1.rcf"}));
    EXPECT_EQ(Texts(MRUItems(OpenAgain)), (QStringList{"/2.rcf", "/0.rcf", "/1.rcf"}));
    EXPECT_FALSE(OpenAgain.actions().contains(clicked.data()));
    // Items taken out are released once the click is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clicked.isNull());
}

TEST_F(TadpMRUTest, AClickWithoutHandlerOrOnAnotherObjectDoesNothing) {
    Stores({"/0.rcf"});
    // SetupComplete is not called here: setting the path and then the menu is enough to get the
    // items.
    TadpMRU component(nullptr, Store);
    component.SetRegistryPath("\\" + Key);
    component.SetParentMenuItem(&OpenAgain);
    ASSERT_EQ(MRUItems(OpenAgain).size(), 1);
    MRUItems(OpenAgain).front()->trigger();

    component.SetOnClick([this](TadpMRU*, const std::string& path) { Clicks.push_back(path); });
    QAction plain("plain");
    component.MenuItemClick(&plain);
    component.MenuItemClick(nullptr);
    // Tag 7 points past a list with one entry, so the click must be ignored rather than read out
    // of range.
    TMRUMenuItem beyondTheList(&component);
    beyondTheList.SetTag(7);
    component.MenuItemClick(&beyondTheList);
    EXPECT_TRUE(Clicks.empty());
    // A real item does reach the handler, which shows that the clicks before it were ignored and
    // not merely lost.
    component.MenuItemClick(MRUItems(OpenAgain).front());
    EXPECT_EQ(Clicks, TPaths{"/0.rcf"});
}

TEST_F(TadpMRUTest, RebuildingTakesOutEveryRecentFileItemAndLeavesTheOthers) {
    QAction before("before");
    // Lives on the stack without a parent, so deleting it from the component would be an error.
    // Its text is read after the posted deletions have run to show that it was left alone.
    TMRUMenuItem foreign("foreign", nullptr);
    QAction after("after");
    OpenAgain.addActions({&before, &foreign, &after});
    Stores({"/0.rcf", "/1.rcf"});
    const auto component = SetUpLikeTheWindow(Store);
    EXPECT_EQ(Texts(OpenAgain.actions()), (QStringList{"before", "after", "/0.rcf", "/1.rcf"}));
    // The foreign item left the menu but is not the component's to release.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(foreign.text(), "foreign");

    component->RemoveMenuItems();
    EXPECT_EQ(Texts(OpenAgain.actions()), (QStringList{"before", "after"}));
}

TEST_F(TadpMRUTest, AKeyWithoutValuesEmptiesTheSubmenu) {
    Stores({"/0.rcf", "/1.rcf"});
    const auto component = SetUpLikeTheWindow(Store);
    ASSERT_EQ(MRUItems(OpenAgain).size(), 2);
    // The key itself stays; only its values go. Loading then replaces the list with an empty one
    // instead of keeping the old entries.
    Store->Keys[Key].clear();
    component->LoadFromRegistry();
    EXPECT_TRUE(OpenAgain.actions().isEmpty());
}

TEST_F(TadpMRUTest, AnotherParentMenuReceivesTheItems) {
    Stores({"/0.rcf", "/1.rcf"});
    const auto component = SetUpLikeTheWindow(Store);
    // The pointers are compared, not the texts, so a rebuild with equal texts would be noticed.
    const QList<TMRUMenuItem*> first = MRUItems(OpenAgain);
    component->SetParentMenuItem(&OpenAgain);
    EXPECT_EQ(MRUItems(OpenAgain), first) << "the same parent changes nothing";

    QMenu other("Other");
    component->SetParentMenuItem(&other);
    EXPECT_TRUE(OpenAgain.actions().isEmpty());
    EXPECT_EQ(Texts(MRUItems(other)), (QStringList{"/0.rcf", "/1.rcf"}));
    component->SetParentMenuItem(nullptr);
    EXPECT_TRUE(other.actions().isEmpty());
    component->AddFileName("/2.rcf");
    EXPECT_TRUE(other.actions().isEmpty());
}

TEST_F(TadpMRUTest, AParentMenuThatGoesAwayIsForgotten) {
    Stores({"/0.rcf"});
    const auto component = SetUpLikeTheWindow(Store);
    auto menu = std::make_unique<QMenu>("Open &again");
    component->SetParentMenuItem(menu.get());
    ASSERT_EQ(MRUItems(*menu).size(), 1);
    // The menu dies while it is still the parent menu. The component has to drop its pointer, or
    // the next AddFileName would rebuild a deleted menu.
    menu.reset();
    EXPECT_EQ(component->ParentMenuItem(), nullptr);
    component->AddFileName("/1.rcf");
    EXPECT_EQ(component->FileNames().Items(), (TPaths{"/1.rcf", "/0.rcf"}));
}

TEST_F(TadpMRUTest, OtherObjectsGoingAwayChangeNothing) {
    const auto component = SetUpLikeTheWindow(Store);
    QMenu unrelated;
    // First the right operation with the wrong object, then the right object with the wrong
    // operation; neither may clear the parent menu.
    component->ComponentNotification(&unrelated, TadpMRU::TOperation::opRemove);
    component->ComponentNotification(&OpenAgain, TadpMRU::TOperation::opInsert);
    EXPECT_EQ(component->ParentMenuItem(), &OpenAgain);
}

TEST_F(TadpMRUTest, DestructionSavesTheListAndReleasesTheItems) {
    auto component = SetUpLikeTheWindow(Store);
    component->AddFileName("/old.rcf");
    component->AddFileName("/new.rcf");
    EXPECT_TRUE(Store->Keys.count(Key) == 0) << "nothing is written before the end";
    const QPointer<TMRUMenuItem> item = MRUItems(OpenAgain).front();
    component.reset();
    EXPECT_EQ(Store->Dump(Key), (TPaths{"MRU1=/new.rcf", "MRU2=/old.rcf"}));
    // No posted events are delivered here: the items are deleted at once with the component, and a
    // deleted action leaves the menus it was in.
    EXPECT_TRUE(item.isNull());
    EXPECT_TRUE(OpenAgain.actions().isEmpty());
}

TEST_F(TadpMRUTest, AnOwnerReleasesItWithItsChildren) {
    auto owner = std::make_unique<QObject>();
    // A plain pointer, since the owner deletes it. The destructor has to save on this way out too.
    auto* component = new TadpMRU(owner.get(), Store);
    component->SetRegistryPath("\\" + Key);
    component->AddFileName("/a.rcf");
    owner.reset();
    EXPECT_EQ(Store->Dump(Key), TPaths{"MRU1=/a.rcf"});
}

TEST_F(TadpMRUTest, TwoRunsWithTheSettingsStoreShowTheFirstRunsArchive) {
    rcftest::TempDir dir;
    const QString path = QString::fromStdString(dir.File("recent-files.ini"));
    {
        // The block ends the first run, and its destructor writes the file that the second run
        // reads. Both use the same menu, so items left by the first would show up as duplicates.
        const auto first = SetUpLikeTheWindow(std::make_shared<TSettingsRecentStore>(path));
        EXPECT_TRUE(OpenAgain.actions().isEmpty());
        first->AddFileName("/games/first.rcf");
        EXPECT_EQ(Texts(MRUItems(OpenAgain)), QStringList{"/games/first.rcf"});
    }
    const auto second = SetUpLikeTheWindow(std::make_shared<TSettingsRecentStore>(path));
    ASSERT_EQ(Texts(MRUItems(OpenAgain)), QStringList{"/games/first.rcf"});
    MRUItems(OpenAgain).front()->trigger();
    EXPECT_EQ(Clicks, TPaths{"/games/first.rcf"});
}

} // namespace
