// The filter above the file list: it narrows the selected folder's files to
// the names that match, or with "All folders" lists the matches of the whole
// archive, searched in slices between events so that typing stays responsive.
// The matches are sorted through the order of every name of the archive,
// computed on other threads from the moment the load has read the names,
// which also gives the first screen of a search's rows before it has looked
// at every entry; until it is ready many matches show in the archive's order.
#include "core/search/NameSearch.h"
#include "gui/models/ArchiveNameOrder.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/models/WordSort.h"
#include "gui/window/Main.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <span>
#include <utility>

namespace {

// Entries looked at per turn of the event loop; small enough that a key
// pressed meanwhile waits only a few milliseconds.
constexpr std::int32_t kSearchSliceEntries = 50000;
constexpr int kFolderColumnWidth = 200;
// Matches that are sorted by their names at once while the archive's name
// order is still being computed: so few take a few milliseconds (16,384
// spread over a large archive, about 7 ms here), and a query typed right
// after a load that finds them need not wait for the order.
constexpr std::size_t kMatchesSortedAtOnce = 16384;
// Before a search looks at every entry, the first rows of its sorted list come
// from the entries first in the name order: a screenful of them is shown at
// once, looking at no more entries than take a millisecond or two.
constexpr std::size_t kFirstScreenRows = 100;
constexpr std::size_t kFirstScreenEntriesLookedAt = 20000;

// Hands the key presses of a widget to `handler`; true from it swallows the key.
class TKeyPressFilter final : public QObject {
  public:
    TKeyPressFilter(QObject* parent, std::function<bool(const QKeyEvent&)> handler)
        : QObject(parent), FHandler(std::move(handler)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && FHandler(*static_cast<QKeyEvent*>(event))) return true;
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool(const QKeyEvent&)> FHandler;
};

// The line edit would take Ctrl+A, Ctrl+X and the like for its own editing;
// the shortcuts of the window's own actions work wherever the focus is, so
// they go first.
class TWindowShortcutsFirst final : public QObject {
  public:
    TWindowShortcutsFirst(QObject* parent, const QWidget* window) : QObject(parent), FWindow(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            for (const QAction* action : FWindow->actions())
                if (action->isEnabled() && action->shortcut() == pressed) return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    const QWidget* FWindow;
};

bool IsEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && key.modifiers() == Qt::NoModifier;
}

} // namespace

