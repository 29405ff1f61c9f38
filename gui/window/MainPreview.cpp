// The preview pane beside the file list and View > Preview, which shows and
// hides it. A hidden pane loads nothing.
#include "core/tree/Archive.h"
#include "gui/models/FileListModel.h"
#include "gui/preview/PreviewPane.h"
#include "gui/preview/PreviewSettings.h"
#include "gui/window/Command.h"
#include "gui/window/ContentSearchController.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/ViewParts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>

namespace {

// Wide enough for a row of hex in the usual fixed-pitch font.
constexpr int kPreviewWidth = 620;

// Runs a function once, when the watched widget is first shown.
class TFirstShowFilter final : public QObject {
  public:
    TFirstShowFilter(QWidget* watched, std::function<void()> run) : QObject(watched), FRun(std::move(run)) {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            deleteLater();
            FRun();
        }
        return false;
    }

  private:
    std::function<void()> FRun;
};

} // namespace

void TfrmMain::SetUpPreview() {
    Preview = new TPreviewPane(this);
    Preview->hide();
    Splitter1->addWidget(Preview);
    Splitter1->setStretchFactor(2, 1);

    View1 = new QMenu(QStringLiteral("&View"), MainMenu1);
    View1->setObjectName(QStringLiteral("View1"));
    MainMenu1->insertMenu(Help1->menuAction(), View1);
    Preview1 = View1->addAction(QStringLiteral("&Preview"));
    Preview1->setObjectName(QStringLiteral("Preview1"));
    Preview1->setCheckable(true);
    Preview1->setShortcut(QKeySequence(Qt::Key_F3));
    Preview1->setShortcutContext(Qt::WindowShortcut);
    addAction(Preview1);
    connect(Preview1, &QAction::toggled, this, [this](bool shown) {
        RunCommand(*this, [this, shown] {
            ShowPreviewPane(shown);
            RememberPreviewPane(shown);
        });
    });

    const auto follow = [this] { RunCommand(*this, [this] { PreviewSelectedEntry(); }); };
    connect(FListPane, &TFileListPane::SelectionChanged, this, follow);
    // A refilled list drops its selection without a selection change.
    connect(&FListPane->Model(), &QAbstractItemModel::modelReset, this, follow);

    if (PreviewPaneWanted()) {
        // The splitter has its width only once the window is shown: the
        // pane's share of the list is worked out then.
        const QSignalBlocker quiet(Preview1);
        Preview1->setChecked(true);
        new TFirstShowFilter(
            Splitter1, [this] { RunCommand(*this, [this] { ShowPreviewPane(Preview1->isChecked()); }); });
    }
}

void TfrmMain::ShowPreviewPane(bool shown) {
    if (shown == !Preview->isHidden()) return;
    const QList<int> sizes = Splitter1->sizes();
    if (!shown) {
        FPreviewWidth = sizes.value(2);
        Preview->hide();
        Preview->Clear();
        return;
    }
    // The pane takes its width from the list, which keeps at least half of
    // its own: the window keeps its size and its place on the screen.
    const int handle = Splitter1->handleWidth();
    const int list = sizes.value(1);
    const int wanted = FPreviewWidth > 0 ? FPreviewWidth : kPreviewWidth;
    const int pane = std::max(0, std::min(wanted, (list - handle) / 2));
    Preview->show();
    Splitter1->setSizes({sizes.value(0), list - handle - pane, pane});
    PreviewSelectedEntry();
}

void TfrmMain::PreviewSelectedEntry() {
    if (Preview->isHidden()) return;
    const std::int32_t index = FArchiveLoaded ? SelectedEntryIndex() : -1;
    // The archive of the selected row, which may be any of those open.
    const TArchive& archive = Archive();
    if (index < 0 || index >= archive.Reader().Count()) {
        Preview->Clear();
        return;
    }
    // A row a search in the contents found opens at its hit.
    const int row = FListPane->View().currentIndex().row();
    const bool hitRow = FListPane->Model().HitOf(row) && FListPane->Model().EntryIndex(row) == index;
    const std::optional<TPreviewHit> hit = hitRow ? FContentSearch->HitOfRow(row) : std::nullopt;
    Preview->ShowEntry(archive.Reader().ArchivePath(), archive.Reader().Entry(index), archive.Names(), hit);
}
