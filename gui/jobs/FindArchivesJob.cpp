/*
 * Turns the given paths into one list of archives, noting a folder that fails or yields none and
 * going on with the next path.
 */
#include "gui/jobs/FindArchivesJob.h"

#include "core/tree/ArchivesBelow.h"

#include <filesystem>
#include <system_error>

TFindArchivesJob::TFindArchivesJob(std::vector<std::string> paths, QObject* parent)
    : TJob(parent), FPaths(std::move(paths)) {}

TFindArchivesJob::~TFindArchivesJob() {
    // The worker writes the members: it ends before they go.
    Kill();
    WaitForWorker();
}

void TFindArchivesJob::Work() {
    for (const std::string& path : FPaths) {
        if (KillRequested()) return;
        std::error_code typeError;
        // A missing path, or one whose type cannot be read, also counts as no folder and is listed
        // as it stands.
        if (!std::filesystem::is_directory(path, typeError)) {
            FArchives.push_back(path);
            continue;
        }
        // The list grows across paths: 3 before and 3 after means this folder added none.
        const std::size_t before = FArchives.size();
        if (const std::error_code error = FindArchivesBelow(path, FArchives))
            FFailures.push_back({path, error.message()});
        else if (FArchives.size() == before)
            FFailures.push_back({path, "no .rcf archive in this folder"});
    }
}
