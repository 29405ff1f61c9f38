#include "gui/window/FileListPane.h"

#include "gui/models/FileListModel.h"
#include "gui/window/SearchController.h"
#include "gui/window/ViewParts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr int kNameColumnWidth = 300;
constexpr int kSizeColumnWidth = 80;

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
    TWindowShortcutsFirst(QObject* parent, const QWidget& window) : QObject(parent), FWindow(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            for (const QAction* action : FWindow.actions())
                if (action->isEnabled() && action->shortcut() == pressed) return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    const QWidget& FWindow;
};

// A double click on a row of a selection of several acts on all of it, as a
// file manager does; the view's first click has cut the selection down to
// that row by then, so the selection of the first press is put back.
class TSelectionDoubleClick final : public QObject {
  public:
    explicit TSelectionDoubleClick(QAbstractItemView& view) : QObject(&view), FView(view) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            const QModelIndex at = FView.indexAt(mouse.position().toPoint());
            QItemSelectionModel& selection = *FView.selectionModel();
            FRestoreOnRelease = false;
            // The second press of a double click finds its row alone; a later
            // click on it is a click of its own.
            if (at.isValid() && at.row() == FRow && !FKept.isEmpty() &&
                mouse.timestamp() - FPressTime <= static_cast<quint64>(QApplication::doubleClickInterval()))
                break;
            FKept = {};
            FRow = -1;
            if (mouse.button() == Qt::LeftButton && mouse.modifiers() == Qt::NoModifier && at.isValid() &&
                selection.isRowSelected(at.row()) && selection.selectedRows().size() > 1) {
                FKept = selection.selection();
                FRow = at.row();
                FPressTime = mouse.timestamp();
            }
            break;
        }
        case QEvent::MouseButtonDblClick: {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            const QModelIndex at = FView.indexAt(mouse.position().toPoint());
            if (!FKept.isEmpty() && at.isValid() && at.row() == FRow) {
                FView.selectionModel()->select(FKept, QItemSelectionModel::ClearAndSelect);
                FRestoreOnRelease = true;
            }
            FKept = {};
            FRow = -1;
            break;
        }
        case QEvent::MouseButtonRelease:
            // The view would cut the selection down once more.
            if (FRestoreOnRelease) {
                FRestoreOnRelease = false;
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QAbstractItemView& FView;
    QItemSelection FKept;
    int FRow = -1;
    quint64 FPressTime = 0;
    bool FRestoreOnRelease = false;
};

bool IsEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && key.modifiers() == Qt::NoModifier;
}

} // namespace

