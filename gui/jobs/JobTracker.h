#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class TJob;

// Shows a running job's progress at screen rate: `refresh` runs once when the
// job is tracked and then on every tick of a timer until the job has
// finished, however fast the worker moves. The worker is never waited for.
class TJobTracker final : public QObject {
  public:
    // About one frame of a 60 Hz screen.
    static constexpr int kIntervalMs = 16;

    explicit TJobTracker(QObject* parent = nullptr);

    // Replaces any job tracked before.
    void Track(TJob& job, std::function<void()> refresh);
    void Stop();
    bool Tracking() const { return FTimer.isActive(); }

  private:
    QTimer FTimer;
    std::function<void()> FRefresh;
    QMetaObject::Connection FFinished;
};
