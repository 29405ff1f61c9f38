// The window's life, the status line, the job arbitration and the commands
// that each handler runs.
#include "gui/window/Main.h"

#include "core/Version.h"
#include "core/tree/Archive.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/models/WordSort.h"
#include "gui/preview/PreviewPane.h"
#include "gui/recent/adpMRU.h"
#include "gui/window/Command.h"
#include "gui/window/ContentSearchController.h"
#include "gui/window/ErrorText.h"
#include "gui/window/ExtractionController.h"
#include "gui/window/FileListPane.h"
#include "gui/window/LoadController.h"
#include "gui/window/SearchController.h"
#include "gui/window/TreePane.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

const QString kOpenFilter = QStringLiteral("Corvina archives (*.rcf)");
const QString kAboutText = QStringLiteral("Corvina Vaultscope ") + QString::fromLatin1(kProgramVersion) +
                           QStringLiteral(", written by the Corvina Vaultscope developers");

} // namespace

TfrmMain::TfrmMain(std::unique_ptr<IDialogs> dialogs, std::shared_ptr<IRecentStore> recentStore,
                   QWidget* parent)
    : QMainWindow(parent), FDialogs(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>()),
      FRecentStore(std::move(recentStore)),
      FCollator(std::make_unique<TWordSortCollator>(UserCollationLocale())) {
    CreateComponents();
    SetUpRecentFiles();
    SetUpPreview();
    SetUpContentSearch();
    FormCreate();
    SetUpNameEncoding();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
}

void TfrmMain::FormCreate() {
    FArchive = std::make_unique<TArchive>();
    FArchiveLoaded = false;
    FLoads = new TLoadController(
        *this, [this](std::size_t slot) -> TNameOrderPreparer& { return Search().NameOrder(slot); }, this);
    connect(FLoads, &TLoadController::Loaded, this,
            [this] { RunCommand(*this, [this] { ArchivesArrived(); }); });
    connect(FLoads, &TLoadController::Ended, this, [this] { JobEnded(); });
    FExtraction = new TExtractionController(*this, *centralWidget(), *FRecentStore, this);
    connect(FExtraction, &TExtractionController::Ended, this, [this] { JobEnded(); });
    SetOpenAgainEnabled(!Erneutffnen1->actions().isEmpty());
}

void TfrmMain::FormDestroy() {
    // The jobs' workers read the archive and its tree: they end first.
    delete FContentSearch;
    FContentSearch = nullptr;
    delete FExtraction;
    FExtraction = nullptr;
    delete FLoads;
    FLoads = nullptr;
    try {
        if (FArchive) CloseArchive();
    } catch (...) {
        // Nothing can be shown while the window goes away; closing only releases.
    }
    FArchive.reset();
}

bool TfrmMain::Busy() const {
    return (FLoads != nullptr && FLoads->Running()) || (FExtraction != nullptr && FExtraction->Running()) ||
           (FContentSearch != nullptr && FContentSearch->Running());
}

TSearchController& TfrmMain::Search() const {
    return FListPane->Search();
}

const TArchive* TfrmMain::LoadedArchive() const {
    if (!FArchiveLoaded || FArchives.empty()) return nullptr;
    const int row = FListPane->SelectedRow();
    if (row >= 0)
        if (const TArchive* archive = Search().ArchiveOfRow(row)) return archive;
    if (const TArchive* archive = ArchiveOf(SelectedNode())) return archive;
    return Search().ListedArchive() != nullptr ? Search().ListedArchive() : FArchives.front().Archive.get();
}

const TArchive& TfrmMain::Archive() const {
    const TArchive* loaded = LoadedArchive();
    return loaded != nullptr ? *loaded : *FArchive;
}

std::vector<const TArchive*> TfrmMain::LoadedArchives() const {
    std::vector<const TArchive*> archives;
    if (!FArchiveLoaded) return archives;
    for (const TLoadController::TLoaded& loaded : FArchives)
        archives.push_back(loaded.Archive.get());
    return archives;
}

const TArchive* TfrmMain::ArchiveOf(const TDirectoryNode* node) const {
    return FArchiveLoaded ? Search().ArchiveOfNode(node) : nullptr;
}

std::vector<TDirectoryNode*> TfrmMain::Roots() const {
    std::vector<TDirectoryNode*> roots;
    for (const TLoadController::TLoaded& loaded : FArchives)
        roots.push_back(loaded.Archive->Root());
    return roots;
}

TDirectoryNode* TfrmMain::SelectedNode() const {
    return FTreePane->SelectedNode();
}

std::int32_t TfrmMain::SelectedEntryIndex() const {
    return FListPane->SelectedEntryIndex();
}

