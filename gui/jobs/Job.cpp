#include "gui/jobs/Job.h"

#include "core/archive/FileErrors.h"
#include "gui/jobs/ErrorDetail.h"

#include <chrono>
#include <exception>
#include <new>

TJob::TJob(QObject* parent) : QObject(parent) {}

TJob::~TJob() {
    Kill();
    WaitForWorker();
}

void TJob::WaitForWorker() {
    if (FWorker.joinable()) FWorker.join();
}

void TJob::Start() {
    FWorker = std::thread([this] {
        try {
            Work();
        } catch (const std::bad_alloc&) {
            FFailed = true;
            FError = EOutOfMemory().what();
        } catch (const std::exception& error) {
            FFailed = true;
            try {
                FError = error.what();
                FErrorDetail = ErrorDetailOf(error);
            } catch (...) {
                FError.clear();
                FErrorDetail.clear();
            }
        } catch (...) {
            FFailed = true;
            FError = "Unexpected error";
        }
        // The end must arrive, or the window would wait for it for ever: a
        // queued call that finds no memory is tried again a moment later. A
        // job destroyed before it arrives takes the call with it.
        for (;;) {
            try {
                QMetaObject::invokeMethod(
                    this, [this] { Ended(); }, Qt::QueuedConnection);
                return;
            } catch (const std::bad_alloc&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    });
    // Only once there is a worker: a thread that cannot be started leaves the
    // job not running, and the error with the caller.
    FRunning = true;
}

void TJob::Kill() {
    FKill.store(true, std::memory_order_relaxed);
}

void TJob::Ended() {
    WaitForWorker();
    FRunning = false;
    emit Finished();
}
