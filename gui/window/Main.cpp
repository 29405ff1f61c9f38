#include "gui/window/Main.h"

#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/models/WordSort.h"
#include "gui/window/ErrorText.h"
#include "gui/window/Glyphs.h"
#include "gui/window/ViewParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

namespace {

const QString kOpenFilter = QStringLiteral("Corvina archives (*.rcf)");
const QString kAboutText =
    QStringLiteral("Corvina Vaultscope 1.0, written by the Corvina Vaultscope developers");

// The client area as laid out: the tree and list 468 high above a 19-pixel
// status bar, 736 wide.
constexpr int kClientWidth = 736;
constexpr int kClientHeight = 487;
constexpr int kTreeWidth = 201;

// A menu caption with its shortcut's German label, which the menu shows in
// place of the toolkit's own wording.
QString WithShortcutLabel(const char* caption, char letter) {
    return QString::fromLatin1(caption) + QStringLiteral("\tStrg+") + QChar::fromLatin1(letter);
}

} // namespace

// The window as the loading sees it.
class TfrmMain::TView final : public IBrowserView {
  public:
    explicit TView(TfrmMain& window) : W(window) {}

    void SetStatusText(const std::string& text) override { W.SetStatusText(QString::fromStdString(text)); }
    void BeginTreeUpdate() override {
        if (W.FTreeUpdates++ == 0) W.tvDirectories->setUpdatesEnabled(false);
    }
    void EndTreeUpdate() override {
        if (--W.FTreeUpdates == 0) W.tvDirectories->setUpdatesEnabled(true);
    }
    void TreeAboutToBeCleared() override { W.FTreeModel->BeginClear(); }
    void TreeCleared() override { W.FTreeModel->EndClear(); }
    void NodeAboutToBeAdded(const TDirectoryNode* parent, std::int32_t row) override {
        W.FTreeModel->NodeAboutToBeAdded(parent, row);
    }
    void NodeAdded(TDirectoryNode* node) override { W.FTreeModel->NodeAdded(node); }
    void ExpandAll() override { W.tvDirectories->expandAll(); }
    bool CanFocusTree() override {
        return W.tvDirectories->isVisible() && W.tvDirectories->isEnabled() &&
               W.tvDirectories->focusPolicy() != Qt::NoFocus;
    }
    void FocusTree() override { W.tvDirectories->setFocus(); }
    void SelectNode(TDirectoryNode* node) override {
        W.tvDirectories->selectionModel()->setCurrentIndex(W.FTreeModel->IndexOf(node),
                                                           QItemSelectionModel::ClearAndSelect);
    }
    void ProcessEvents() override {
        // A human reads no more than a few status texts a second.
        if (!W.FStatusShown.isValid() || W.FStatusShown.elapsed() >= 40) W.ShowStatusText();
        QCoreApplication::processEvents();
    }
    void AddRecentFile(const std::string& path) override { W.AddRecentFile(path); }
    void EnableOpenAgain() override { W.SetOpenAgainEnabled(true); }

  private:
    TfrmMain& W;
};

TfrmMain::TfrmMain(std::unique_ptr<IDialogs> dialogs, std::shared_ptr<IRecentStore> recentStore,
                   QWidget* parent)
    : QMainWindow(parent), FDialogs(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>()),
      FRecentStore(std::move(recentStore)), FView(std::make_unique<TView>(*this)),
      FCollator(std::make_unique<TWordSortCollator>(UserCollationLocale())) {
    CreateComponents();
    SetUpExtractPanel();
    SetUpRecentFiles();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
}

void TfrmMain::CreateComponents() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Corvina Vaultscope 1.0"));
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
    Splitter1->addWidget(tvDirectories);
    Splitter1->addWidget(lvFiles);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kTreeWidth, kClientWidth - kTreeWidth - Splitter1->handleWidth()});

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
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                const QModelIndexList indexes = selected.indexes();
                if (indexes.isEmpty()) return;
                TDirectoryNode* node = TDirectoryTreeModel::NodeOf(indexes.first());
                RunCommand([this, node] { tvDirectoriesChange(tvDirectories, node); });
            });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(tvDirectories->viewport()->mapToGlobal(at)); });
}

