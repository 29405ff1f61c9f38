// Times Extract > All files in the real window against vaultscope-cli on the
// same archive, in interleaved rounds, each into a fresh destination. Run it
// on a real display server (xvfb-run): offscreen painting costs less than the
// xcb platform's and would hide what the window's progress panel costs.
// The command returns at once and the extraction runs as a job; the window's
// time is from the command until the window is idle again, with the panel
// hidden. A 5 ms timer runs meanwhile; its worst lateness is the longest the
// event loop was kept from the user.
//
//   window_extract_time CLI ARCHIVE WORK [ROUNDS] [-- CLI-EXTRACT-OPTIONS...]
//
// Without ARCHIVE on disk it is written first: 100,000 files of 0-2 KiB in
// 1,000 folders, each folder's files together.
#include "bench/window/EventLoopLateness.h"
#include "core/tree/Archive.h"
#include "gui/window/Dialogs.h"
#include "gui/window/Main.h"
#include "testing/RcfBuilder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Answers the folder dialog with the round's destination; any message box
// means the run went wrong.
class TScriptedDialogs final : public IDialogs {
  public:
    QString Folder;
    QStringList Messages;
    QStringList OpenFiles(QWidget*, const QString&, const QString&) override { return {}; }
    QString SaveFile(QWidget*, const QString&) override { return {}; }
    QString ChooseFolder(QWidget*, const QString&) override { return Folder; }
    void PlainMessage(QWidget*, const QString& text) override { Messages << text; }
    void ErrorMessage(QWidget*, const QString& text, const QString&) override { Messages << text; }
    // Every round writes into a fresh destination: any question is a fault.
    TExistingFileAnswer AskExistingFile(QWidget*, const QString& path) override {
        Messages << path;
        return {};
    }
    void OpenFolder(QWidget*, const QString&) override {}
    std::optional<TFindRequest> AskFindInFiles(QWidget*, const TFindRequest&, bool) override { return {}; }
};

void WriteArchive(const std::string& path) {
    std::vector<rcftest::FileDescription> files;
    files.reserve(100000);
    std::uint32_t state = 2024;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::string folder = "data\\f" + std::to_string(i / 100) + "\\";
        files.push_back({folder + "file" + std::to_string(i) + ".bin",
                         std::string((state >> 8) % 2048, static_cast<char>('a' + i % 26))});
    }
    rcftest::WriteBytes(path, rcftest::BuildSimple(files));
}

// Processor time (user and system) of this process or of its waited-for
// children so far, in milliseconds.
double CpuMs(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The files under `folder`, to see that a side wrote every entry.
std::size_t FilesUnder(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file()) ++count;
    return count;
}

