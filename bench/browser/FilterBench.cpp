// From a keystroke in the filter field, with "All folders" checked, to the
// list showing every match of the 1,000,000-entry archive in word-sort order:
// the search in slices between events, the sort through the archive's name
// order and the model reset.
#include "BrowserBench.h"

#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/SearchController.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <array>

namespace {

struct TFilterCase {
    const char* Text;
    int Matches;
};

// Names are "data\areaNNN\zoneNN\object_NNNNNN.dat".
constexpr std::array<TFilterCase, 4> kCases{{
    {"object_0000", 100},  // a plain text, few matches
    {"*/zone07/*", 10000}, // a glob over the whole name
    {"*_1*.dat", 100000},  // a glob over the file-name part
    {"object", 1000000},   // every entry: the sort at its largest
}};

void BM_FilterAllFolders1M(benchmark::State& state) {
    const TFilterCase& filter = kCases[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(filter.Text);
    TfrmMain window;
    window.show();
    window.LoadArchive(MillionEntryArchive());
    browserbench::WaitUntilIdle(window);
    // What a query costs once the load's name order is ready, as it is a
    // moment after the load (window_filter_time times typing before then).
    while (window.Search().NameOrder().Preparing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    auto* edFilter = window.findChild<QLineEdit*>(QStringLiteral("edFilter"));
    window.findChild<QCheckBox*>(QStringLiteral("cbAllFolders"))->setChecked(true);
    QCoreApplication::processEvents();
    int shown = 0;
    for (auto _ : state) {
        edFilter->setText(QString::fromLatin1(filter.Text));
        while (window.Search().SearchRunning())
            QCoreApplication::processEvents();
        state.PauseTiming();
        shown = window.FileListPane().Model().rowCount();
        if (shown != filter.Matches) {
            state.SkipWithError("wrong number of matches");
            break;
        }
        edFilter->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["matches"] = shown;
}
BENCHMARK(BM_FilterAllFolders1M)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
