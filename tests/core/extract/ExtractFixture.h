#pragma once

#include "core/archive/uRcfReader.h"
#include "core/extract/ExtractEngine.h"
#include "core/formats/DdsDecoder.h"
#include "core/tree/Archive.h"
#include "core/tree/DirectoryTree.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace extracttest {

// An archive written from `files` into its own temporary folder and loaded as
// the window loads it, so that Root() is the real directory tree. Extraction
// targets go below Sandbox(), next to the archive, so a listing of the sandbox
// shows everything a run created anywhere near it. The names are read in
// `page`.
class TOpenArchive {
  public:
    explicit TOpenArchive(const std::vector<rcftest::FileDescription>& files,
                          ECodePage page = ECodePage::Windows1252);
    explicit TOpenArchive(const std::string& archiveBytes, ECodePage page = ECodePage::Windows1252);

    TRcfReader& Reader() { return FArchive.Reader(); }
    const TDirectoryNode& Root() const { return *FArchive.Root(); }
    const TNameCodec& Names() const { return FArchive.Names(); }
    const std::string& Sandbox() const { return FSandbox; }
    std::string Target(const std::string& below) const { return FSandbox + "/" + below; }

  private:
    rcftest::TempDir FDir;
    std::string FSandbox;
    TArchive FArchive;
};

// Records every announcement and answers true at the `stopAt`-th (1-based;
// 0 never stops).
class TRecorder {
  public:
    explicit TRecorder(std::size_t stopAt = 0) : FStopAt(stopAt) {}
    TStepProgress Callback();
    std::vector<std::string> Texts;

  private:
    std::size_t FStopAt;
};

// Everything below `root`, by path relative to it: a file maps to its bytes,
// a folder to "<dir>", a symbolic link to "<link>". Links are not followed.
std::map<std::string, std::string> ListTree(const std::string& root);

// A decoded image in a form that compares with what ListTreeReadingPng shows
// of a PNG file.
std::string ShownImage(const TRgbaImage& image);
// ListTree with every PNG file read back, as ShownImage shows its pixels.
std::map<std::string, std::string> ListTreeReadingPng(const std::string& root);

// The child of `node` along `path` (components separated by "/").
const TDirectoryNode* NodeAt(const TDirectoryNode& root, const std::string& path);

} // namespace extracttest
