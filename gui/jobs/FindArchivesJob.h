#pragma once

#include "gui/jobs/Job.h"

#include <QObject>

#include <string>
#include <vector>

// Finds on the worker the archives that paths name: a folder stands for every
// archive below it (FindArchivesBelow: any depth, *.rcf in any case, sorted
// by path), any other path for the archive it names, so that one missing
// fails with its own reason when opened. Killed, it stops before the next
// path.
class TFindArchivesJob final : public TJob {
    Q_OBJECT

  public:
    // A folder that could not be read to its end, or holds no archive.
    struct TFailure {
        std::string Path;
        std::string Text;
    };

    explicit TFindArchivesJob(std::vector<std::string> paths, QObject* parent = nullptr);
    ~TFindArchivesJob() override;

    // After Finished: the archives in the order of the paths.
    const std::vector<std::string>& Archives() const { return FArchives; }
    const std::vector<TFailure>& Failures() const { return FFailures; }

  protected:
    void Work() override;

  private:
    std::vector<std::string> FPaths;
    std::vector<std::string> FArchives;
    std::vector<TFailure> FFailures;
};
