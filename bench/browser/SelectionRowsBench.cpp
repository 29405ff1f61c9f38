// What Extract > Selected file does on the window's thread before its job
// starts, for 50,000 selected rows: the selected rows mapped to ascending
// entry indices (TfrmMain::SelectedEntries). The offscreen window holds the
// archive of bench/extract/SelectionArchive.h; argument 0 selects every file
// of the list of sounds\effects, 1 every match of the "All folders" search
// for `textures\`. The extraction that follows is timed by
// selection_extract_time.
#include "BrowserBench.h"

#include "bench/extract/SelectionArchive.h"
#include "core/tree/Archive.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/SearchController.h"
#include "gui/window/TreePane.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

const TDirectoryNode* ChildNamed(const TDirectoryNode& node, const std::string& text) {
    for (const auto& child : node.Children)
        if (child->Text == text) return child.get();
    return nullptr;
}

// Lists what argument `shape` selects; false when the list is not as expected.
bool ListSelection(TfrmMain& window, std::int64_t shape) {
    if (shape == 0) {
        const TDirectoryNode* sounds = ChildNamed(*window.Archive().Root(), "sounds");
        const TDirectoryNode* effects = sounds != nullptr ? ChildNamed(*sounds, "effects") : nullptr;
        if (effects == nullptr) return false;
        window.TreePane().SelectNode(effects);
    } else {
        while (window.Search().NameOrder().Preparing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        window.findChild<QCheckBox*>(QStringLiteral("cbAllFolders"))->setChecked(true);
        window.findChild<QLineEdit*>(QStringLiteral("edFilter"))
            ->setText(QString::fromLatin1(selectionbench::kAllFoldersText));
        while (window.Search().SearchRunning())
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return window.FileListPane().Model().rowCount() == selectionbench::kSelected;
}

void BM_SelectedEntries(benchmark::State& state) {
    const std::string path = browserbench::WrittenOnce("/tmp/vaultscope-bench-selection.rcf",
                                                       [] { return selectionbench::ArchiveFiles(); });
    TfrmMain window;
    window.show();
    window.LoadArchive(path);
    browserbench::WaitUntilIdle(window);
    if (!ListSelection(window, state.range(0))) {
        state.SkipWithError("the list does not show the expected files");
        return;
    }
    window.FileListPane().View().selectAll();
    QCoreApplication::processEvents();
    std::size_t selected = 0;
    for (auto _ : state) {
        const std::vector<std::int32_t> entries = window.SelectedEntries();
        selected = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    if (selected != static_cast<std::size_t>(selectionbench::kSelected))
        state.SkipWithError("not every row was selected");
    state.counters["rows"] = static_cast<double>(selected);
}
BENCHMARK(BM_SelectedEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

} // namespace
