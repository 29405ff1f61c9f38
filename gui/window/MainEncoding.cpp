// View > Name encoding: the code page the archive's names are read in. The
// choice is kept with the recent-files list and applies to the tree, the
// list, extraction, drag-out and the preview alike.
#include "core/tree/Archive.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/preview/PreviewPane.h"
#include "gui/recent/KeptValues.h"
#include "gui/window/Command.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/SearchController.h"
#include "gui/window/TreePane.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalBlocker>

#include <string>

namespace {

const std::string kEncodingValue = "NameEncoding";

ECodePage KeptCodePage(IRecentStore& store) {
    const std::optional<std::string> name = ReadKeptValue(store, kEncodingValue);
    return name ? CodePageFromName(*name).value_or(ECodePage::Windows1252) : ECodePage::Windows1252;
}

// The folder's components from below the root, as archive bytes joined by
// backslashes: what names it in any code page, since the names are the same
// bytes however they are split.
std::string FolderBytes(const TDirectoryNode* node) {
    std::string bytes;
    for (; node != nullptr && node->Parent != nullptr; node = node->Parent)
        bytes.insert(0, node->Text + "\\");
    return bytes;
}

// The node for those bytes as the current code page splits them, or null.
TDirectoryNode* FolderOfBytes(TDirectoryNode* root, const std::string& bytes, const TNameCodec& names) {
    TDirectoryNode* node = root;
    std::size_t start = 0;
    while (node != nullptr && start < bytes.size()) {
        const std::size_t end = names.NextSeparator(bytes, start);
        if (end == std::string::npos) return nullptr;
        node = FindChildNode(node, std::string_view(bytes).substr(start, end - start));
        start = end + 1;
    }
    return node;
}

} // namespace

void TfrmMain::SetUpNameEncoding() {
    NameEncoding1 = View1->addMenu(QStringLiteral("Name &encoding"));
    NameEncoding1->setObjectName(QStringLiteral("NameEncoding1"));
    auto* group = new QActionGroup(NameEncoding1);
    group->setExclusive(true);
    for (const ECodePage page : kCodePages) {
        QAction* action = NameEncoding1->addAction(QString::fromUtf8(CodePageTitle(page)));
        action->setCheckable(true);
        action->setData(static_cast<int>(page));
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, page] { RunCommand(*this, [this, page] { SetNameEncoding(page); }); });
    }
    FCodePage = KeptCodePage(*FRecentStore);
    FArchive->SetCodePage(FCodePage);
    FListPane->Model().SetNameCodec(FArchive->Names());
    CheckNameEncodingAction();
}

void TfrmMain::CheckNameEncodingAction() {
    for (QAction* action : NameEncoding1->actions()) {
        const QSignalBlocker quiet(action);
        action->setChecked(action->data().toInt() == static_cast<int>(FCodePage));
    }
}

void TfrmMain::SetNameEncoding(ECodePage page) {
    // The tree is rebuilt: no job may be reading it meanwhile. The menu is
    // disabled then; a call from elsewhere changes nothing.
    if (Busy() || page == FCodePage) return CheckNameEncodingAction();
    FCodePage = page;
    CheckNameEncodingAction();
    KeepValue(*FRecentStore, kEncodingValue, std::string(CodePageKey(page)));
    if (!FArchiveLoaded) {
        FArchive->SetCodePage(page);
        FListPane->Model().SetNameCodec(FArchive->Names());
        return;
    }
    const TArchive* selectedArchive = ArchiveOf(SelectedNode());
    const std::string selected = FolderBytes(SelectedNode());
    const bool acrossFolders = Search().AllFolders();
    Preview->Clear();
    Search().LeaveAllFolders();
    // The list's order of names is that of their texts, which change; the
    // readers stay, so the new orders are made while the trees are rebuilt.
    for (const TLoadController::TLoaded& loaded : FArchives)
        Search().NameOrder(loaded.Slot).Prepare(loaded.Archive->Reader(), TNameCodec::For(page));
    // The old nodes go in the rebuild: the tree shows none meanwhile.
    FTreePane->ShowTree(nullptr, FArchive->Names());
    FArchive->SetCodePage(page);
    for (const TLoadController::TLoaded& loaded : FArchives)
        loaded.Archive->SetCodePage(page);
    FListPane->Model().SetNameCodec(FArchive->Names());
    FTreePane->ShowTrees(Roots(), FArchive->Names());
    // The filter's text is the same; its bytes are those of the new code page.
    ShowArchives();
    TDirectoryNode* root = FArchives.front().Archive->Root();
    for (const TLoadController::TLoaded& loaded : FArchives)
        if (loaded.Archive.get() == selectedArchive) root = loaded.Archive->Root();
    TDirectoryNode* node = FolderOfBytes(root, selected, FArchive->Names());
    FTreePane->SelectNode(node != nullptr ? node : root);
    // The new tree had no selection yet: selecting refilled the list.
    if (acrossFolders && Search().FilterActive()) Search().SetAllFolders(true);
}
