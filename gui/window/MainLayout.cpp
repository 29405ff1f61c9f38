// The window's controls and menus as laid out, and which handler each
// command reaches.
#include "core/Version.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Glyphs.h"
#include "gui/window/ListRowMemory.h"
#include "gui/window/Main.h"
#include "gui/window/ViewParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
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
    // Qt shows what follows the tab in a menu's shortcut column, so "&Open" with 'O' gives
    // "&Open\tStrg+O". The text binds no key: setShortcut does that separately, and the two have
    // to be changed together.
    return QString::fromLatin1(caption) + QStringLiteral("\tStrg+") + QChar::fromLatin1(letter);
}

} // namespace

// Builds the widgets from the outside in. The order matters: the splitter takes the tree and list
// once they exist, and the final resize needs the menu bar from CreateMenus for its height.
// FCollator has to be set beforehand, since CreateFileList dereferences it.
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
    CreateTree();
    CreateFileList();
    // Adding a widget hands it to the splitter as its new parent, and the order fixes its index:
    // tree 0, list pane 1. SetUpPreview adds its pane as 2, and ShowPreviewPane reads the sizes by
    // these indices.
    Splitter1->addWidget(tvDirectories);
    Splitter1->addWidget(CreateFileListPane());
    // With stretch 0 the tree keeps its width when the window is resized, and the list takes up
    // the difference.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The handle takes its share of the client width too: were it 5 pixels wide, the list would
    // get 736 - 201 - 5 = 530.
    Splitter1->setSizes({kTreeWidth, kClientWidth - kTreeWidth - Splitter1->handleWidth()});

    // This panel is in no layout, so it floats over the splitter at a fixed place and does not
    // follow a resize. The filled background keeps the tree and list from showing through it.
    pnExtract = new QFrame(client);
    pnExtract->setObjectName(QStringLiteral("pnExtract"));
    pnExtract->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnExtract->setAutoFillBackground(true);
    pnExtract->setGeometry(240, 184, 281, 89);
    pnExtract->hide();
    pnExtract->raise();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    FStatusLabel = new QLabel(StatusBar1);
    FStatusLabel->setObjectName(QStringLiteral("StatusText"));
    StatusBar1->addWidget(FStatusLabel, 1);
    setStatusBar(StatusBar1);

    CreateMenus();

    // The client height leaves out the menu bar, so the bar's own height is added on top.
    resize(kClientWidth, MainMenu1->sizeHint().height() + kClientHeight);
    if (const QScreen* desktop = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmMain::CreateTree() {
    auto* tree = new TDirectoryTreeView(this);
    tvDirectories = tree;
    tree->setObjectName(QStringLiteral("tvDirectories"));
    FTreeModel = new TDirectoryTreeModel(this);
    tree->setModel(FTreeModel);
    tree->setItemDelegate(new TFolderTreeDelegate(tree));
    tree->setHeaderHidden(true);
    // The column is as wide as its contents and is not stretched to the view, so deep or long
    // folder names bring up a horizontal scroll bar instead of being cut short.
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    tree->setIndentation(19);
    tree->setRootIsDecorated(true);
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setMouseTracking(true);
    tree->viewport()->setAttribute(Qt::WA_Hover);
    // Ignored lets the splitter shrink the tree to nothing.
    tree->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // setModel gives the view a new selection model, so this connection has to come after it;
    // setting another model later would leave it attached to the old one.
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                const QModelIndexList indexes = selected.indexes();
                // Only newly selected indexes arrive here. A selection that is merely cleared
                // brings none, and the list then keeps showing the last folder.
                if (indexes.isEmpty()) return;
                TDirectoryNode* node = TDirectoryTreeModel::NodeOf(indexes.first());
                RunCommand([this, node] { tvDirectoriesChange(tvDirectories, node); });
            });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, hence the mapping through the viewport.
    // PopupMenu1 is read only when the signal fires, so CreateMenus may create it later.
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(tvDirectories->viewport()->mapToGlobal(at)); });
}

