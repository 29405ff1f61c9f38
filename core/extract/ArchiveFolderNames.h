#pragma once

#include <set>
#include <string>

// The folder below a destination that each of several archives is extracted
// to: its file name without .rcf, and NAME (2), NAME (3) ... for the next
// archives of the same name, which stand in other folders or were named twice.
class TArchiveFolderNames {
  public:
    // The name for the archive at host path `archive`, taken from now on.
    std::string Next(const std::string& archive);

  private:
    std::set<std::string> FTaken;
};
