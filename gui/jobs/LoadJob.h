#pragma once

#include "core/archive/CodePage.h"
#include "gui/jobs/Job.h"
#include "gui/jobs/JobProgress.h"

#include <functional>
#include <memory>
#include <string>

class TArchive;
class TNameCodec;
class TNameOrderComputation;
class TRcfReader;

// Opens an archive and builds its tree on the worker, into an archive of the
// job's own that nothing else sees until the window takes it over in one
// step. Killed, it stops before the next folder it files and leaves nothing
// loaded.
class TLoadJob final : public TJob {
    Q_OBJECT

  public:
    // Begins the archive's name order as soon as the names are read, on the
    // worker; the job stops and drops it should the load not complete.
    using TOrderStarter =
        std::function<std::unique_ptr<TNameOrderComputation>(const TRcfReader&, const TNameCodec&)>;

    TLoadJob(std::string path, ECodePage page, TOrderStarter startOrder, QObject* parent = nullptr);
    ~TLoadJob() override;

    const std::string& Path() const { return FPath; }
    // "Loading archive..." and then its count of entries filed.
    std::string ProgressText() const { return FProgress.Snapshot().Text; }

    // After Finished: whether the archive was loaded to its end.
    bool Loaded() const;
    // The loaded archive and its name order being made; once each.
    std::unique_ptr<TArchive> TakeArchive();
    std::unique_ptr<TNameOrderComputation> TakeNameOrder();

  protected:
    void Work() override;

  private:
    class TObserver;

    std::string FPath;
    TOrderStarter FStartOrder;
    TJobProgress FProgress;
    std::unique_ptr<TArchive> FArchive;
    // Declared after the archive: it reads the archive's names, so it goes first.
    std::unique_ptr<TNameOrderComputation> FOrder;
    bool FLoaded = false;
};
