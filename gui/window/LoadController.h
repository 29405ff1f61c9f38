#pragma once

#include "core/archive/CodePage.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IWindowHost;
class TArchive;
class TFindArchivesJob;
class TJobTracker;
class TLoadJob;
class TNameOrderComputation;
class TNameOrderPreparer;

// Loads archives as jobs: the reader, the tree and the directory map are made
// on a worker, into an archive of the job's own, while the status line shows
// the job's progress at screen rate; the finished archive is handed over in
// one step. Several archives load side by side, as many at once as the
// machine has cores, the status line counting them, and are handed over
// together once the last has ended; one that fails leaves the others, and
// the failures are shown in one message after the others are handed over.
// Folders among the paths are first looked through by a job of their own.
// One load (of one or several archives) at a time.
class TLoadController final : public QObject {
    Q_OBJECT

  public:
    // The name order preparer of the archive at `slot` of a load, asked for
    // on the controller's thread.
    using TOrderOf = std::function<TNameOrderPreparer&(std::size_t slot)>;
    // An archive handed over, with the slot of its path and its name order's.
    struct TLoaded {
        std::unique_ptr<TArchive> Archive;
        std::size_t Slot = 0;
        std::string Path;
    };

    // Each archive's name order is begun on its worker as soon as the names
    // are read, and handed the computation with the archive.
    TLoadController(IWindowHost& host, TOrderOf orderOf, QObject* parent = nullptr);
    ~TLoadController() override;

    // Starts loading `paths` (host paths) in `page`. The status line shows
    // "Loading archive..." at once, or "Loading archives... 0 of N". With
    // `folders`, a folder among them stands for every archive below it: the
    // status line says "Looking for archives..." until they are found.
    void Start(std::vector<std::string> paths, ECodePage page, bool folders = false);
    bool Running() const;
    // The archives of the load that has just ended, in the order of their
    // paths; once.
    std::vector<TLoaded> TakeArchives();
    // Every load stops before the next folder it would file, and no further
    // archive begins: nothing is left loaded.
    void Cancel();

  signals:
    // A load after which at least one archive is ready for TakeArchives, each
    // with its name order adopted by its preparer meanwhile.
    void Loaded();
    // A load that left nothing: failed (its error shown already) or cancelled.
    void NotLoaded();
    // After either of the two.
    void Ended();

  private:
    // An archive loaded, with its name order being made, until handed over.
    struct TFinished {
        std::unique_ptr<TArchive> Archive;
        // Declared after the archive: it reads the archive's names, so it goes first.
        std::unique_ptr<TNameOrderComputation> Order;
    };
    struct TFailure {
        std::string Path;
        std::string Text;
        std::string Detail;
    };

    void FoundArchives();
    void BeginLoads();
    // Starts the next loads while cores are free; those that cannot start
    // are failures.
    void StartWhatMay();
    void StartNext();
    void Finish(std::size_t slot);
    void Complete();
    void ShowCount();
    void ShowFailures();

    IWindowHost& FHost;
    TOrderOf FOrderOf;
    TJobTracker* FTracker = nullptr;
    std::vector<std::string> FPaths;
    ECodePage FPage = ECodePage::Windows1252;
    std::unique_ptr<TFindArchivesJob> FFinder;
    // The folders that could not be read or hold no archive.
    std::vector<TFailure> FNotFound;
    // One per path: the job while it runs, then what it left.
    std::vector<std::unique_ptr<TLoadJob>> FJobs;
    std::vector<TFinished> FFinished;
    std::vector<TFailure> FFailures;
    std::size_t FNext = 0;
    std::size_t FRunning = 0;
    std::size_t FEnded = 0;
    bool FCancelled = false;
    std::vector<TLoaded> FLoaded;
};
