// Extracting a selection of 50,000 files against extracting the folder that
// holds the same files, with the window's options: as many threads as the
// processor has, the archive's codec, and a question for existing files
// (never asked, every run writing into a fresh folder). The archive of
// SelectionArchive.h is written once per process.
//
// Two shapes of selection, as the window makes them:
//   AllFolders  "All folders" with the text `textures\`, every match selected:
//               the entries across the subtree's folders, written below the
//               root (prefix 0); against the folder extraction of textures\.
//   OneFolder   every file of the list of sounds\effects selected, written
//               without the folder's prefix; against the folder extraction
//               of sounds\effects.
// The two run in turns (TurnTimer.h); the iteration's time is the selection's.

#include "bench/extract/SelectionArchive.h"
#include "bench/extract/TurnTimer.h"
#include "core/archive/uRcfReader.h"
#include "core/extract/ExtractEngine.h"
#include "core/search/NameSearch.h"
#include "core/tree/Archive.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using selectionbench::kSelected;

struct TBenchArchive {
    rcftest::TempDir Dir;
    TArchive Archive;

    TBenchArchive() {
        const std::string path = Dir.File("selection.rcf");
        rcftest::WriteBytes(path, rcftest::BuildSimple(selectionbench::ArchiveFiles()));
        Archive.Load(path);
    }
};

const TArchive& SharedArchive() {
    static const TBenchArchive archive;
    return archive.Archive;
}

const TDirectoryNode* ChildNamed(const TDirectoryNode& node, const std::string& text) {
    for (const auto& child : node.Children)
        if (child->Text == text) return child.get();
    return nullptr;
}

// What ExtractionController::Options gives every run of the window.
TExtractRunOptions WindowOptions(const TArchive& archive, bool& asked) {
    TExtractRunOptions options;
    options.Jobs = std::max(1u, std::thread::hardware_concurrency());
    options.Names = &archive.Names();
    options.AskExisting = [&asked](const std::string&) -> std::optional<TExistingFile> {
        asked = true;
        return std::nullopt;
    };
    return options;
}

struct TSelection {
    const TDirectoryNode* Folder = nullptr; // extracted whole, the peer
    std::vector<std::int32_t> Entries;      // the same files, selected
    std::size_t PrefixLength = 0;           // of the selection's names
};

void RunSideBySide(benchmark::State& state, const TArchive& archive, const TSelection& selection) {
    if (selection.Folder == nullptr || selection.Entries.size() != kSelected) {
        state.SkipWithError("the archive does not hold the expected folders");
        return;
    }
    bool asked = false;
    const TExtractRunOptions options = WindowOptions(archive, asked);
    std::int64_t announced = 0;
    const TStepProgress step = [&announced](const std::string&) {
        ++announced;
        return false;
    };
    const rcftest::TempDir target;
    const std::string out = target.File("out");
    const auto check = [&](const TExtractReport& report) {
        if (report.Written != kSelected || asked) state.SkipWithError("the run did not write every file");
    };
    const auto folder = [&] {
        TExtractReport report;
        TDirectoryExtraction(archive.Reader(), step, options).ExtractTo(selection.Folder, out, report);
        check(report);
    };
    const auto selected = [&] {
        TExtractReport report;
        ExtractEntriesBelow(archive.Reader(), out, selection.PrefixLength, selection.Entries, step, report,
                            options);
        check(report);
    };
    extractbench::TimeInTurns(state, out, "selection", selected, "folder", folder);
    state.counters["jobs"] = options.Jobs;
    benchmark::DoNotOptimize(announced);
}

void BM_AllFolders(benchmark::State& state) {
    const TArchive& archive = SharedArchive();
    TSelection selection;
    selection.Folder = ChildNamed(*archive.Root(), "textures");
    // The window's search: the plain text in any part of the name.
    const TNamePattern pattern = TNamePattern::CompileOrLiteral(selectionbench::kAllFoldersText,
                                                                TCaseMode::Insensitive, archive.Names());
    FindMatchingEntries(archive.Reader(), pattern, 0, archive.Reader().Count(), selection.Entries);
    RunSideBySide(state, archive, selection);
}

void BM_OneFolder(benchmark::State& state) {
    const TArchive& archive = SharedArchive();
    TSelection selection;
    const TDirectoryNode* sounds = ChildNamed(*archive.Root(), "sounds");
    selection.Folder = sounds != nullptr ? ChildNamed(*sounds, "effects") : nullptr;
    if (selection.Folder != nullptr && selection.Folder->Entries) {
        selection.Entries.assign(selection.Folder->Entries->begin(), selection.Folder->Entries->end());
        std::sort(selection.Entries.begin(), selection.Entries.end());
        selection.PrefixLength = NodePrefixLength(*selection.Folder);
    }
    RunSideBySide(state, archive, selection);
}

BENCHMARK(BM_AllFolders)->Apply(extractbench::Configure);
BENCHMARK(BM_OneFolder)->Apply(extractbench::Configure);

} // namespace

BENCHMARK_MAIN();