QWidget* TfrmMain::CreateFileListPane() {
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("FileListPane"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QWidget(pane);
    row->setObjectName(QStringLiteral("FilterRow"));
    // The row must not hold the list wider than it would be alone: the
    // splitter's limits stay those of the list.
    row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    edFilter = new QLineEdit(row);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setAccessibleName(QStringLiteral("Filter"));
    edFilter->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
    edFilter->setClearButtonEnabled(true);
    cbAllFolders = new QCheckBox(QStringLiteral("All folders"), row);
    cbAllFolders->setObjectName(QStringLiteral("cbAllFolders"));
    rowLayout->addWidget(edFilter, 1);
    rowLayout->addWidget(cbAllFolders);

    column->addWidget(row);
    column->addWidget(lvFiles, 1);

    FNameOrder = new TNameOrderPreparer(FCollator->Locale(), this);
    connect(FNameOrder, &TNameOrderPreparer::Finished, this,
            [this] { RunCommand([this] { NameOrderFinished(); }); });

    connect(edFilter, &QLineEdit::textChanged, this, [this] { RunCommand([this] { FilterChanged(); }); });
    connect(cbAllFolders, &QCheckBox::toggled, this, [this] { RunCommand([this] { FilterChanged(); }); });

    auto* focusFilter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    focusFilter->setContext(Qt::WindowShortcut);
    connect(focusFilter, &QShortcut::activated, this, [this] {
        edFilter->setFocus(Qt::ShortcutFocusReason);
        edFilter->selectAll();
    });
    edFilter->installEventFilter(new TKeyPressFilter(edFilter, [this](const QKeyEvent& key) {
        if (key.key() != Qt::Key_Escape) return false;
        edFilter->clear();
        lvFiles->setFocus(Qt::OtherFocusReason);
        return true;
    }));
    edFilter->installEventFilter(new TWindowShortcutsFirst(edFilter, this));
    lvFiles->installEventFilter(new TKeyPressFilter(lvFiles, [this](const QKeyEvent& key) {
        if (!IsEnter(key) || !FFileModel->ShowsFolders()) return false;
        RunCommand([this] { GoToSelectedMatch(); });
        return true;
    }));
    return pane;
}

void TfrmMain::FilterChanged() {
    ++FSearchGeneration;
    FSearchRunning = false;
    FSearchAwaitsOrder = false;
    FFirstScreenShown = false;
    const QString text = edFilter->text();
    if (text.isEmpty())
        FFilterPattern.reset();
    else
        FFilterPattern = TNamePattern::CompileOrLiteral(text.toStdString(), TCaseMode::Insensitive, Names());
    // A load fills the list itself once it has ended.
    if (!FArchiveLoaded || FLoadRunning) return;
    if (!FFilterPattern || !cbAllFolders->isChecked()) return RefillSelectedFolder();
    FSearchRunning = true;
    FSearchNext = 0;
    FSearchMatches.clear();
    // Even the first slice waits for the keys already typed: each of them
    // would only start a search for the next to cancel.
    ScheduleArchiveSearchStep(FSearchGeneration);
}

void TfrmMain::ScheduleArchiveSearchStep(unsigned generation) {
    QTimer::singleShot(
        0, this, [this, generation] { RunCommand([this, generation] { StepArchiveSearch(generation); }); });
}

void TfrmMain::RefillSelectedFolder() {
    const TDirectoryNode* node = SelectedNode();
    const std::vector<std::int32_t>* entries = node != nullptr ? node->Entries.get() : nullptr;
    FFileModel->Fill(Reader(), entries, FFilterPattern ? &*FFilterPattern : nullptr);
    if (FFilterPattern)
        ShowFilterCount(entries != nullptr ? entries->size() : 0);
    else
        ShowFileCount();
}

void TfrmMain::StepArchiveSearch(unsigned generation) {
    if (generation != FSearchGeneration || !FSearchRunning || !FFilterPattern) return;
    // Not running until the next step is scheduled: a step that throws (out
    // of memory) ends the search instead of leaving it pending for ever.
    FSearchRunning = false;
    if (FSearchNext == 0) ShowFirstScreenOfMatches();
    const std::int32_t count = Reader().Count();
    const std::int32_t end =
        count - FSearchNext > kSearchSliceEntries ? FSearchNext + kSearchSliceEntries : count;
    FSearchNext = FindMatchingEntries(Reader(), *FFilterPattern, FSearchNext, end, FSearchMatches);
    if (FSearchNext < count) {
        ShowFirstScreenInArchiveOrder();
        FSearchRunning = true;
        return ScheduleArchiveSearchStep(generation);
    }
    ShowArchiveMatches();
}

void TfrmMain::ShowFirstScreenOfMatches() {
    const TArchiveNameOrder* order = FNameOrder->Order();
    if (order == nullptr) return;
    const std::span<const std::int32_t> sorted = order->Entries();
    const std::size_t lookedAt = std::min(sorted.size(), kFirstScreenEntriesLookedAt);
    std::vector<std::int32_t> first;
    for (std::size_t at = 0; at < lookedAt && first.size() < kFirstScreenRows; ++at)
        if (FFilterPattern->Matches(Reader().FileNameView(sorted[at]))) first.push_back(sorted[at]);
    if (first.size() < kFirstScreenRows) return;
    ShowMatchRows(std::move(first));
    FFirstScreenShown = true;
}

// Until the name order is ready, more matches than are sorted at once are
// shown in archive order; once the slices so far have found that many, the
// list will begin with the first of them, and they can show before the rest
// of the archive is searched.
void TfrmMain::ShowFirstScreenInArchiveOrder() {
    if (FFirstScreenShown || FNameOrder->Order() != nullptr || !FNameOrder->Preparing() ||
        FSearchMatches.size() <= kMatchesSortedAtOnce)
        return;
    ShowMatchRows(
        {FSearchMatches.begin(), FSearchMatches.begin() + static_cast<std::ptrdiff_t>(kFirstScreenRows)});
    FFirstScreenShown = true;
}

void TfrmMain::ShowMatchRows(std::vector<std::int32_t> entriesInOrder) {
    const bool hadFolders = FFileModel->ShowsFolders();
    FFileModel->ShowAcrossFolders(Reader(), std::move(entriesInOrder));
    if (!hadFolders) lvFiles->header()->resizeSection(TFileListModel::FolderColumn, kFolderColumnWidth);
}

void TfrmMain::ShowArchiveMatches() {
    const TArchiveNameOrder* order = FNameOrder->Order();
    FSearchAwaitsOrder =
        order == nullptr && FNameOrder->Preparing() && FSearchMatches.size() > kMatchesSortedAtOnce;
    if (order != nullptr)
        ShowMatchRows(order->Sort(FSearchMatches));
    else if (FSearchAwaitsOrder)
        ShowMatchRows(FSearchMatches);
    else // few matches, or the order could not be made
        ShowMatchRows(SortByFileName(Reader(), *FCollator, Names(), FSearchMatches));
    ShowFilterCount(static_cast<std::size_t>(Reader().Count()));
    FSearchRunning = FSearchAwaitsOrder;
    if (!FSearchAwaitsOrder) FSearchMatches.clear();
}

void TfrmMain::NameOrderFinished() {
    if (!FSearchAwaitsOrder) return;
    // The row the user has chosen meanwhile stays chosen where it moves to.
    const std::int32_t chosen = SelectedEntryIndex();
    ShowArchiveMatches();
    const int row = chosen >= 0 ? FFileModel->RowOf(chosen) : -1;
    if (row < 0) return;
    const QModelIndex at = FFileModel->index(row, TFileListModel::NameColumn);
    lvFiles->setCurrentIndex(at);
    lvFiles->scrollTo(at);
}

void TfrmMain::PrepareNameOrder(const TNameCodec& names) {
    FNameOrder->Prepare(Reader(), names);
}

bool TfrmMain::NameOrderPending() const {
    return FNameOrder->Preparing();
}

bool TfrmMain::NameOrderReady() const {
    return FNameOrder->Order() != nullptr;
}

void TfrmMain::ShowFilterCount(std::size_t inScope) {
    SetStatusText(QStringLiteral("%1 of %2 files").arg(FFileModel->rowCount()).arg(inScope));
}

void TfrmMain::LeaveArchiveSearch() {
    ++FSearchGeneration;
    FSearchRunning = false;
    FSearchAwaitsOrder = false;
    FSearchMatches.clear();
    // The matches read their texts from the archive when shown: they must be
    // gone before it closes.
    if (FFileModel->ShowsFolders()) FFileModel->Fill(Reader(), nullptr);
    const QSignalBlocker quiet(cbAllFolders);
    cbAllFolders->setChecked(false);
}

void TfrmMain::ClearFilter() {
    // The name order stays: it is dropped where the reader closes.
    LeaveArchiveSearch();
    const QSignalBlocker quiet(edFilter);
    edFilter->clear();
    FFilterPattern.reset();
}

void TfrmMain::GoToSelectedMatch() {
    const std::int32_t entry = SelectedEntryIndex();
    if (entry < 0 || !FArchiveLoaded) return;
    const auto found = FArchive->DirectoryMap().find(DirectoryKey(Reader().FileNameView(entry), Names()));
    if (found == FArchive->DirectoryMap().end()) return;
    TDirectoryNode* node = found->second;
    // Selecting the folder leaves whole-archive mode; one selected already
    // changes nothing there, so it is shown here.
    if (SelectedNode() == node)
        tvDirectoriesChange(tvDirectories, node);
    else
        tvDirectories->setCurrentIndex(FTreeModel->IndexOf(node));
    for (int row = 0; row < FFileModel->rowCount(); ++row) {
        if (FFileModel->EntryIndex(row) != entry) continue;
        const QModelIndex at = FFileModel->index(row, TFileListModel::NameColumn);
        lvFiles->setCurrentIndex(at);
        lvFiles->scrollTo(at);
        break;
    }
    lvFiles->setFocus(Qt::OtherFocusReason);
}
