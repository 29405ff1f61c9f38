// Times the filter with "All folders" in the real window on the
// 1,000,000-entry archive, as a user meets it: each query is typed as a burst
// of keystrokes, and from the last of them it measures when the list first
// paints rows of that query, and when it paints them complete and sorted.
// A 5 ms timer runs from the first keystroke until then; its worst lateness
// is the longest the event loop was kept from the user.
//
//   window_filter_time [ROUNDS] [KEY-INTERVAL-MS] [--right-after-load]
//
// By default the queries are typed once the name order is ready; with
// --right-after-load each round loads the archive again and types at once,
// while the order may still be being computed, and the loads' own times are
// given too, since the order is made while the archive loads. A load runs as
// a job and its time is from LoadArchive until the window is idle with the
// archive shown; the queries are typed then. Offscreen unless QT_QPA_PLATFORM
// says otherwise; under xvfb-run set QT_QPA_PLATFORM=xcb.
#include "bench/ProcessStatus.h"
#include "bench/archive/BenchArchive.h"
#include "core/tree/Archive.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/SearchController.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TQuery {
    const char* Text;
    int Matches;
};

// Names are "data\areaNNN\zoneNN\object_NNNNNN.dat", NNNNNN the entry index.
constexpr TQuery kQueries[] = {
    {"object_00001", 10},
    {"*/zone07/*", 10000},
    {"object", 1000000},
};

struct TSample {
    double FirstScreenMs = -1;
    double CompleteMs = -1;
    double WorstLatenessMs = 0;
};

