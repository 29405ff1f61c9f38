#include "core/extract/ParallelRun.h"

#include "core/extract/EntryWriter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>
#include <utility>

namespace {

class TParallelRun {
  public:
    TParallelRun(const TRcfReader& reader, const std::string& destinationFolder, std::size_t prefixLength,
                 const TWorkUnits& units, const TStepProgress& stepProgress,
                 const TExtractRunOptions& options, const TRunNames& names)
        : FReader(reader), FDestinationFolder(destinationFolder), FPrefixLength(prefixLength), FUnits(units),
          FStepProgress(stepProgress), FOptions(options), FNames(names) {}

    void Run(TExtractReport& report) {
        const std::size_t threads =
            std::clamp<std::size_t>(FOptions.Jobs, 1, std::max<std::size_t>(FUnits.size(), 1));
        // Everything a worker needs is allocated here, before any thread
        // starts: what throws now ends the run before it has begun.
        FWorkers.resize(threads);
        {
            std::vector<std::jthread> helpers;
            helpers.reserve(threads - 1);
            try {
                for (std::size_t i = 1; i < threads; ++i)
                    helpers.emplace_back([this, i] { Work(FWorkers[i]); });
            } catch (...) {
                // A thread that cannot be started only leaves its share to
                // the others: every thread takes the next unit left, so the
                // run comes out the same with fewer of them.
            }
            Work(FWorkers[0]);
        }
        for (TWorker& worker : FWorkers)
            AddReport(report, std::move(worker.Report));
        auto byIndex = [](const auto& a, const auto& b) { return a.Index < b.Index; };
        std::stable_sort(report.PassedOver.begin(), report.PassedOver.end(), byIndex);
        std::stable_sort(report.Failures.begin(), report.Failures.end(), byIndex);
        std::stable_sort(report.Skipped.begin(), report.Skipped.end(), byIndex);
        std::stable_sort(report.Renamed.begin(), report.Renamed.end(), byIndex);
        std::stable_sort(report.Unconverted.begin(), report.Unconverted.end(), byIndex);
        std::stable_sort(report.CaseTwins.begin(), report.CaseTwins.end(), byIndex);
        const std::size_t failed = FFirstFailed.load();
        if (failed != kNone) std::rethrow_exception(FWorkers[failed].Error);
    }

  private:
    struct TWorker {
        TExtractReport Report;
        std::exception_ptr Error;
    };

    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // Whatever a worker throws, out of memory included, is handed to the
    // calling thread: past the handler nothing is left that could throw and
    // end the process.
    void Work(TWorker& worker) noexcept {
        try {
            TEntryWriter writer(FReader, FDestinationFolder, FStepProgress, FOptions, FNames, worker.Report,
                                &FShared);
            for (std::size_t unit = FNextUnit++; unit < FUnits.size(); unit = FNextUnit++)
                for (const std::int32_t index : FUnits[unit])
                    if (FShared.Stop || writer.Extract(index, FPrefixLength)) return;
        } catch (...) {
            FShared.Stop = true;
            worker.Error = std::current_exception();
            std::size_t none = kNone;
            FFirstFailed.compare_exchange_strong(none, static_cast<std::size_t>(&worker - FWorkers.data()));
        }
    }

    const TRcfReader& FReader;
    const std::string& FDestinationFolder;
    const std::size_t FPrefixLength;
    const TWorkUnits& FUnits;
    const TStepProgress& FStepProgress;
    const TExtractRunOptions& FOptions;
    const TRunNames& FNames;
    TRunShared FShared;
    std::atomic<std::size_t> FNextUnit{0};
    std::vector<TWorker> FWorkers; // one per thread; never resized once they run
    // The worker whose error ends the run: the first to fail.
    std::atomic<std::size_t> FFirstFailed{kNone};
};

} // namespace

void RunInParallel(const TRcfReader& reader, const std::string& destinationFolder, std::size_t prefixLength,
                   const TWorkUnits& units, const TStepProgress& stepProgress,
                   const TExtractRunOptions& options, const TRunNames& names, TExtractReport& report) {
    report = {};
    TParallelRun(reader, destinationFolder, prefixLength, units, stepProgress, options, names).Run(report);
}
