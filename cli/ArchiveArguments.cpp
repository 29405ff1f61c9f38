/*
 * Turns command-line arguments into a list of archives, then runs a command over each and folds
 * the results into one exit status. ArchivesOfArguments expands folders and records trouble in
 * Incomplete, which RunEachArchive takes as its starting status. Each run goes through RunGuarded,
 * which turns exceptions into a message and a code, and WorseExit keeps the graver one.
 */
#include "cli/ArchiveArguments.h"

#include "core/archive/FileErrors.h"
#include "core/platform/PlatformPaths.h"
#include "core/tree/ArchivesBelow.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace {

// False when the folder could not be read to its end; what was found counts.
bool CollectArchives(const std::string& folder, std::vector<std::string>& archives) {
    const std::error_code error = FindArchivesBelow(folder, archives);
    if (!error) return true;
    ShowMessage(folder + ": " + error.message());
    return false;
}

// The numeric codes can't be compared directly: Incomplete is 3 but ranks below Failure, which is
// 1.
int Severity(TExitCode code) {
    switch (code) {
    case TExitCode::Ok:
        return 0;
    case TExitCode::Incomplete:
        return 1;
    case TExitCode::Failure:
        return 2;
    case TExitCode::Usage:
        return 3;
    }
    return 4; // 128 + a signal's number
}

// CoreErrorText may already begin with the path, so "a.rcf: reason" passes unchanged while
// "reason" becomes "a.rcf: reason".
std::string AboutArchive(const std::string& archive, std::string message) {
    if (archive.empty() || message.starts_with(archive + ": ")) return message;
    return archive + ": " + message;
}

} // namespace

TArchiveArguments ArchivesOfArguments(const std::vector<std::string>& arguments) {
    TArchiveArguments result;
    for (const std::string& argument : arguments) {
        std::error_code error;
        // With the error_code overload a missing path gives false instead of throwing, and stays
        // in the list as an archive.
        if (!std::filesystem::is_directory(Utf8Path(argument), error)) {
            result.Archives.push_back(argument);
            continue;
        }
        std::vector<std::string> found;
        if (!CollectArchives(argument, found))
            result.Incomplete = true;
        else if (found.empty()) {
            ShowMessage(argument + ": no .rcf archive in this folder");
            result.Incomplete = true;
        }
        // Duplicates stay: an archive named both directly and through its folder runs twice.
        result.Archives.insert(result.Archives.end(), found.begin(), found.end());
    }
    return result;
}

TExitCode WorseExit(TExitCode a, TExitCode b) {
    // On a tie the earlier code stays, so 130 followed by 143 remains 130.
    return Severity(b) > Severity(a) ? b : a;
}

TExitCode RunGuarded(const std::function<TExitCode()>& command, const std::string& archive) {
    try {
        return command();
    } catch (const ECoreError& error) {
        ShowMessage(AboutArchive(archive, CoreErrorText(error)));
        // The handlers for ECliError and bad_alloc must precede std::exception, their base, or it
        // would catch them first and ECliError's own code would be lost.
        return TExitCode::Failure;
    } catch (const ECliError& error) {
        ShowMessage(AboutArchive(archive, error.what()));
        return error.Code();
    } catch (const std::bad_alloc&) {
        ShowMessage(AboutArchive(archive, EOutOfMemory().what()));
        return TExitCode::Failure;
    } catch (const std::exception& error) {
        ShowMessage(AboutArchive(archive, error.what()));
        return TExitCode::Failure;
    }
}

TExitCode
RunEachArchive(const TArchiveArguments& arguments,
               const std::function<TExitCode(const std::string& archive, std::size_t index)>& command) {
    TExitCode worst = arguments.Incomplete ? TExitCode::Failure : TExitCode::Ok;
    const bool several = arguments.Archives.size() > 1;
    for (std::size_t i = 0; i < arguments.Archives.size(); ++i) {
        const std::string& archive = arguments.Archives[i];
        worst = WorseExit(worst, RunGuarded([&] { return command(archive, i); }, several ? archive : ""));
    }
    return worst;
}

std::string ArchiveHeading(const std::string& archive, std::size_t shown) {
    return (shown == 0 ? "==> " : "\n==> ") + archive + " <==\n";
}
