#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace extractbench {

// Settled file-system state and no output before each timed run.
inline void Clean(const std::string& out) {
    std::filesystem::remove_all(out);
    ::sync();
}

template <class F> double SecondsOf(F run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times `measured` and `peer` back to back, each into an empty
// `out`, in alternating order, so that the load of a shared machine hits both
// alike; the iteration's time is the measured side's, and the counters
// (`measuredName`_ms, `peerName`_ms, ratio) give both and their ratio (the
// aggregates report the median of each).
template <class FMeasured, class FPeer>
void TimeInTurns(benchmark::State& state, const std::string& out, const char* measuredName,
                 FMeasured measured, const char* peerName, FPeer peer) {
    static int round = 0;
    for (auto _ : state) {
        double measuredSeconds = 0, peerSeconds = 0;
        for (int turn = 0; turn < 2; ++turn) {
            Clean(out);
            if ((turn + round) % 2 == 0)
                measuredSeconds = SecondsOf(measured);
            else
                peerSeconds = SecondsOf(peer);
        }
        ++round;
        state.SetIterationTime(measuredSeconds);
        state.counters[std::string(measuredName) + "_ms"] = measuredSeconds * 1000;
        state.counters[std::string(peerName) + "_ms"] = peerSeconds * 1000;
        state.counters["ratio"] = measuredSeconds / peerSeconds;
    }
    Clean(out);
}

// One pair of runs per repetition: a run is long, and its cleaning must not
// be timed.
inline void Configure(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(9)
        ->DisplayAggregatesOnly(true);
}

} // namespace extractbench
