#include "gui/jobs/Job.h"

#include "core/archive/FileErrors.h"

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
    FRunning = true;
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
            } catch (...) {
                FError.clear();
            }
        } catch (...) {
            FFailed = true;
            FError = "Unexpected error";
        }
        // A job destroyed before this arrives takes the queued call with it.
        QMetaObject::invokeMethod(
            this, [this] { Ended(); }, Qt::QueuedConnection);
    });
}

void TJob::Kill() {
    FKill.store(true, std::memory_order_relaxed);
}

void TJob::Ended() {
    WaitForWorker();
    FRunning = false;
    emit Finished();
}
