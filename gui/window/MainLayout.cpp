// The window's panes and menus as laid out, and which handler each command
// reaches.
#include "core/Version.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Command.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Glyphs.h"
#include "gui/window/Main.h"
#include "gui/window/SearchController.h"
#include "gui/window/TreePane.h"
#include "gui/window/ViewParts.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>

namespace {

// The client area as laid out: the tree and list 468 high above a 19-pixel
// status bar, 736 wide.
constexpr int kClientWidth = 736;
constexpr int kClientHeight = 487;
constexpr int kTreeWidth = 201;

// A menu caption with its shortcut's German label, which the menu shows in
// place of the toolkit's own wording.
QString WithShortcutLabel(const char* caption, char letter) {
    // QMenu sets the text after a tab in its shortcut column, so "&Open" with 'O' gives
    // "&Open\tStrg+O". This is only text; the key itself works through setShortcut.
    return QString::fromLatin1(caption) + QStringLiteral("\tStrg+") + QChar::fromLatin1(letter);
}

} // namespace

// Builds from the inside out, and the order matters: the panes need the splitter, the context
// menus exist only after CreateMenus, and the final height needs the finished menu bar. FCollator
// must already be set, since it is dereferenced for the list pane.
void TfrmMain::CreateComponents() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Corvina Vaultscope ") + QString::fromLatin1(kProgramVersion));
    setWindowIcon(ProgramIcon());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    auto* layout = new QHBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Splitter1 = new TBrowserSplitter(client);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(Splitter1);
    FTreePane = new TTreePane(Splitter1);
    FListPane = new TFileListPane(*FCollator, Splitter1);
    Splitter1->addWidget(FTreePane);
    Splitter1->addWidget(FListPane);
    // Factor 0 keeps the tree's width when the window is resized; the list, with factor 1, takes
    // the difference.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The list gets what the tree and the handle leave: with a 5-pixel handle, 736 - 201 - 5 =
    // 530.
    Splitter1->setSizes({kTreeWidth, kClientWidth - kTreeWidth - Splitter1->handleWidth()});

    connect(FTreePane, &TTreePane::FolderSelected, this, [this](TDirectoryNode* node) {
        RunCommand(*this, [&] { tvDirectoriesChange(FTreePane, node); });
    });
    // A double click takes the same path as Extract > Selected file, so both behave alike.
    connect(FListPane, &TFileListPane::ListDoubleClicked, this,
            [this] { RunCommand(*this, [this] { Selectedfile1Click(); }); });
    connect(FListPane, &TFileListPane::MatchActivated, this,
            [this] { RunCommand(*this, [this] { GoToSelectedMatch(); }); });
    connect(FListPane, &TFileListPane::SelectionChanged, this, [this] { SelectionChangedInList(); });
    connect(&Search(), &TSearchController::StatusChanged, this, [this] {
        // The list may have been refilled without a word of its selection.
        ShowSelectionCaption();
        // FArchiveLoaded is false while LoadArchive runs, so the count does not replace the
        // loading progress text.
        if (FArchiveLoaded) ShowFileCount();
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    FStatusLabel = new QLabel(StatusBar1);
    FStatusLabel->setObjectName(QStringLiteral("StatusText"));
    // Stretch 1 gives the text all the width that the permanent widget on the right leaves.
    StatusBar1->addWidget(FStatusLabel, 1);
    FOpenFolderButton = new QPushButton(QStringLiteral("Open folder"), StatusBar1);
    FOpenFolderButton->setObjectName(QStringLiteral("OpenFolder"));
    FOpenFolderButton->setFlat(true);
    FOpenFolderButton->hide();
    // The lambda holds only the window, so FExtractedFolder is read at the click and not at this
    // connection.
    connect(FOpenFolderButton, &QPushButton::clicked, this,
            [this] { FDialogs->OpenFolder(this, FExtractedFolder); });
    StatusBar1->addPermanentWidget(FOpenFolderButton);
    setStatusBar(StatusBar1);

    // Must precede the two SetContextMenu calls, which pass on the popup menus made in it.
    CreateMenus();
    FTreePane->SetContextMenu(PopupMenu1);
    FListPane->SetContextMenu(PopupMenu2);

    FListPane->LetShortcutsOf(*this);

    // The menu bar lies inside a QMainWindow's own size, so its height is added to the client
    // height: a 22-pixel bar gives 736 x 509.
    resize(kClientWidth, MainMenu1->sizeHint().height() + kClientHeight);
    if (const QScreen* desktop = screen()) {
        QRect frame = frameGeometry();
        // The available geometry leaves out taskbars and docks. move() positions the frame's
        // corner, so the frame's rectangle is what gets centred. Without a screen the position is
        // left alone.
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Fits the extract action's caption to the selection. The list's context menu holds the same
// action, so one call changes both menus.
void TfrmMain::ShowSelectionCaption() {
    // The list may speak before the menus are made.
    if (Selectedfile1 == nullptr) return;
    // None or one selected keeps the singular; two or more give "Selected files...".
    const bool several = FListPane->SelectedCount() > 1;
    // setText replaces the whole text, so the shortcut label has to be appended again each time.
    Selectedfile1->setText(WithShortcutLabel(several ? "Selected files..." : "Selected file...", 'X'));
}

// The caption follows every selection change, but the file count is written only with an archive
// loaded and no job running.
void TfrmMain::SelectionChangedInList() {
    ShowSelectionCaption();
    // A running job's own status stays until its end.
    if (FArchiveLoaded && !Busy()) ShowFileCount();
}

// Routes a menu click and a shortcut alike through RunCommand to the member function. The handler
// is captured by value because the connection outlives this call.
void TfrmMain::ConnectCommand(QAction* action, void (TfrmMain::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand(*this, [this, handler] { (this->*handler)(); }); });
}

// Makes all actions first and connects them at the end. SetUpPreview inserts its menu before
// Help1, and SetUpRecentFiles hands Erneutffnen1 to the recent list, so both depend on this having
// run.
void TfrmMain::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Returns the pointer with its own type, so a QMenu or a QAction can be named and assigned in
    // one expression.
    const auto named = [](auto* object, const char* name) {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    };

    Datei1 = named(MainMenu1->addMenu(QStringLiteral("&File")), "Datei1");
    ffnen1 = named(Datei1->addAction(WithShortcutLabel("&Open", 'O')), "ffnen1");
    ffnen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Ordnerffnen1 = named(Datei1->addAction(QStringLiteral("Open &folder...")), "Ordnerffnen1");
    // Gets no handler here: SetUpRecentFiles makes it the parent of the recent-files entries,
    // which bring their own click handler.
    Erneutffnen1 = named(Datei1->addMenu(QStringLiteral("Open &again")), "Erneutffnen1");
    N1 = named(Datei1->addSeparator(), "N1");
    Beenden1 = named(Datei1->addAction(QStringLiteral("E&xit")), "Beenden1");

    Extract1 = named(MainMenu1->addMenu(QStringLiteral("&Extract")), "Extract1");
    Selectedfile1 = named(Extract1->addAction(WithShortcutLabel("Selected file...", 'X')), "Selectedfile1");
    Selectedfile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    SelectedfilesasPNG1 =
        named(Extract1->addAction(QStringLiteral("Selected files as PNG...")), "SelectedfilesasPNG1");
    Allfiles1 = named(Extract1->addAction(WithShortcutLabel("All files...", 'A')), "Allfiles1");
    Allfiles1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    Verzeichnisentpacken2 =
        named(Extract1->addAction(QStringLiteral("Extract directory...")), "Verzeichnisentpacken2");
    Extracthere1 = named(Extract1->addAction(WithShortcutLabel("Extract here", 'E')), "Extracthere1");
    Extracthere1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));

    Help1 = named(MainMenu1->addMenu(QStringLiteral("&Help")), "Help1");
    About1 = named(Help1->addAction(QStringLiteral("&About...")), "About1");

    // The tree's menu has actions of its own, so a change to the caption or state of the Extract
    // menu's entries does not reach these.
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    Verzeichnisentpacken1 =
        named(PopupMenu1->addAction(QStringLiteral("Extract directory...")), "Verzeichnisentpacken1");
    Extracthere2 = named(PopupMenu1->addAction(QStringLiteral("Extract here")), "Extracthere2");
    // The list's menu shares the Extract menu's actions: one caption, one state.
    PopupMenu2 = named(new QMenu(this), "PopupMenu2");
    // QMenu::addAction with an existing action does not take ownership; both stay children of the
    // Extract menu.
    PopupMenu2->addAction(Selectedfile1);
    PopupMenu2->addAction(SelectedfilesasPNG1);

    // Shortcuts belong to the whole window, wherever the focus is in it.
    for (QAction* action : {ffnen1, Selectedfile1, Allfiles1, Extracthere1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the window itself ties its shortcut to the window and not just to
        // the menus that show it.
        addAction(action);
    }

    ConnectCommand(ffnen1, &TfrmMain::ffnen1Click);
    ConnectCommand(Ordnerffnen1, &TfrmMain::Ordnerffnen1Click);
    ConnectCommand(Beenden1, &TfrmMain::Beenden1Click);
    ConnectCommand(Selectedfile1, &TfrmMain::Selectedfile1Click);
    ConnectCommand(Allfiles1, &TfrmMain::Allfiles1Click);
    // The two directory entries have separate handlers, while both "Extract here" entries below
    // share Extracthere1Click.
    ConnectCommand(Verzeichnisentpacken2, &TfrmMain::Verzeichnisentpacken2Click);
    ConnectCommand(Verzeichnisentpacken1, &TfrmMain::Verzeichnisentpacken1Click);
    ConnectCommand(SelectedfilesasPNG1, &TfrmMain::SelectedfilesasPNG1Click);
    ConnectCommand(Extracthere1, &TfrmMain::Extracthere1Click);
    ConnectCommand(Extracthere2, &TfrmMain::Extracthere1Click);
    ConnectCommand(About1, &TfrmMain::About1Click);
}