// Runs the event loop until the window's job has ended and its end is shown;
// false when that took longer than `limitMs`.
bool WaitUntilIdle(TfrmMain& window, int limitMs) {
    if (!window.Busy()) return true;
    QEventLoop loop;
    bool idle = false;
    const QMetaObject::Connection ended = QObject::connect(&window, &TfrmMain::Idle, &loop, [&] {
        idle = true;
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(ended);
    return idle;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    QStringList cliOptions;
    if (const qsizetype dashes = args.indexOf(QStringLiteral("--")); dashes >= 0) {
        cliOptions = args.mid(dashes + 1);
        args = args.mid(0, dashes);
    }
    if (args.size() < 3) {
        std::fputs("usage: window_extract_time CLI ARCHIVE WORK [ROUNDS] [-- CLI-OPTIONS...]\n", stderr);
        return 2;
    }
    const QString cli = args[0];
    const std::string archive = QFile::encodeName(args[1]).toStdString();
    const std::filesystem::path work = QFile::encodeName(args[2]).toStdString();
    const int rounds = args.size() > 3 ? args[3].toInt() : 5;
    if (!std::filesystem::exists(archive)) WriteArchive(archive);
    std::filesystem::create_directories(work);

    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs& scripted = *dialogs;
    TfrmMain window(std::move(dialogs));
    window.show();
    QApplication::processEvents();
    window.LoadArchive(archive);
    if (!WaitUntilIdle(window, 600000) || !window.ArchiveLoaded()) {
        std::fputs("the archive did not load\n", stderr);
        return 1;
    }
    QAction* allFiles = window.findChild<QAction*>(QStringLiteral("Allfiles1"));
    if (allFiles == nullptr) {
        std::fputs("no Extract > All files\n", stderr);
        return 1;
    }
    TEventLoopLateness lateness;
    const auto entries = static_cast<std::size_t>(window.Archive().Reader().Count());
    bool wrong = false;

    std::vector<double> windowMs;
    std::vector<double> cliMs;
    std::vector<double> windowCpuMs;
    std::vector<double> cliCpuMs;
    std::vector<double> windowLatenessMs;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so that neither always meets a cache
        // the other has just warmed or a disk the other has just filled.
        for (int turn = 0; turn < 2; ++turn) {
            const bool windowTurn = (round + turn) % 2 == 0;
            const std::filesystem::path dest =
                work / ((windowTurn ? "window-" : "cli-") + std::to_string(round));
            std::filesystem::remove_all(dest);
            std::filesystem::create_directories(dest);
            QElapsedTimer timer;
            if (windowTurn) {
                scripted.Folder = QFile::decodeName(QByteArray::fromStdString(dest.string()));
                const double cpu = CpuMs(RUSAGE_SELF);
                lateness.Start();
                timer.start();
                allFiles->trigger();
                if (!WaitUntilIdle(window, 600000))
                    scripted.Messages << QStringLiteral("no end in 10 minutes");
                windowMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
                windowCpuMs.push_back(CpuMs(RUSAGE_SELF) - cpu);
                windowLatenessMs.push_back(lateness.Stop());
            } else {
                QStringList command = {QStringLiteral("extract"), QStringLiteral("--quiet")};
                command << cliOptions << args[1] << QString::fromStdString(dest.string());
                const double cpu = CpuMs(RUSAGE_CHILDREN);
                timer.start();
                const int code = QProcess::execute(cli, command);
                cliMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
                cliCpuMs.push_back(CpuMs(RUSAGE_CHILDREN) - cpu);
                if (code != 0) std::fprintf(stderr, "vaultscope-cli exited with %d\n", code);
            }
            if (const std::size_t written = FilesUnder(dest); written != entries) {
                std::fprintf(stderr, "%s wrote %zu files of %zu\n",
                             windowTurn ? "the window" : "vaultscope-cli", written, entries);
                wrong = true;
            }
            std::filesystem::remove_all(dest);
        }
        std::printf("round %d: window %.0f ms (processor %.0f ms, worst timer lateness %.1f ms), cli %.0f ms "
                    "(processor %.0f ms)\n",
                    round + 1, windowMs.back(), windowCpuMs.back(), windowLatenessMs.back(), cliMs.back(),
                    cliCpuMs.back());
        std::fflush(stdout);
    }
    if (!scripted.Messages.isEmpty()) {
        std::fprintf(stderr, "the window reported: %s\n", qPrintable(scripted.Messages.join(u'\n')));
        return 1;
    }
    const double windowMedian = Median(windowMs);
    const double cliMedian = Median(cliMs);
    std::printf("median: window %.0f ms, cli %.0f ms, window/cli %.2f\n", windowMedian, cliMedian,
                windowMedian / cliMedian);
    std::printf("median processor time: window %.0f ms, cli %.0f ms, window/cli %.2f\n", Median(windowCpuMs),
                Median(cliCpuMs), Median(windowCpuMs) / Median(cliCpuMs));
    // The two sides of one round met the same state of the machine; when it
    // changes from round to round, the ratio of the medians can pair a fast
    // window round with a slow one of the command line.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < windowMs.size(); ++i)
        ratios.push_back(windowMs[i] / cliMs[i]);
    std::printf("median of the rounds' own ratios: window/cli %.2f\n", Median(ratios));
    std::printf(
        "worst timer lateness during the window's extraction: median %.1f ms, worst of rounds %.1f ms\n",
        Median(windowLatenessMs), Worst(windowLatenessMs));
    return wrong ? 1 : 0;
}