void TfrmMain::CreateFileList() {
    lvFiles = new QTreeView(this);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    FFileModel = new TFileListModel(*FCollator, this);
    lvFiles->setModel(FFileModel);
    lvFiles->setItemDelegate(new TNameCellDelegate(lvFiles));
    lvFiles->setItemDelegateForColumn(TFileListModel::SizeColumn, new TPlainCellDelegate(lvFiles));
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
    KeepMinimumSectionWidths(header, {50, 20});
    OnDoubleClick(lvFiles->viewport(), [this] { RunCommand([this] { Selectedfile1Click(); }); });
}

void TfrmMain::ConnectCommand(QAction* action, void (TfrmMain::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

void TfrmMain::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    const auto named = [](auto* object, const char* name) {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    };

    Datei1 = named(MainMenu1->addMenu(QStringLiteral("&File")), "Datei1");
    ffnen1 = named(Datei1->addAction(WithShortcutLabel("&Open", 'O')), "ffnen1");
    ffnen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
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
        addAction(action);
    }

    ConnectCommand(ffnen1, &TfrmMain::ffnen1Click);
    ConnectCommand(Beenden1, &TfrmMain::Beenden1Click);
    ConnectCommand(Selectedfile1, &TfrmMain::Selectedfile1Click);
    ConnectCommand(Allfiles1, &TfrmMain::Allfiles1Click);
    ConnectCommand(Verzeichnisentpacken2, &TfrmMain::Verzeichnisentpacken2Click);
    ConnectCommand(Verzeichnisentpacken1, &TfrmMain::Verzeichnisentpacken1Click);
    ConnectCommand(About1, &TfrmMain::About1Click);
}

void TfrmMain::FormCreate() {
    FDirectoryMap = std::make_unique<TDirectoryMap>();
    FArchiveLoaded = false;
    FReader = std::make_unique<TRcfReader>();
    FBrowser = std::make_unique<TArchiveBrowser>(*FReader, *FDirectoryMap, FArchiveLoaded, *FView);
    SetOpenAgainEnabled(!Erneutffnen1->actions().isEmpty());
}

void TfrmMain::FormDestroy() {
    try {
        if (FBrowser) FBrowser->CloseArchive();
    } catch (...) {
        // Nothing can be shown while the window goes away; closing only releases.
    }
    FBrowser.reset();
    FReader.reset();
    FDirectoryMap.reset();
}

void TfrmMain::LoadArchive(const std::string& path) {
    // The loop pumps events: until it has ended, nothing may open, close or
    // extract, and a request to close the window waits.
    class TLoadScope {
      public:
        explicit TLoadScope(TfrmMain& window) : W(window) {
            W.FLoadRunning = true;
            W.UpdateCommands();
        }
        ~TLoadScope() {
            W.FLoadRunning = false;
            W.ShowStatusText();
            W.EndRun();
        }
        TLoadScope(const TLoadScope&) = delete;
        TLoadScope& operator=(const TLoadScope&) = delete;

      private:
        TfrmMain& W;
    };
    TLoadScope scope(*this);
    FBrowser->LoadArchive(path);
}

void TfrmMain::CloseArchive() {
    FBrowser->CloseArchive();
}

void TfrmMain::ShowFileCount() {
    FBrowser->ShowFileCount();
}

TDirectoryNode* TfrmMain::ForceDirectoryNode(TDirectoryNode* node, const std::string& name) {
    return ::ForceDirectoryNode(node, name);
}

TDirectoryNode* TfrmMain::FindChildNode(TDirectoryNode* node, const std::string& component) {
    return ::FindChildNode(node, component);
}

