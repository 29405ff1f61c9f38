/*
 * Derives a folder name from an archive's file name and keeps it unique per object by remembering
 * every name given out.
 */
#include "core/extract/ArchiveFolderNames.h"

#include "core/platform/PlatformPaths.h"
#include "core/tree/ArchivesBelow.h"

#include <filesystem>

std::string TArchiveFolderNames::Next(const std::string& archive) {
    std::string base = Utf8Of(Utf8Path(archive).filename());
    // "..rcf" and "...rcf" would name the destination itself or its parent.
    if (base.size() > 4 && HasArchiveExtension(base) && base.find_first_not_of('.') < base.size() - 4)
        base.resize(base.size() - 4);
    std::string name = base;
    // The insert both tests and claims a name; candidates build on base, so a third "a.rcf" tries
    // "a", "a (2)", then takes "a (3)".
    for (int number = 2; !FTaken.insert(name).second; ++number)
        name = base + " (" + std::to_string(number) + ")";
    return name;
}
