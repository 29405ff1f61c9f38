// The Find in files dialog on its own: when OK may be pressed, what it says
// of a malformed byte string, the scope offered, and the query it makes.
#include "gui/window/FindInFilesDialog.h"
#include "tests/gui/QtTestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// GoogleTest takes ownership of the environment. Registering it from a static initializer puts it
// in place before the tests start; the pointer itself is never read.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// Finds a part by its object name. Having a value to return, it can only EXPECT: a missing part is
// reported by name and null is still returned.
template <class TWidget> TWidget* Part(const QDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<TWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QPushButton* Ok(const QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

TEST(FindInFilesDialog, OkWaitsForSomethingToLookFor) {
    struct Case {
        const char* Typed;
        bool Hex;
        bool Ok;
    };
    // The same text can go both ways: "48 65 6C" passes as bytes and as plain text. "48 6" fails
    // as hex because its last byte has one digit only.
    const Case cases[] = {
        {"", false, false},       {"health", false, true}, {"grüße", false, true},
        {"48 65 6C", true, true}, {"48656C", true, true},  {"48 6", true, false},
        {"zz", true, false},      {"   ", true, false},    {"48 65 6C", false, true},
    };
    for (const Case& c : cases) {
        TFindInFilesDialog dialog({}, true);
        QLineEdit* text = Part<QLineEdit>(dialog, "edFindText");
        Part<QCheckBox>(dialog, "cbFindHex")->setChecked(c.Hex);
        text->insert(QString::fromUtf8(c.Typed));
        EXPECT_EQ(Ok(dialog)->isEnabled(), c.Ok) << c.Typed << (c.Hex ? " as hex" : "");
        // What is wrong is said while OK waits, and only then.
        const bool problem = !Part<QLabel>(dialog, "lbFindProblem")->text().isEmpty();
        // Empty text keeps OK off without a complaint, while three blanks read as hex have size 3,
        // so a problem must be shown.
        EXPECT_EQ(problem, !c.Ok && text->text().size() > 0) << c.Typed;
    }
}

TEST(FindInFilesDialog, StartsFromTheLastRequestAndGivesWhatWasChosen) {
    // The fields are the text, whether it is hex, and whether the search stays below the selected
    // folder.
    const TFindRequest last{QStringLiteral("48 65"), true, true};
    TFindInFilesDialog dialog(last, true);
    EXPECT_EQ(dialog.Request(), last);
    Part<QRadioButton>(dialog, "rbFindEverywhere")->setChecked(true);
    Part<QCheckBox>(dialog, "cbFindHex")->setChecked(false);
    EXPECT_EQ(dialog.Request(), (TFindRequest{QStringLiteral("48 65"), false, false}));

    // Without a folder selected only every archive is offered.
    TFindInFilesDialog noFolder(last, false);
    // The last request asked for the folder scope, so the dialog has to override it here and not
    // merely grey out the button.
    EXPECT_FALSE(Part<QRadioButton>(noFolder, "rbFindBelowFolder")->isEnabled());
    EXPECT_FALSE(noFolder.Request().BelowFolder);
}

TEST(FindInFilesDialog, TextIsFoundInAnyCaseAndAsUtf16AndBytesExactly) {
    // Text keeps its pattern as typed, in UTF-8, with both loosening options on; hex turns both
    // off.
    const TContentQuery text = QueryOf({QStringLiteral("Grüße"), false, false});
    EXPECT_EQ(text.Pattern, "Grüße");
    EXPECT_TRUE(text.IgnoreCase && text.Utf16 && !text.Hex);
    const TContentQuery bytes = QueryOf({QStringLiteral("48 65"), true, false});
    EXPECT_EQ(bytes.Pattern, "48 65");
    EXPECT_TRUE(bytes.Hex && !bytes.IgnoreCase && !bytes.Utf16);
}

} // namespace