void TfrmMain::CreateFileList() {
    lvFiles = new QTreeView(this);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    FFileModel = new TFileListModel(*FCollator, this);
    lvFiles->setModel(FFileModel);
    // TLoadView prepares this for the reader's entry count when an archive opens and drops it as
    // the reader closes.
    FListRows = new TListRowMemory(*lvFiles);
    lvFiles->setItemDelegate(new TNameCellDelegate(lvFiles));
    // A column's delegate takes precedence over the view's general one. The view does not own its
    // delegates; their parent argument is what gets them deleted.
    lvFiles->setItemDelegateForColumn(TFileListModel::SizeColumn, new TPlainCellDelegate(lvFiles));
    // The tree view serves as a flat table here: no branch marks, no expanding, and a double click
    // left free for extracting.
    lvFiles->setRootIsDecorated(false);
    lvFiles->setItemsExpandable(false);
    lvFiles->setExpandsOnDoubleClick(false);
    lvFiles->setUniformRowHeights(true);
    lvFiles->setAllColumnsShowFocus(false);
    lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFiles->setMinimumWidth(30);
    QHeaderView* header = lvFiles->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(20);
    header->resizeSection(TFileListModel::NameColumn, 300);
    header->resizeSection(TFileListModel::SizeColumn, 80);
    // Qt's header has a single minimum width for all its sections, so differing minimums per
    // column need this helper.
    KeepMinimumSectionWidths(header, {50, 20});
    // Mouse events of an item view arrive at its viewport, not at the view. A double click runs
    // the same handler as the menu's "Selected file...".
    OnDoubleClick(lvFiles->viewport(), [this] { RunCommand([this] { Selectedfile1Click(); }); });
}

// Routes a menu action through RunCommand to a member function. The lambda outlives this call, so
// it holds the handler by value; with the window as context, the connection ends when the window
// is destroyed.
void TfrmMain::ConnectCommand(QAction* action, void (TfrmMain::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

void TfrmMain::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Returns the pointer it was given with its type unchanged, so an action or menu can be
    // created, named and stored in one expression.
    const auto named = [](auto* object, const char* name) {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    };

    Datei1 = named(MainMenu1->addMenu(QStringLiteral("&File")), "Datei1");
    ffnen1 = named(Datei1->addAction(WithShortcutLabel("&Open", 'O')), "ffnen1");
    ffnen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // The submenu starts out empty. SetUpRecentFiles passes it to adpMRU1, so it has to run after
    // this.
    Erneutffnen1 = named(Datei1->addMenu(QStringLiteral("Open &again")), "Erneutffnen1");
    N1 = named(Datei1->addSeparator(), "N1");
    Beenden1 = named(Datei1->addAction(QStringLiteral("E&xit")), "Beenden1");

    Extract1 = named(MainMenu1->addMenu(QStringLiteral("&Extract")), "Extract1");
    Selectedfile1 = named(Extract1->addAction(WithShortcutLabel("Selected file...", 'X')), "Selectedfile1");
    Selectedfile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    Allfiles1 = named(Extract1->addAction(WithShortcutLabel("All files...", 'A')), "Allfiles1");
    Allfiles1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    Verzeichnisentpacken2 =
        named(Extract1->addAction(QStringLiteral("Extract directory...")), "Verzeichnisentpacken2");

    Help1 = named(MainMenu1->addMenu(QStringLiteral("&Help")), "Help1");
    About1 = named(Help1->addAction(QStringLiteral("&About...")), "About1");

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    Verzeichnisentpacken1 =
        named(PopupMenu1->addAction(QStringLiteral("Extract directory...")), "Verzeichnisentpacken1");

    // Shortcuts belong to the whole window, wherever the focus is in it.
    for (QAction* action : {ffnen1, Selectedfile1, Allfiles1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works through the widgets its action was added to. Adding it to the window
        // itself keeps it working without depending on the menu bar.
        addAction(action);
    }

    ConnectCommand(ffnen1, &TfrmMain::ffnen1Click);
    ConnectCommand(Beenden1, &TfrmMain::Beenden1Click);
    ConnectCommand(Selectedfile1, &TfrmMain::Selectedfile1Click);
    ConnectCommand(Allfiles1, &TfrmMain::Allfiles1Click);
    // The directory command exists twice, in the Extract menu and in the tree's popup, and each
    // action has its own handler.
    ConnectCommand(Verzeichnisentpacken2, &TfrmMain::Verzeichnisentpacken2Click);
    ConnectCommand(Verzeichnisentpacken1, &TfrmMain::Verzeichnisentpacken1Click);
    ConnectCommand(About1, &TfrmMain::About1Click);
}
