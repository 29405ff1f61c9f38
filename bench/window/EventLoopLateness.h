#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <vector>

// A 5 ms timer on the window's thread: the most any of its ticks came late
// since Start is the longest the event loop was kept from the user.
class TEventLoopLateness final : public QObject {
  public:
    static constexpr int kTickMs = 5;

    TEventLoopLateness() {
        FTick.setTimerType(Qt::PreciseTimer);
        FTick.setInterval(kTickMs);
        connect(&FTick, &QTimer::timeout, this, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FWorstMs = std::max(FWorstMs, static_cast<double>(now - FLastTick) / 1e6 - kTickMs);
            FLastTick = now;
        });
    }

    void Start() {
        FWorstMs = 0;
        FClock.start();
        FLastTick = 0;
        FTick.start();
    }
    // The lateness up to now counts too: a tick still waiting for a busy
    // event loop is as late as the time it has waited.
    double Stop() {
        FTick.stop();
        const double waiting = static_cast<double>(FClock.nsecsElapsed() - FLastTick) / 1e6 - kTickMs;
        FWorstMs = std::max(FWorstMs, waiting);
        return FWorstMs;
    }
    double WorstMs() const { return FWorstMs; }

  private:
    QTimer FTick;
    QElapsedTimer FClock;
    qint64 FLastTick = 0;
    double FWorstMs = 0;
};

inline double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double Worst(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}
