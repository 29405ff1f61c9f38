/*
 * Lists the direct entries of a folder, through the wide search calls on Windows and
 * std::filesystem elsewhere.
 */
#include "testing/FolderEntries.h"

#ifdef _WIN32
#include "testing/WideText.h"
#else
#include <filesystem>
#endif

namespace rcftest {

#ifdef _WIN32
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WideOf(folder + "/*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    // The first call has already filled in an entry, so the body runs before the next one is asked
    // for.
    do {
        const std::string name = Utf8OfWide(found.cFileName);
        // The Windows search reports these two itself; directory_iterator leaves them out.
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(search, &found) != 0);
    ::FindClose(search);
    return names;
}
#else
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives the end iterator and the loop does
    // not run.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}
#endif

} // namespace rcftest
