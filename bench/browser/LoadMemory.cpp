// Reports the memory that the offscreen window holds after LoadArchive of the
// 1,000,000-entry archive has ended, and its peak while loading, from the kernel's own
// counters (VmRSS, VmHWM), and the same once the archive's name order is
// ready. The reader's share is what reader_open_memory
// reports for the same archive.
#include "BrowserBench.h"
#include "bench/ProcessStatus.h"

#include "gui/models/NameOrderPreparer.h"
#include "gui/window/Main.h"
#include "gui/window/SearchController.h"

#include <QApplication>

#include <fstream>
#include <iostream>

namespace {

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv) {
    browserbench::UseOffscreenPlatform();
    QApplication application(argc, argv);
    const std::string path = MillionEntryArchive();
    TfrmMain window;
    window.show();
    QCoreApplication::processEvents();

    ResetPeak();
    const long before = StatusKiB("VmRSS");
    window.LoadArchive(path);
    browserbench::WaitUntilIdle(window);
    const long kept = StatusKiB("VmRSS") - before;
    const long peak = StatusKiB("VmHWM") - before;
    while (window.Search().NameOrder().Preparing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const long withOrder = StatusKiB("VmRSS") - before;
    const long peakWithOrder = StatusKiB("VmHWM") - before;
    std::cout << "status line                " << window.StatusText().toStdString() << "\n"
              << "LoadArchive kept / peak    " << kept / 1024 << " / " << peak / 1024 << " MiB\n"
              << "bytes per entry kept/peak  " << kept * 1024.0 / 1e6 << " / " << peak * 1024.0 / 1e6 << "\n"
              << "with the name order        " << withOrder / 1024 << " / " << peakWithOrder / 1024
              << " MiB\n"
              << "bytes per entry kept/peak  " << withOrder * 1024.0 / 1e6 << " / "
              << peakWithOrder * 1024.0 / 1e6 << "\n"
              << "process peak (VmHWM)       " << StatusKiB("VmHWM") / 1024 << " MiB\n";
    return 0;
}
