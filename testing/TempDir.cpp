/*
 * Creates a uniquely named folder for a test and deletes it with its contents on destruction.
 */
#include "testing/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace rcftest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vaultscope-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = buffer.data();
}

TempDir::~TempDir() {
    // Every step takes an error code, because an exception leaving a destructor would end the
    // program.
    std::error_code ignored;
    // Tests may leave read-only files or folders behind; make them removable.
    for (auto it = std::filesystem::recursive_directory_iterator(FPath, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(FPath, ignored);
}

} // namespace rcftest
