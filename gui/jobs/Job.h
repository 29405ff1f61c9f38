#pragma once

#include <QObject>

#include <atomic>
#include <string>
#include <thread>

// One piece of long work (loading an archive, extracting) on a worker thread
// of its own, so that the window's thread only shows and asks. Started once;
// Kill asks it to stop and returns at once; its end reaches the thread that
// owns the job as Finished, queued, after the worker has returned, so that
// everything the worker wrote is visible to the slots.
class TJob : public QObject {
    Q_OBJECT

  public:
    explicit TJob(QObject* parent = nullptr);
    // Asks the work to stop and waits for the worker.
    ~TJob() override;
    TJob(const TJob&) = delete;
    TJob& operator=(const TJob&) = delete;

    void Start();
    // The work notices it at its next check (for an extraction: before its
    // next file) and ends early.
    void Kill();
    bool KillRequested() const { return FKill.load(std::memory_order_relaxed); }
    // For work that looks at the request itself, between its own steps.
    const std::atomic<bool>& KillFlag() const { return FKill; }
    // From Start until Finished has been emitted.
    bool Running() const { return FRunning; }

    // After Finished: the message of the error that ended the work, or empty,
    // and what an error display shows below it (ErrorDetailOf).
    bool Failed() const { return FFailed; }
    const std::string& ErrorText() const { return FError; }
    const std::string& ErrorDetail() const { return FErrorDetail; }

  signals:
    void Finished();

  protected:
    // On the worker thread. Whatever it throws ends the job as Failed.
    virtual void Work() = 0;
    // For the destructor of a job whose members the work uses: they go
    // before this class's destructor would wait.
    void WaitForWorker();

  private:
    void Ended();

    std::thread FWorker;
    std::atomic<bool> FKill{false};
    bool FRunning = false;
    bool FFailed = false;
    std::string FError;
    std::string FErrorDetail;
};
