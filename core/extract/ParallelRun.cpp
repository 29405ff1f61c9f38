/*
 * Spreads the folders of one extraction over several threads and merges what they did into one
 * report. Each worker draws the next unit number from a shared atomic counter, writes that unit's
 * entries through its own writer and collects results in a private report. The private reports are
 * merged under a lock when the workers end. The starting thread joins them all before it sorts the
 * merged lists and rethrows the first error.
 */
#include "core/extract/ParallelRun.h"

#include "core/extract/EntryWriter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <thread>

namespace {

class TParallelRun {
  public:
    TParallelRun(const TRcfReader& reader, const std::string& destinationFolder, std::size_t prefixLength,
                 const TWorkUnits& units, const TStepProgress& stepProgress,
                 const TExtractRunOptions& options)
        : FReader(reader), FDestinationFolder(destinationFolder), FPrefixLength(prefixLength), FUnits(units),
          FStepProgress(stepProgress), FOptions(options) {}

    void Run(TExtractReport& report) {
        // Never more threads than units, and at least one: 8 jobs for 3 units start 3 threads, and
        // 0 jobs or no units still start one.
        const std::size_t threads =
            std::clamp<std::size_t>(FOptions.Jobs, 1, std::max<std::size_t>(FUnits.size(), 1));
        {
            // The closing brace of this block joins every worker. After it the merged report and
            // the first error can be read without the lock.
            std::vector<std::jthread> workers;
            for (std::size_t i = 0; i < threads; ++i)
                workers.emplace_back([this] { Work(); });
        }
        // The report is handed over before the rethrow below, so the caller also has it when the
        // run ends in an error.
        report = std::move(FReport);
        auto byIndex = [](const auto& a, const auto& b) { return a.Index < b.Index; };
        std::stable_sort(report.PassedOver.begin(), report.PassedOver.end(), byIndex);
        std::stable_sort(report.Failures.begin(), report.Failures.end(), byIndex);
        if (FFirstError) std::rethrow_exception(FFirstError);
    }

  private:
    void Work() {
        // Declared outside the try block so that what was done before an exception is still merged
        // below.
        TExtractReport own;
        bool stopped = false;
        try {
            TEntryWriter writer(FReader, FDestinationFolder, FStepProgress, FOptions, own, &FShared);
            // The atomic increment gives each unit to exactly one worker.
            for (std::size_t unit = FNextUnit++; unit < FUnits.size() && !stopped; unit = FNextUnit++) {
                for (const std::int32_t index : FUnits[unit]) {
                    // Tested before each entry, so a worker lets its current file finish. Leaving
                    // here does not mark its own report as stopped.
                    if (FShared.Stop) {
                        stopped = true;
                        break;
                    }
                    if (writer.Extract(index, FPrefixLength)) {
                        stopped = true;
                        break;
                    }
                }
            }
        } catch (...) {
            const std::lock_guard lock(FReportLock);
            FShared.Stop = true;
            // Later errors are dropped; the lock makes the test and the assignment one step.
            if (!FFirstError) FFirstError = std::current_exception();
        }
        const std::lock_guard lock(FReportLock);
        FReport.Written += own.Written;
        FReport.Stopped = FReport.Stopped || own.Stopped;
        FReport.PassedOver.insert(FReport.PassedOver.end(), std::make_move_iterator(own.PassedOver.begin()),
                                  std::make_move_iterator(own.PassedOver.end()));
        FReport.Failures.insert(FReport.Failures.end(), std::make_move_iterator(own.Failures.begin()),
                                std::make_move_iterator(own.Failures.end()));
    }

    const TRcfReader& FReader;
    const std::string& FDestinationFolder;
    const std::size_t FPrefixLength;
    const TWorkUnits& FUnits;
    const TStepProgress& FStepProgress;
    const TExtractRunOptions& FOptions;
    TRunShared FShared;
    std::atomic<std::size_t> FNextUnit{0};
    std::mutex FReportLock;
    TExtractReport FReport;
    std::exception_ptr FFirstError; // under FReportLock
};

} // namespace

void RunInParallel(const TRcfReader& reader, const std::string& destinationFolder, std::size_t prefixLength,
                   const TWorkUnits& units, const TStepProgress& stepProgress,
                   const TExtractRunOptions& options, TExtractReport& report) {
    report = {};
    TParallelRun(reader, destinationFolder, prefixLength, units, stepProgress, options).Run(report);
}
