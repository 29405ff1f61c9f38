// Times Open folder over 100 archives of 10,000 entries each in the real
// window, as the user meets it: from LoadFolder until the tree shows the last
// of the 100 roots and the status line reads "1000000 files in 100 archives",
// with a 5 ms timer running meanwhile whose worst lateness is the longest the
// event loop was kept from the user.
//
//   window_folder_load_time [LOADS]
//
// LOADS loads of the same folder one after the other in the same window
// (default 5), and their median. Offscreen unless QT_QPA_PLATFORM says
// otherwise. The archives are written first when they are not on disk.
#include "bench/window/BenchWindow.h"
#include "bench/window/EventLoopLateness.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/window/Main.h"
#include "gui/window/TreePane.h"
#include "testing/RcfBuilder.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kArchives = 100;
constexpr int kEntriesEach = 10000;
const QString kLoadedStatus = QStringLiteral("1000000 files in 100 archives");

// The folder of archives, each with names of about 40 bytes in 100 folders.
std::string ArchiveFolder() {
    const std::string folder = "/tmp/vaultscope-bench-folder-100x10k";
    const std::string last = folder + "/archive099.rcf";
    if (std::filesystem::exists(last)) return folder;
    std::filesystem::create_directories(folder);
    char name[80];
    for (int archive = 0; archive < kArchives; ++archive) {
        std::vector<rcftest::FileDescription> files;
        files.reserve(kEntriesEach);
        for (int i = 0; i < kEntriesEach; ++i) {
            std::snprintf(name, sizeof name, "data\\area%02d\\zone%02d\\object_%06d.dat", i % 100 / 10,
                          i % 10, i);
            files.push_back({name, "", static_cast<std::uint32_t>(i)});
        }
        std::snprintf(name, sizeof name, "%s/archive%03d.rcf", folder.c_str(), archive);
        rcftest::WriteBytes(name, rcftest::BuildSimple(files));
    }
    return folder;
}

struct TLoadSample {
    double LoadMs = -1;
    double WorstLatenessMs = 0;
};

TLoadSample Load(TfrmMain& window, const std::string& folder, TEventLoopLateness& lateness) {
    TLoadSample sample;
    lateness.Start();
    sample.LoadMs = MsUntilIdle(
        window, [&] { window.LoadFolder(folder); },
        [&] {
            return window.StatusText() == kLoadedStatus && window.TreePane().Model().rowCount() == kArchives;
        });
    sample.WorstLatenessMs = lateness.Stop();
    if (sample.LoadMs < 0)
        std::fprintf(stderr, "the status line reads \"%s\" with %d roots, not \"%s\"\n",
                     qPrintable(window.StatusText()), window.TreePane().Model().rowCount(),
                     qPrintable(kLoadedStatus));
    return sample;
}

} // namespace

int main(int argc, char** argv) {
    OffscreenUnlessChosen();
    QApplication application(argc, argv);
    const int loads = std::max(1, QApplication::arguments().value(1, QStringLiteral("5")).toInt());
    const std::string folder = ArchiveFolder();

    TfrmMain window;
    ShowBenchWindow(window);

    TEventLoopLateness lateness;
    std::vector<double> loadMs, latenessMs;
    bool wrong = false;
    for (int load = 0; load < loads; ++load) {
        const TLoadSample sample = Load(window, folder, lateness);
        if (sample.LoadMs < 0) wrong = true;
        loadMs.push_back(sample.LoadMs);
        latenessMs.push_back(sample.WorstLatenessMs);
        std::printf("load %d: %d roots, \"%s\" after %.1f ms, worst timer lateness %.1f ms\n", load + 1,
                    window.TreePane().Model().rowCount(), qPrintable(window.StatusText()), sample.LoadMs,
                    sample.WorstLatenessMs);
        std::fflush(stdout);
        // The name orders finish meanwhile, as they would while the user looks.
        LetEventsRun(1000);
    }
    std::printf("platform %s, %d archives of %d entries, %d loads: median %.1f ms to the last root shown "
                "(worst %.1f ms), median worst timer lateness %.1f ms\n",
                qPrintable(QApplication::platformName()), kArchives, kEntriesEach, loads, Median(loadMs),
                Worst(loadMs), Median(latenessMs));
    return wrong ? 1 : 0;
}
