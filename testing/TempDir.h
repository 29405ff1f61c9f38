#pragma once

#include <string>

namespace rcftest {

// A fresh folder below the system's temporary folder, removed with everything
// in it when the object goes away.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return FPath; }
    // Path() + "/" + name
    std::string File(const std::string& name) const { return FPath + "/" + name; }

  private:
    std::string FPath;
};

} // namespace rcftest
