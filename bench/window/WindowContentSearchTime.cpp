// Times Search > Find in files in the real window, as a user meets it: from
// Ctrl+Shift+F (the dialog answered at once with the text) until the list
// has its first row found, and until the search has ended and the window is
// idle with "N files found" on the status line. A 5 ms timer runs from the
// key until then; its worst lateness is the longest the event loop was kept
// from the user. Two archives: the 1,000,000-entry one of the other window
// benchmarks, whose entries are empty, so nothing is found and what is timed
// is the cost of the entries themselves; and 40 entries of 50 MiB of random
// bytes, each holding the text four times, written once.
//
//   window_content_search_time [ROUNDS] [CLI]
//
// ROUNDS searches of each archive (default 5). Before the first search of
// the large archive its pages are dropped from the page cache where the
// kernel agrees to; later rounds find them cached. With CLI (vaultscope-cli)
// each round also times `CLI grep -c -i --utf16 TEXT ARCHIVE`, the same
// search from the command line, right after the window's. Offscreen unless
// QT_QPA_PLATFORM says otherwise; under xvfb-run set QT_QPA_PLATFORM=xcb.
#include "bench/archive/BenchArchive.h"
#include "bench/window/BenchWindow.h"
#include "bench/window/EventLoopLateness.h"
#include "gui/models/FileListModel.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "testing/RcfBuilder.h"
#include "tests/gui/FakeDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const QString kText = QStringLiteral("Needle_Of_The_Bench");
constexpr int kLargeEntries = 40;
constexpr std::size_t kLargeEntrySize = std::size_t{50} << 20;
constexpr int kTextsPerEntry = 4;

// 40 entries of 50 MiB, 2000 MiB in all: random bytes, the same for every
// entry but shifted by its index, with the text in lower case at four places
// that differ from entry to entry.
std::string LargeEntryArchive() {
    const std::string path = "/tmp/vaultscope-bench-40x50m.rcf";
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return path;
    std::string random(kLargeEntrySize, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (char& byte : random) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state >> 56);
    }
    const std::string text = kText.toLower().toStdString();
    std::vector<std::string> names;
    for (int i = 0; i < kLargeEntries; ++i)
        names.push_back("large\\blob_" + std::to_string(i) + ".bin");
    const std::string temp = path + ".part";
    rcftest::WriteSimple(temp, names, [&](std::size_t index) {
        const std::size_t shift = index * 4099;
        std::string data = random.substr(shift) + random.substr(0, shift);
        for (int k = 0; k < kTextsPerEntry; ++k)
            data.replace(k * (kLargeEntrySize / kTextsPerEntry) + index * 997, text.size(), text);
        return data;
    });
    std::rename(temp.c_str(), path.c_str());
    return path;
}

// Asks the kernel to drop the file's cached pages, so that the next search
// reads it from the disk; whether it does is its own affair.
void DropFromPageCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

struct TSample {
    double FirstRowMs = -1;
    double EndedMs = -1;
    double WorstLatenessMs = 0;
};

struct TArchiveCase {
    const char* What;
    std::string Path;
    int Found;
    bool DropCacheFirst;
};

} // namespace

