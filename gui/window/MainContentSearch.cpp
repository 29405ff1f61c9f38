// The Search menu: the filter's Ctrl+F, and Find in files with its controller,
// whose Cancel sits on the status bar.
#include "gui/window/Command.h"
#include "gui/window/ContentSearchController.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

void TfrmMain::SetUpContentSearch() {
    Search1 = new QMenu(QStringLiteral("&Search"), MainMenu1);
    Search1->setObjectName(QStringLiteral("Search1"));
    // Beside View, which stays next to Help.
    MainMenu1->insertMenu(View1->menuAction(), Search1);
    // The shortcut in the caption, as the other menus show theirs.
    Filter1 = Search1->addAction(QStringLiteral("&Filter\tStrg+F"));
    Filter1->setObjectName(QStringLiteral("Filter1"));
    Filter1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Findinfiles1 = Search1->addAction(QStringLiteral("Find in &files...\tStrg+Umschalt+F"));
    Findinfiles1->setObjectName(QStringLiteral("Findinfiles1"));
    Findinfiles1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    for (QAction* action : {Filter1, Findinfiles1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(Filter1, &QAction::triggered, this, [this] { FListPane->FocusFilter(); });
    ConnectCommand(Findinfiles1, &TfrmMain::Findinfiles1Click);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), StatusBar1);
    cancel->setObjectName(QStringLiteral("CancelSearch"));
    cancel->setFlat(true);
    StatusBar1->addPermanentWidget(cancel);
    FContentSearch = new TContentSearchController(*this, FListPane->Model(), Search(), *cancel, this);
    connect(FContentSearch, &TContentSearchController::Ended, this, [this] { JobEnded(); });
}

void TfrmMain::Findinfiles1Click() {
    if (Findinfiles1->isEnabled()) FContentSearch->FindInFiles();
}
