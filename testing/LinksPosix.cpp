#include "testing/Links.h"

#include <filesystem>

namespace rcftest {

bool MakeSymbolicLink(const std::string& target, const std::string& at, bool folder) {
    if (folder)
        std::filesystem::create_directory_symlink(target, at);
    else
        std::filesystem::create_symlink(target, at);
    return true;
}

} // namespace rcftest
