#include "core/extract/FolderBeside.h"

#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/platform/PlatformErrors.h"
#include "core/platform/PlatformFiles.h"

#include <string_view>

namespace {

constexpr int kFirstNumber = 2;
// Far more than anyone extracts beside one archive; beyond it something else
// is at work, and the failure says the name exists.
constexpr int kMostNumbers = 10000;

} // namespace

std::string MakeFolderBeside(const std::string& archivePath) {
    const std::size_t slash = LastSeparator(archivePath);
    const std::string parent = slash == std::string::npos ? std::string() : archivePath.substr(0, slash + 1);
    std::string_view name = std::string_view(archivePath).substr(parent.size());
    // ".rcf" alone is a name without an extension, as file managers see it.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    const std::string base = parent + std::string(name);
    std::string path = base;
    for (int number = kFirstNumber;; ++number) {
        const int error = MakeFolder(path);
        if (error == 0) return path;
        if (!IsExistsError(error) || number > kMostNumbers) throw EFCreateError(path, error);
        path = base + " (" + std::to_string(number) + ")";
    }
}