std::string TfrmMain::StripDirectory(const std::string& name) {
    return ::StripDirectory(name);
}

void TfrmMain::SetStatusText(const QString& text) {
    FStatusText = text;
    // While a load pumps events, the label is brought up to date by the pump
    // (ShowStatusText); repainting it for every progress step would cost
    // more than the loading itself.
    if (!FLoadRunning) ShowStatusText();
}

void TfrmMain::ShowStatusText() {
    if (FStatusLabel->text() != FStatusText) FStatusLabel->setText(FStatusText);
    FStatusShown.start();
}

QString TfrmMain::StatusText() const {
    return FStatusText;
}

TDirectoryNode* TfrmMain::Root() const {
    return FBrowser ? FBrowser->Root() : nullptr;
}

TDirectoryNode* TfrmMain::SelectedNode() const {
    const QModelIndexList selected = tvDirectories->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : TDirectoryTreeModel::NodeOf(selected.first());
}

std::int32_t TfrmMain::SelectedEntryIndex() const {
    const QModelIndexList selected = lvFiles->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : FFileModel->EntryIndex(selected.first().row());
}

void TfrmMain::ShowPlainMessage(const QString& text) {
    FDialogs->PlainMessage(this, text);
}

void TfrmMain::ShowError(const std::string& message) noexcept {
    try {
        FDialogs->ErrorMessage(this, QString::fromStdString(ErrorDisplayText(message)));
    } catch (...) {
        // The error box itself failed (out of memory): nothing is left to tell.
    }
}

void TfrmMain::SetOpenAgainEnabled(bool enabled) {
    FOpenAgainEnabled = enabled;
    UpdateCommands();
}

void TfrmMain::UpdateCommands() {
    const bool idle = !FLoadRunning && !FExtractRunning;
    for (QAction* action : {ffnen1, Selectedfile1, Allfiles1, Verzeichnisentpacken2, Verzeichnisentpacken1})
        action->setEnabled(idle);
    Erneutffnen1->menuAction()->setEnabled(idle && FOpenAgainEnabled);
}

void TfrmMain::EndRun() {
    UpdateCommands();
    if (!FCloseAfterRun) return;
    FCloseAfterRun = false;
    // Queued: the command that ran the load or extraction ends first.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (FLoadRunning || FExtractRunning) {
        // An extraction stops before its next file; a load runs to its end.
        if (FExtractRunning) FCancelRequested = true;
        FCloseAfterRun = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfrmMain::tvDirectoriesChange(QObject*, TDirectoryNode* node) {
    if (node == nullptr) return;
    const bool expanded = !node->Children.empty() && tvDirectories->isExpanded(FTreeModel->IndexOf(node));
    FTreeModel->SetGlyph(node, expanded ? kOpenFolderGlyph : kClosedFolderGlyph);
    FFileModel->Fill(*FReader, node->Entries.get());
}

void TfrmMain::ffnen1Click() {
    const QString chosen = FDialogs->OpenFile(this, kOpenFilter, FLastOpenFile);
    if (chosen.isEmpty()) return;
    FLastOpenFile = chosen;
    LoadArchive(QFile::encodeName(chosen).toStdString());
}

void TfrmMain::adpMRU1Click(QObject*, const std::string& path) {
    LoadArchive(path);
}

void TfrmMain::Beenden1Click() {
    close();
}

void TfrmMain::Selectedfile1Click() {
    // A double click reaches here without the menu item; while a load runs
    // the item is disabled and so is this way in.
    if (Selectedfile1->isEnabled()) ExtractSelectedFile();
}

void TfrmMain::Allfiles1Click() {
    ExtractAllFiles();
}

void TfrmMain::Verzeichnisentpacken2Click() {
    ExtractDirectory();
}

void TfrmMain::Verzeichnisentpacken1Click() {
    ExtractDirectory();
}

void TfrmMain::About1Click() {
    ShowPlainMessage(kAboutText);
}