// Watches the list while one query is typed and shown.
class TFilterProbe final : public QObject {
  public:
    explicit TFilterProbe(TfrmMain& window)
        : W(window), FFilter(window.findChild<QLineEdit*>(QStringLiteral("edFilter"))),
          FList(window.findChild<QTableView*>(QStringLiteral("lvFiles"))) {
        FList->viewport()->installEventFilter(this);
        connect(&W.FileListPane().Model(), &QAbstractItemModel::modelReset, this, [this] {
            if (FTyped) FResetSinceLastKey = true;
        });
        FTick.setTimerType(Qt::PreciseTimer);
        FTick.setInterval(kTickMs);
        connect(&FTick, &QTimer::timeout, this, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FSample.WorstLatenessMs =
                std::max(FSample.WorstLatenessMs, static_cast<double>(now - FLastTick) / 1e6 - kTickMs);
            FLastTick = now;
        });
    }

    TSample Measure(const QString& text, int keyIntervalMs) {
        FSample = {};
        FTyped = false;
        FResetSinceLastKey = false;
        FClock.start();
        FLastTick = 0;
        FTick.start();
        // Each key at its own time; a key held up by a busy event loop counts
        // from when it was meant to be pressed, as a real one would.
        for (qsizetype at = 0; at < text.size(); ++at) {
            const QChar key = text[at];
            const bool last = at + 1 == text.size();
            const qint64 due = at * keyIntervalMs;
            QTimer::singleShot(static_cast<int>(due), Qt::PreciseTimer, this, [this, key, last, due] {
                if (last) {
                    FLastKeyNs = due * 1000000;
                    FTyped = true;
                    FResetSinceLastKey = false;
                }
                QTest::keyClick(FFilter, key.toLatin1());
            });
        }
        QElapsedTimer limit;
        limit.start();
        while (FSample.CompleteMs < 0 && limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        FTick.stop();
        return FSample;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && FTyped && FResetSinceLastKey)
            // Queued: the time is taken once the paint has ended.
            QTimer::singleShot(
                0, this,
                [this, complete = !W.Search().SearchRunning(),
                 shown = W.FileListPane().Model().rowCount() > 0] { Painted(shown, complete); });
        return QObject::eventFilter(watched, event);
    }

  private:
    static constexpr int kTickMs = 5;

    void Painted(bool rowsShown, bool complete) {
        const double sinceLastKey = static_cast<double>(FClock.nsecsElapsed() - FLastKeyNs) / 1e6;
        if (rowsShown && FSample.FirstScreenMs < 0) FSample.FirstScreenMs = sinceLastKey;
        if (complete && FSample.CompleteMs < 0) FSample.CompleteMs = sinceLastKey;
    }

    TfrmMain& W;
    QLineEdit* FFilter;
    QTableView* FList;
    QTimer FTick;
    QElapsedTimer FClock;
    qint64 FLastTick = 0;
    qint64 FLastKeyNs = 0;
    bool FTyped = false;
    bool FResetSinceLastKey = false;
    TSample FSample;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void WaitIdle(int ms) {
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// Runs the event loop until the window's job has ended and its end is shown.
void WaitUntilNotBusy(TfrmMain& window) {
    if (!window.Busy()) return;
    QEventLoop loop;
    const QMetaObject::Connection ended =
        QObject::connect(&window, &TfrmMain::Idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(ended);
}

// The archive's name order is being made, or the load that will make it runs.
bool NameOrderPending(TfrmMain& window) {
    TNameOrderPreparer& order = window.Search().NameOrder();
    return order.Order() == nullptr && (order.Preparing() || window.Busy());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication application(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    const bool rightAfterLoad = args.removeAll(QStringLiteral("--right-after-load")) > 0;
    const int rounds = !args.empty() ? args[0].toInt() : 5;
    const int keyIntervalMs = args.size() > 1 ? args[1].toInt() : 40;
    const std::string archive = MillionEntryArchive();

    TfrmMain window;
    window.resize(1000, 700);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window)) std::fputs("the window was not exposed\n", stderr);
    std::vector<double> loadMs;
    const auto load = [&] {
        QElapsedTimer loading;
        loading.start();
        window.LoadArchive(archive);
        WaitUntilNotBusy(window);
        if (!window.ArchiveLoaded()) std::fputs("the archive did not load\n", stderr);
        loadMs.push_back(static_cast<double>(loading.nsecsElapsed()) / 1e6);
    };
    const long before = StatusKiB("VmRSS");
    load();
    const long loaded = StatusKiB("VmRSS");
    const long loadPeak = StatusKiB("VmHWM");
    QElapsedTimer preparing;
    preparing.start();
    while (NameOrderPending(window))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const double prepareMs = static_cast<double>(preparing.nsecsElapsed()) / 1e6;
    WaitIdle(300);
    const long prepared = StatusKiB("VmRSS");
    const long preparePeak = StatusKiB("VmHWM");
    const auto entries = static_cast<double>(window.Archive().Reader().Count());
    std::printf("platform %s, %d rounds, a key every %d ms%s\n", qPrintable(QApplication::platformName()),
                rounds, keyIntervalMs, rightAfterLoad ? ", typed right after each load" : "");
    std::printf("name order ready %.0f ms after the load; resident %.1f bytes/entry more than loaded "
                "(load itself %.1f bytes/entry); peak resident %.1f bytes/entry above the loaded archive "
                "while preparing (the load's own peak %.1f)\n",
                prepareMs, static_cast<double>(prepared - loaded) * 1024 / entries,
                static_cast<double>(loaded - before) * 1024 / entries,
                static_cast<double>(preparePeak - loaded) * 1024 / entries,
                static_cast<double>(loadPeak - loaded) * 1024 / entries);

    TFilterProbe probe(window);
    auto* filter = window.findChild<QLineEdit*>(QStringLiteral("edFilter"));
    auto* allFolders = window.findChild<QCheckBox*>(QStringLiteral("cbAllFolders"));
    const TFileListModel& rows = window.FileListPane().Model();
    filter->setFocus();
    bool wrong = false;
    for (const TQuery& query : kQueries) {
        std::vector<double> firstScreen, complete, lateness;
        for (int round = 0; round < rounds; ++round) {
            if (rightAfterLoad) load();
            allFolders->setChecked(true);
            filter->clear();
            if (!rightAfterLoad) WaitIdle(200);
            const TSample sample = probe.Measure(QString::fromLatin1(query.Text), keyIntervalMs);
            if (rows.rowCount() != query.Matches || sample.CompleteMs < 0) {
                std::fprintf(stderr, "%s: %d rows, expected %d\n", query.Text, rows.rowCount(),
                             query.Matches);
                wrong = true;
            }
            firstScreen.push_back(sample.FirstScreenMs);
            complete.push_back(sample.CompleteMs);
            lateness.push_back(sample.WorstLatenessMs);
            if (rightAfterLoad)
                while (NameOrderPending(window))
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        std::printf(
            "%-14s %7d matches: first screen %6.1f ms, complete %6.1f ms, worst timer lateness %6.1f ms "
            "(medians; worst of rounds %.1f / %.1f / %.1f)\n",
            query.Text, query.Matches, Median(firstScreen), Median(complete), Median(lateness),
            *std::max_element(firstScreen.begin(), firstScreen.end()),
            *std::max_element(complete.begin(), complete.end()),
            *std::max_element(lateness.begin(), lateness.end()));
        std::fflush(stdout);
    }
    std::printf("load %.0f ms (median of %zu loads; worst %.0f ms)\n", Median(loadMs), loadMs.size(),
                *std::max_element(loadMs.begin(), loadMs.end()));
    return wrong ? 1 : 0;
}
