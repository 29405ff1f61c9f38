// Times the load of the 1,000,000-entry archive in the real window, as the
// user meets it: from LoadArchive until the status line reads
// "1000000 files", with a 5 ms timer running meanwhile whose worst lateness is
// the longest the event loop was kept from the user. Then the memory the
// archive costs: resident (VmRSS) with the window shown and empty, once the
// archive is loaded and its name order is ready, and the process's peak
// (VmHWM), each as bytes per entry above the empty window.
//
//   window_load_time [LOADS]
//
// LOADS loads of the same archive one after the other in the same window
// (default 1); the memory figures are those of the first, later loads find
// memory the earlier ones freed. Offscreen unless QT_QPA_PLATFORM says
// otherwise; under xvfb-run set QT_QPA_PLATFORM=xcb. The archive is written
// first when it is not on disk, in a process of its own, so that writing it
// leaves nothing in the figures.
#include "bench/ProcessStatus.h"
#include "bench/archive/BenchArchive.h"
#include "bench/window/BenchWindow.h"
#include "bench/window/EventLoopLateness.h"
#include "core/tree/Archive.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/window/Main.h"
#include "gui/window/SearchController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const QString kLoadedStatus = QStringLiteral("1000000 files");

struct TLoadSample {
    double LoadMs = -1;
    double WorstLatenessMs = 0;
    // From the end of the load until the name order was ready.
    double OrderMs = -1;
};

// Loads `archive` and waits until the status line shows the file count and
// the name order is ready.
TLoadSample Load(TfrmMain& window, const std::string& archive, TEventLoopLateness& lateness) {
    TLoadSample sample;
    // The status line is set as the loaded archive is shown.
    lateness.Start();
    sample.LoadMs = MsUntilIdle(
        window, [&] { window.LoadArchive(archive); }, [&] { return window.StatusText() == kLoadedStatus; });
    sample.WorstLatenessMs = lateness.Stop();
    if (sample.LoadMs < 0) {
        std::fprintf(stderr, "the status line reads \"%s\", not \"%s\"\n", qPrintable(window.StatusText()),
                     qPrintable(kLoadedStatus));
        return sample;
    }
    QElapsedTimer ordering;
    ordering.start();
    TNameOrderPreparer& order = window.Search().NameOrder();
    while (order.Order() == nullptr && order.Preparing() && ordering.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    if (order.Order() != nullptr)
        sample.OrderMs = sample.LoadMs + static_cast<double>(ordering.nsecsElapsed()) / 1e6;
    else
        std::fputs("the name order was not made\n", stderr);
    return sample;
}

} // namespace

int main(int argc, char** argv) {
    OffscreenUnlessChosen();
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--write-archive"))) {
        MillionEntryArchive();
        return 0;
    }
    const int loads = !args.empty() ? std::max(1, args[0].toInt()) : 1;
    {
        struct stat info {};
        if (::stat("/tmp/vaultscope-bench-1m.rcf", &info) != 0 &&
            QProcess::execute(QApplication::applicationFilePath(), {QStringLiteral("--write-archive")}) !=
                0) {
            std::fputs("the archive could not be written\n", stderr);
            return 1;
        }
    }
    const std::string archive = MillionEntryArchive();

    TfrmMain window;
    ShowBenchWindow(window);
    const long empty = StatusKiB("VmRSS");
    const long emptyPeak = StatusKiB("VmHWM");

    TEventLoopLateness lateness;
    std::vector<TLoadSample> samples;
    bool wrong = false;
    long ready = -1;
    long peak = -1;
    for (int load = 0; load < loads; ++load) {
        samples.push_back(Load(window, archive, lateness));
        if (samples.back().LoadMs < 0 || samples.back().OrderMs < 0) wrong = true;
        if (load == 0) {
            LetEventsRun(300);
            ready = StatusKiB("VmRSS");
            peak = StatusKiB("VmHWM");
        }
        std::printf("load %d: \"%s\" after %.1f ms, worst timer lateness %.1f ms, name order ready after "
                    "%.1f ms\n",
                    load + 1, qPrintable(window.StatusText()), samples.back().LoadMs,
                    samples.back().WorstLatenessMs, samples.back().OrderMs);
        std::fflush(stdout);
        LetEventsRun(200);
    }
    const auto entries = static_cast<double>(window.Archive().Reader().Count());
    std::printf("platform %s, %d load%s of %.0f entries\n", qPrintable(QApplication::platformName()), loads,
                loads == 1 ? "" : "s", entries);
    std::printf("memory: empty window %ld KiB resident (peak %ld KiB); loaded with the name order ready %.1f "
                "bytes/entry above it, peak %.1f bytes/entry above it\n",
                empty, emptyPeak, static_cast<double>(ready - empty) * 1024 / entries,
                static_cast<double>(peak - empty) * 1024 / entries);
    std::vector<double> loadMs, latenessMs, orderMs;
    for (const TLoadSample& sample : samples) {
        loadMs.push_back(sample.LoadMs);
        latenessMs.push_back(sample.WorstLatenessMs);
        orderMs.push_back(sample.OrderMs);
    }
    std::printf(
        "first load: %.1f ms to \"%s\", worst timer lateness %.1f ms, name order ready after %.1f ms\n",
        samples.front().LoadMs, qPrintable(kLoadedStatus), samples.front().WorstLatenessMs,
        samples.front().OrderMs);
    if (loads > 1)
        std::printf(
            "medians of %d loads: %.1f ms, worst timer lateness %.1f ms, name order ready after %.1f ms "
            "(worst %.1f / %.1f / %.1f)\n",
            loads, Median(loadMs), Median(latenessMs), Median(orderMs), Worst(loadMs), Worst(latenessMs),
            Worst(orderMs));
    return wrong ? 1 : 0;
}
