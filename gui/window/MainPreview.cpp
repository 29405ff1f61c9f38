// The preview pane beside the file list and View > Preview, which shows and
// hides it. A hidden pane loads nothing.
#include "gui/models/FileListModel.h"
#include "gui/preview/PreviewPane.h"
#include "gui/preview/PreviewSettings.h"
#include "gui/window/Main.h"
#include "gui/window/ViewParts.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QTreeView>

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
        RunCommand([this, shown] {
            ShowPreviewPane(shown);
            RememberPreviewPane(shown);
        });
    });

    const auto follow = [this] { RunCommand([this] { PreviewSelectedEntry(); }); };
    connect(lvFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this, follow);
    // A refilled list drops its selection without a selection change.
    connect(FFileModel, &QAbstractItemModel::modelReset, this, follow);

    if (PreviewPaneWanted()) {
        // The splitter has its width only once the window is shown: the
        // pane's share of the list is worked out then.
        const QSignalBlocker quiet(Preview1);
        Preview1->setChecked(true);
        new TFirstShowFilter(Splitter1,
                             [this] { RunCommand([this] { ShowPreviewPane(Preview1->isChecked()); }); });
    }
}

void TfrmMain::ShowPreviewPane(bool shown) {
    if (shown == !Preview->isHidden()) return;
    const QList<int> sizes = Splitter1->sizes();
    const int handle = Splitter1->handleWidth();
    if (!shown) {
        FPreviewWidth = sizes.value(2);
        Preview->hide();
        Preview->Clear();
        // The window gives back what it grew by, unless resized since.
        if (FPreviewGrowth > 0 && width() == FWidthWithPreview) {
            resize(width() - FPreviewGrowth, height());
            move(x() + FPreviewShift, y());
        }
        FPreviewGrowth = 0;
        FPreviewShift = 0;
        return;
    }
    // The window grows by the pane's width where the screen has room; what
    // it cannot grow by comes from the list, which keeps half its width.
    const int wanted = FPreviewWidth > 0 ? FPreviewWidth : kPreviewWidth;
    FPreviewGrowth = 0;
    if (const QScreen* desktop = screen(); desktop && !isMaximized() && !isFullScreen()) {
        const QRect available = desktop->availableGeometry();
        FPreviewGrowth = std::clamp(wanted + handle, 0, available.width() - frameGeometry().width());
        resize(width() + FPreviewGrowth, height());
        const int left = x();
        if (frameGeometry().right() > available.right())
            move(std::max(available.left(), available.right() + 1 - frameGeometry().width()), y());
        FPreviewShift = left - x();
        FWidthWithPreview = width();
    }
    Preview->show();
    const int list = sizes.value(1);
    const int pane = std::min(wanted, list - list / 2 + FPreviewGrowth - handle);
    Splitter1->setSizes({sizes.value(0), list + FPreviewGrowth - handle - pane, pane});
    PreviewSelectedEntry();
}

void TfrmMain::PreviewSelectedEntry() {
    if (Preview->isHidden()) return;
    // While a load runs the list may still show the archive being closed.
    const std::int32_t index = FArchiveLoaded && !FLoadRunning ? SelectedEntryIndex() : -1;
    if (index < 0 || index >= Reader().Count()) {
        Preview->Clear();
        return;
    }
    Preview->ShowEntry(Reader().ArchivePath(), Reader().Entry(index), FArchive->Names());
}