std::vector<std::int32_t> TfrmMain::SelectedEntries() const {
    return FListPane->SelectedEntries();
}

std::vector<IWindowHost::TArchiveEntries> TfrmMain::SelectedFiles() const {
    std::vector<TArchiveEntries> files;
    if (!FArchiveLoaded) return files;
    // The rows of each archive follow each other, in the order the tree shows the archives.
    for (const int row : FListPane->SelectedRows()) {
        const TArchive* archive = Search().ArchiveOfRow(row);
        if (archive == nullptr) continue;
        if (files.empty() || files.back().Archive != archive) files.push_back({archive, {}});
        files.back().Entries.push_back(FListPane->Model().EntryIndex(row));
    }
    for (TArchiveEntries& one : files)
        std::sort(one.Entries.begin(), one.Entries.end());
    return files;
}

const TDirectoryNode* TfrmMain::ListedFolder() const {
    // The entries a search in the contents found lie anywhere, as matches do.
    return Search().AllFolders() || FListPane->Model().ShowsHits() ? nullptr : SelectedNode();
}

void TfrmMain::SetStatusText(const QString& text) {
    FStatusText = text;
    if (FStatusLabel->text() != text) FStatusLabel->setText(text);
}

void TfrmMain::ShowFileCount() {
    const int selected = FListPane->SelectedCount();
    if (selected > 1) return SetStatusText(QStringLiteral("%1 files selected").arg(selected));
    // While the list shows what a search in the contents found, its count.
    SetStatusText(FListPane->Model().ShowsHits() ? FContentSearch->StatusText() : Search().StatusText());
}

void TfrmMain::ShowExtractedTo(const QString& text, const QString& folder) {
    SetStatusText(text);
    FExtractedFolder = folder;
    // The status line changes with the selection; the button still says where.
    FOpenFolderButton->setToolTip(folder);
    FOpenFolderButton->show();
}

void TfrmMain::ShowPlainMessage(const QString& text) {
    FDialogs->PlainMessage(this, text);
}

void TfrmMain::ShowError(const std::string& message, const std::string& detail) noexcept {
    try {
        FDialogs->ErrorMessage(this, QString::fromStdString(ErrorDisplayText(message)),
                               QString::fromStdString(detail));
    } catch (...) {
        // The error box itself failed (out of memory): nothing is left to tell.
    }
}

void TfrmMain::JobsChanged() {
    UpdateCommands();
}

void TfrmMain::WhenIdle(std::function<void()> action) {
    if (!Busy()) return action();
    FAfterJob = std::move(action);
    FLoads->Cancel();
    FExtraction->Cancel();
    FContentSearch->Cancel();
}

void TfrmMain::JobEnded() {
    UpdateCommands();
    if (Busy()) return;
    if (FAfterJob) {
        const std::function<void()> next = std::move(FAfterJob);
        FAfterJob = nullptr;
        RunCommand(*this, next);
        if (Busy()) return;
    }
    emit Idle();
}

void TfrmMain::SetOpenAgainEnabled(bool enabled) {
    FOpenAgainEnabled = enabled;
    UpdateCommands();
}