int main(int argc, char** argv) {
    OffscreenUnlessChosen();
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    const int rounds = !args.empty() ? std::max(1, args[0].toInt()) : 5;
    const QString cli = args.size() > 1 ? args[1] : QString();

    const TArchiveCase cases[] = {
        {"1,000,000 empty entries", MillionEntryArchive(), 0, false},
        {"40 entries of 50 MiB", LargeEntryArchive(), kLargeEntries, true},
    };

    auto dialogs = std::make_unique<guitest::TFakeDialogs>();
    guitest::TFakeDialogs& scripted = *dialogs;
    TfrmMain window(std::move(dialogs));
    ShowBenchWindow(window);
    auto* list = window.findChild<QTableView*>(QStringLiteral("lvFiles"));
    const TFileListModel& rows = window.FileListPane().Model();
    TEventLoopLateness lateness;
    QElapsedTimer clock;
    double firstRowMs = -1;
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, &window, [&] {
        if (firstRowMs < 0) firstRowMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });
    std::printf("platform %s, %d rounds, text \"%s\" in any case and as UTF-16LE\n",
                qPrintable(QApplication::platformName()), rounds, qPrintable(kText));
    bool wrong = false;

    for (const TArchiveCase& archive : cases) {
        const QString expected = QStringLiteral("%1 files found").arg(archive.Found);
        window.LoadArchive(archive.Path);
        MsUntilIdle(
            window, [] {}, [] { return true; });
        if (!window.ArchiveLoaded()) {
            std::fprintf(stderr, "%s did not load\n", archive.Path.c_str());
            return 1;
        }
        LetEventsRun(300);
        if (archive.DropCacheFirst) DropFromPageCache(archive.Path);
        std::vector<double> firstRow, ended, late, cliMs;
        for (int round = 0; round < rounds; ++round) {
            scripted.FindAnswers.push_back(TFindRequest{kText, false, false});
            firstRowMs = -1;
            lateness.Start();
            const double endedMs = MsUntilIdle(
                window,
                [&] {
                    clock.start();
                    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
                },
                [&] { return window.StatusText() == expected; });
            const TSample sample{firstRowMs, endedMs, lateness.Stop()};
            std::uint64_t hits = 0;
            for (int row = 0; row < rows.rowCount(); ++row)
                if (const std::optional<TContentHit> hit = rows.HitOf(row)) hits += hit->Hits;
            const auto expectedHits = static_cast<std::uint64_t>(archive.Found) * kTextsPerEntry;
            if (sample.EndedMs < 0 || rows.rowCount() != archive.Found || hits != expectedHits ||
                !scripted.ErrorMessages.isEmpty() || !scripted.PlainMessages.isEmpty()) {
                std::fprintf(stderr, "%s: \"%s\", %d rows with %llu hits, expected \"%s\", %llu hits\n",
                             archive.What, qPrintable(window.StatusText()), rows.rowCount(),
                             static_cast<unsigned long long>(hits), qPrintable(expected),
                             static_cast<unsigned long long>(expectedHits));
                wrong = true;
            }
            if (archive.Found > 0) firstRow.push_back(sample.FirstRowMs);
            ended.push_back(sample.EndedMs);
            late.push_back(sample.WorstLatenessMs);
            std::printf("%s, round %d: ", archive.What, round + 1);
            if (archive.Found > 0) std::printf("first row %.1f ms, ", sample.FirstRowMs);
            std::printf("\"%s\" %.1f ms, worst timer lateness %.1f ms", qPrintable(window.StatusText()),
                        sample.EndedMs, sample.WorstLatenessMs);
            if (!cli.isEmpty()) {
                QProcess grep;
                grep.setStandardOutputFile(QProcess::nullDevice());
                QElapsedTimer timer;
                timer.start();
                grep.start(cli, {QStringLiteral("grep"), QStringLiteral("-c"), QStringLiteral("-i"),
                                 QStringLiteral("--utf16"), kText, QFile::decodeName(archive.Path.c_str())});
                grep.waitForFinished(600000);
                cliMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
                // As grep: 0 when something was found, 1 when nothing was.
                if (grep.exitStatus() != QProcess::NormalExit ||
                    grep.exitCode() != (archive.Found > 0 ? 0 : 1)) {
                    std::fprintf(stderr, "\n%s: vaultscope-cli exited with %d\n", archive.What,
                                 grep.exitCode());
                    wrong = true;
                }
                std::printf("; cli grep -c %.1f ms", cliMs.back());
            }
            std::printf("\n");
            std::fflush(stdout);
            LetEventsRun(200);
        }
        if (!firstRow.empty())
            std::printf("%s: first row %.1f ms (worst %.1f), ", archive.What, Median(firstRow),
                        Worst(firstRow));
        else
            std::printf("%s: no row found, ", archive.What);
        std::printf("ended %.1f ms (worst %.1f), worst timer lateness %.1f ms (worst %.1f); medians of %d "
                    "rounds\n",
                    Median(ended), Worst(ended), Median(late), Worst(late), rounds);
        if (!cliMs.empty())
            std::printf("%s: cli grep -c -i --utf16 %.1f ms (worst %.1f)\n", archive.What, Median(cliMs),
                        Worst(cliMs));
        std::fflush(stdout);
    }
    return wrong ? 1 : 0;
}
