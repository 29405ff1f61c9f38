#pragma once

#include "core/extract/ExtractEngine.h"
#include "gui/jobs/Job.h"
#include "gui/jobs/JobProgress.h"

#include <functional>

// One extraction on worker threads: `work` runs one of the engine's
// extractions with the step it is given as its progress callback. The step
// names each file in the job's progress before it is written and stops the
// run once the job is killed, so no file is begun after that.
class TExtractJob final : public TJob {
    Q_OBJECT

  public:
    using TWork = std::function<void(const TStepProgress& step, TExtractReport& report)>;

    explicit TExtractJob(TWork work, QObject* parent = nullptr);
    ~TExtractJob() override;

    const TJobProgress& Progress() const { return FProgress; }
    // After Finished: what the run did, complete up to a failure.
    const TExtractReport& Report() const { return FReport; }

  protected:
    void Work() override;

  private:
    TWork FWork;
    TJobProgress FProgress;
    TExtractReport FReport;
};
