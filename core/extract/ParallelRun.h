#pragma once

#include "core/extract/ExtractEngine.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class TRcfReader;
class TRunNames;

// What the threads of one run share. Folders are created under one lock, so
// that two threads never create the same folder at once; files, the bulk of
// the work, are written side by side.
struct TRunShared {
    std::mutex FolderCreation;
    std::mutex Callback; // the callback is called by one thread at a time
    std::atomic<bool> Stop{false};
};

// The entries of each folder in the order of a run: one unit per folder
// chain, in the order its first entry comes. A unit is written by one thread.
using TWorkUnits = std::vector<std::span<const std::int32_t>>;

// Writes `units` on `options.Jobs` threads below `destinationFolder`
// (normalised), each entry under its name without the first `prefixLength`
// bytes. The calling thread is one of them; a thread that cannot be started
// leaves its units to the others. The first exception of any thread (a core
// error unless KeepGoing, the callback's own, out of memory) stops every
// thread after its current file and is rethrown here once they have ended; a
// stop asked by the callback stops them alike. The report is filled as one
// thread would fill it, with passed-over entries and failures in entry-index
// order, also when the run ends with an exception. `names` are the run's,
// shared by the threads.
void RunInParallel(const TRcfReader& reader, const std::string& destinationFolder, std::size_t prefixLength,
                   const TWorkUnits& units, const TStepProgress& stepProgress,
                   const TExtractRunOptions& options, const TRunNames& names, TExtractReport& report);
