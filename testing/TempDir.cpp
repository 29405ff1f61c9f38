#include "testing/TempDir.h"

#include "core/platform/PlatformPaths.h"
#include "testing/FolderEntries.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace rcftest {

namespace {

// Names tried before giving up: another process taking each of them in turn
// is no longer chance.
constexpr int kMostAttempts = 100;

} // namespace

TempDir::TempDir() {
    // A name no other folder has, made by the exclusive create of the folder
    // itself; "/"-separated, as every path of the tests.
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        const std::filesystem::path path = base / (std::string("vaultscope-test-") + suffix);
        if (std::filesystem::create_directory(path)) {
            FPath = path.generic_string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

namespace {

// Removes everything below `folder` and then the folder itself, making what
// tests left read-only removable on the way; by FolderEntries, which lists
// names with a colon on Windows as well.
void RemoveTree(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path host = Utf8Path(path);
    std::filesystem::permissions(host, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    const std::filesystem::file_status status = std::filesystem::symlink_status(host, ignored);
    if (std::filesystem::is_directory(status))
        for (const std::string& name : FolderEntries(path))
            RemoveTree(path + "/" + name);
    std::filesystem::remove(host, ignored);
}

} // namespace

TempDir::~TempDir() {
    RemoveTree(FPath);
}

} // namespace rcftest