TFileListPane::TFileListPane(const TWordSortCollator& collator, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FileListPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QWidget(this);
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

    lvFiles = new QTableView(this);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    FModel = new TFileListModel(collator, this);
    lvFiles->setModel(FModel);
    lvFiles->setItemDelegate(new TNameCellDelegate(lvFiles));
    lvFiles->setItemDelegateForColumn(TFileListModel::SizeColumn, new TPlainCellDelegate(lvFiles));
    lvFiles->setShowGrid(false);
    lvFiles->setWordWrap(false);
    lvFiles->setCornerButtonEnabled(false);
    lvFiles->setTabKeyNavigation(false);
    lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFiles->setMinimumWidth(30);
    // Rows of one height that the header never measures: it then keeps no
    // more than a few bytes a row, and a million rows lay out at once.
    QHeaderView* rows = lvFiles->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* header = lvFiles->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(20);
    header->resizeSection(TFileListModel::NameColumn, kNameColumnWidth);
    header->resizeSection(TFileListModel::SizeColumn, kSizeColumnWidth);
    KeepMinimumSectionWidths(header, {50, 20});
    column->addWidget(lvFiles, 1);
    lvFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (FContextMenu != nullptr) FContextMenu->popup(lvFiles->viewport()->mapToGlobal(at));
    });

    FSearch = new TSearchController(
        *FModel, collator,
        [this]() -> TSearchController::TChosen {
            const int selected = SelectedRow();
            if (selected < 0) return {};
            return {FModel->EntryIndex(selected), FModel->ArchiveOf(selected)};
        },
        this);

    connect(edFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!FShowingSearch) FSearch->SetText(text);
    });
    connect(cbAllFolders, &QCheckBox::toggled, this, [this](bool checked) {
        if (!FShowingSearch) FSearch->SetAllFolders(checked);
    });
    // Emptied by the controller: shown with the field's own signals, so its
    // clear button goes with the text.
    connect(FSearch, &TSearchController::TextCleared, this, [this] {
        FShowingSearch = true;
        edFilter->clear();
        FShowingSearch = false;
    });
    connect(FSearch, &TSearchController::AllFoldersChanged, this, [this](bool allFolders) {
        FShowingSearch = true;
        cbAllFolders->setChecked(allFolders);
        FShowingSearch = false;
    });
    connect(FSearch, &TSearchController::ShowingMatchesAcrossFolders, this, [this] { ShowFolderColumn(); });
    connect(FSearch, &TSearchController::ChosenEntryMoved, this,
            [this](std::int32_t entry, std::size_t archive) { SelectEntry(entry, archive); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        // The folder column fills what the other two leave, so the three fit
        // the list; without it the two keep their widths.
        lvFiles->horizontalHeader()->setStretchLastSection(FModel->ShowsFolders());
    });

    edFilter->installEventFilter(new TKeyPressFilter(edFilter, [this](const QKeyEvent& key) {
        if (key.key() != Qt::Key_Escape) return false;
        edFilter->clear();
        FocusList();
        return true;
    }));
    lvFiles->installEventFilter(new TKeyPressFilter(lvFiles, [this](const QKeyEvent& key) {
        if (!IsEnter(key) || !FModel->ShowsFolders()) return false;
        emit MatchActivated();
        return true;
    }));
    OnDoubleClick(lvFiles->viewport(), [this] { emit ListDoubleClicked(); });
    // Installed last, it sees a double click before the handler above.
    lvFiles->viewport()->installEventFilter(new TSelectionDoubleClick(*lvFiles));
    connect(lvFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(); });
}

TFileListPane::~TFileListPane() = default;

QAbstractItemView& TFileListPane::View() const {
    return *lvFiles;
}

int TFileListPane::SelectedRow() const {
    const QItemSelectionModel& selection = *lvFiles->selectionModel();
    const QModelIndex current = lvFiles->currentIndex();
    if (current.isValid() && selection.isRowSelected(current.row())) return current.row();
    const QModelIndexList selected = selection.selectedRows();
    if (selected.isEmpty()) return -1;
    const auto first =
        std::min_element(selected.begin(), selected.end(),
                         [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return first->row();
}

std::int32_t TFileListPane::SelectedEntryIndex() const {
    const int row = SelectedRow();
    return row < 0 ? -1 : FModel->EntryIndex(row);
}

std::vector<int> TFileListPane::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& row : lvFiles->selectionModel()->selectedRows())
        rows.push_back(row.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::int32_t> TFileListPane::SelectedEntries() const {
    std::vector<std::int32_t> entries;
    for (const int row : SelectedRows())
        entries.push_back(FModel->EntryIndex(row));
    std::sort(entries.begin(), entries.end());
    return entries;
}

int TFileListPane::SelectedCount() const {
    return static_cast<int>(lvFiles->selectionModel()->selectedRows().size());
}

void TFileListPane::SelectEntry(std::int32_t entry, std::size_t archive) {
    const int row = FModel->RowOf(entry, archive);
    if (row < 0) return;
    const QModelIndex at = FModel->index(row, TFileListModel::NameColumn);
    lvFiles->setCurrentIndex(at);
    lvFiles->scrollTo(at);
}

void TFileListPane::FocusList() {
    lvFiles->setFocus(Qt::OtherFocusReason);
}

void TFileListPane::FocusFilter() {
    edFilter->setFocus(Qt::ShortcutFocusReason);
    edFilter->selectAll();
}

void TFileListPane::LetShortcutsOf(const QWidget& window) {
    edFilter->installEventFilter(new TWindowShortcutsFirst(edFilter, window));
}

void TFileListPane::ShowFolderColumn() {
    // The folder column takes what the name and the size leave, so the three
    // fit the list as long as it is wider than those two.
    lvFiles->horizontalHeader()->setStretchLastSection(true);
}
