#include "gui/window/Main.h"

#include "core/Version.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/models/WordSort.h"
#include "gui/window/ErrorText.h"
#include "gui/window/MainLoadView.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTreeView>

namespace {

const QString kOpenFilter = QStringLiteral("Corvina archives (*.rcf)");
const QString kAboutText = QStringLiteral("Corvina Vaultscope ") + QString::fromLatin1(kProgramVersion) +
                           QStringLiteral(", written by the Corvina Vaultscope developers");

} // namespace

TfrmMain::TfrmMain(std::unique_ptr<IDialogs> dialogs, std::shared_ptr<IRecentStore> recentStore,
                   QWidget* parent)
    : QMainWindow(parent), FDialogs(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>()),
      FRecentStore(std::move(recentStore)), FLoadView(std::make_unique<TLoadView>(*this)),
      FCollator(std::make_unique<TWordSortCollator>(UserCollationLocale())) {
    CreateComponents();
    SetUpExtractPanel();
    SetUpRecentFiles();
    SetUpPreview();
    FormCreate();
    SetUpNameEncoding();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
}

void TfrmMain::FormCreate() {
    FArchive = std::make_unique<TArchive>();
    FArchiveLoaded = false;
    SetOpenAgainEnabled(!Erneutffnen1->actions().isEmpty());
}

void TfrmMain::FormDestroy() {
    try {
        if (FArchive) CloseArchive();
    } catch (...) {
        // Nothing can be shown while the window goes away; closing only releases.
    }
    FArchive.reset();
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
    return FArchive ? FArchive->Root() : nullptr;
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
    if (NameEncoding1) NameEncoding1->menuAction()->setEnabled(idle);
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
