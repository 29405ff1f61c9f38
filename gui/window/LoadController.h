#pragma once

#include "core/archive/CodePage.h"

#include <QObject>

#include <memory>
#include <string>

class IWindowHost;
class TArchive;
class TJobTracker;
class TLoadJob;
class TNameOrderPreparer;

// Loads archives as jobs: the reader, the tree and the directory map are made
// on a worker, into an archive of the job's own, while the status line shows
// the job's progress at screen rate; the finished archive is handed over in
// one step. One load at a time.
class TLoadController final : public QObject {
    Q_OBJECT

  public:
    // `nameOrder` is begun on the worker as soon as the names are read, and
    // handed the computation with the archive.
    TLoadController(IWindowHost& host, TNameOrderPreparer& nameOrder, QObject* parent = nullptr);
    ~TLoadController() override;

    // Starts loading `path` (a host path) in `page`. The status line shows
    // "Loading archive..." at once.
    void Start(const std::string& path, ECodePage page);
    bool Running() const;
    // The archive of the load that has just ended, once.
    std::unique_ptr<TArchive> TakeArchive();
    // The load stops before the next folder it would file, leaving nothing.
    void Cancel();

  signals:
    // A load that ran to its end, its archive ready for TakeArchive and its
    // name order adopted by the preparer meanwhile.
    void Loaded(const std::string& path);
    // A load that failed (its error shown already) or was cancelled.
    void NotLoaded();
    // After either of the two.
    void Ended();

  private:
    void Finish();

    IWindowHost& FHost;
    TNameOrderPreparer& FNameOrder;
    TJobTracker* FTracker = nullptr;
    std::unique_ptr<TLoadJob> FJob;
    std::unique_ptr<TArchive> FLoaded;
};