void TfrmMain::UpdateCommands() {
    // The extraction commands need the archive to stay as it is, and run one
    // at a time; the commands that would change the archive stop a job first.
    const bool idle = !Busy();
    for (QAction* action : {Selectedfile1, SelectedfilesasPNG1, Allfiles1, Verzeichnisentpacken2,
                            Verzeichnisentpacken1, Extracthere1, Extracthere2})
        action->setEnabled(idle);
    if (Findinfiles1 != nullptr) Findinfiles1->setEnabled(idle);
    Erneutffnen1->menuAction()->setEnabled(FOpenAgainEnabled);
    // A choice of display that would stop a job half-way is not offered then.
    if (NameEncoding1 != nullptr) NameEncoding1->menuAction()->setEnabled(idle);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (Busy()) {
        event->ignore();
        WhenIdle([this] { close(); });
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfrmMain::LoadArchive(const std::string& path) {
    StartLoading({path}, {}, false);
}

void TfrmMain::LoadArchives(std::vector<std::string> paths) {
    if (paths.empty()) return;
    StartLoading(std::move(paths), {}, false);
}

void TfrmMain::LoadFolder(const std::string& folder) {
    StartLoading({folder}, folder, true);
}

void TfrmMain::OpenPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    // A folder alone is kept among the recent files as a folder.
    const bool oneFolder =
        paths.size() == 1 && QFileInfo(QFile::decodeName(QByteArray::fromStdString(paths.front()))).isDir();
    StartLoading(paths, oneFolder ? paths.front() : std::string(), true);
}

void TfrmMain::StartLoading(std::vector<std::string> paths, std::string recentEntry, bool folders) {
    if (Busy())
        return WhenIdle(
            [this, paths = std::move(paths), recentEntry = std::move(recentEntry), folders]() mutable {
                StartLoading(std::move(paths), std::move(recentEntry), folders);
            });
    CloseArchive();
    FRecentEntry = std::move(recentEntry);
    FLoads->Start(std::move(paths), FCodePage, folders);
}

void TfrmMain::CloseArchive() {
    FArchiveLoaded = false;
    FOpenFolderButton->hide();
    // Nothing of the closing archives may be shown or searched any more.
    Preview->Clear();
    Search().Clear();
    Search().SetArchive(nullptr);
    Search().DropNameOrders();
    FTreePane->ShowTree(nullptr, FArchive->Names());
    FArchives.clear();
    FArchive = std::make_unique<TArchive>();
    FArchive->SetCodePage(FCodePage);
}

void TfrmMain::ShowArchives() {
    std::vector<TSearchController::TSearched> searched;
    for (const TLoadController::TLoaded& loaded : FArchives)
        searched.push_back({loaded.Archive.get(), &Search().NameOrder(loaded.Slot)});
    Search().SetArchives(std::move(searched));
}

void TfrmMain::ArchivesArrived() {
    FArchives = FLoads->TakeArchives();
    FTreePane->ShowTrees(Roots(), FArchives.front().Archive->Names());
    // Whatever was typed while the archives loaded applied to nothing.
    Search().Clear();
    ShowArchives();
    FTreePane->FocusAndSelectRoot();
    FArchiveLoaded = true;
    ShowFileCount();
    adpMRU1->AddFileName(!FRecentEntry.empty() ? FRecentEntry : FArchives.front().Path);
    SetOpenAgainEnabled(true);
}

void TfrmMain::tvDirectoriesChange(QObject*, TDirectoryNode* node) {
    if (node == nullptr) return;
    FTreePane->KeepGlyphOf(node);
    // A folder chosen in the tree is what the list shows, filtered or not.
    Search().ShowFolder(node);
}

void TfrmMain::GoToSelectedMatch() {
    const int row = FListPane->SelectedRow();
    const TArchive* archive = row >= 0 && FArchiveLoaded ? Search().ArchiveOfRow(row) : nullptr;
    if (archive == nullptr) return;
    const std::int32_t entry = FListPane->Model().EntryIndex(row);
    const auto found =
        archive->DirectoryMap().find(DirectoryKey(archive->Reader().FileNameView(entry), archive->Names()));
    if (found == archive->DirectoryMap().end()) return;
    TDirectoryNode* node = found->second;
    // Selecting the folder leaves whole-archive mode; one selected already
    // changes nothing there, so it is shown here.
    if (SelectedNode() == node)
        tvDirectoriesChange(nullptr, node);
    else
        FTreePane->SelectNode(node);
    FListPane->SelectEntry(entry);
    FListPane->FocusList();
}

void TfrmMain::ffnen1Click() {
    const QStringList chosen = FDialogs->OpenFiles(this, kOpenFilter, FLastOpenFile);
    if (chosen.isEmpty()) return;
    FLastOpenFile = chosen.front();
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(QFile::encodeName(path).toStdString());
    LoadArchives(std::move(paths));
}

void TfrmMain::Ordnerffnen1Click() {
    const QString chosen = FDialogs->ChooseFolder(this, FLastOpenFolder);
    if (chosen.isEmpty()) return;
    FLastOpenFolder = chosen;
    LoadFolder(QFile::encodeName(chosen).toStdString());
}

void TfrmMain::adpMRU1Click(QObject*, const std::string& path) {
    // A folder was opened as a folder: it opens so again, with the archives it holds now.
    if (QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isDir()) return LoadFolder(path);
    LoadArchive(path);
}

void TfrmMain::Beenden1Click() {
    close();
}

void TfrmMain::Selectedfile1Click() {
    // A double click reaches here without the menu item; while a job runs
    // the item is disabled and so is this way in.
    if (Selectedfile1->isEnabled()) FExtraction->ExtractSelectedFile();
}

void TfrmMain::Allfiles1Click() {
    FExtraction->ExtractAllFiles();
}

void TfrmMain::Verzeichnisentpacken2Click() {
    FExtraction->ExtractDirectory();
}

void TfrmMain::Verzeichnisentpacken1Click() {
    FExtraction->ExtractDirectory();
}

void TfrmMain::SelectedfilesasPNG1Click() {
    FExtraction->ExtractSelectedAsPng();
}

void TfrmMain::Extracthere1Click() {
    FExtraction->ExtractHere();
}

void TfrmMain::About1Click() {
    ShowPlainMessage(kAboutText);
}
