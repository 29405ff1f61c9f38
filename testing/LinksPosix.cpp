/*
 * Makes links through std::filesystem and turns its error code into the result; SystemMakesLinks
 * answers without trying one.
 */
#include "testing/Links.h"

#include <filesystem>

namespace rcftest {

bool MakeSymbolicLink(const std::string& target, const std::string& at, bool folder) {
    std::error_code error;
    if (folder)
        std::filesystem::create_directory_symlink(target, at, error);
    else
        std::filesystem::create_symlink(target, at, error);
    return !error;
}

bool SystemMakesLinks() {
    return true;
}

} // namespace rcftest
