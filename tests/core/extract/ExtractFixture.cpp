/*
 * Sets up archives on disk for the extraction tests and turns what a run leaves behind into values
 * that can be compared. TOpenArchive writes and loads the archive, TRecorder collects what the run
 * announces, and ListTree reads the result back as a map from path to content. The archive file
 * lies beside the sandbox, not in it, so it does not show up in a listing of the sandbox.
 */
#include "tests/core/extract/ExtractFixture.h"

#include "core/platform/PlatformPaths.h"
#include "testing/FolderEntries.h"
#include "testing/PngReader.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace extracttest {

TOpenArchive::TOpenArchive(const std::vector<rcftest::FileDescription>& files, ECodePage page)
    : TOpenArchive(rcftest::BuildSimple(files), page) {}

// FSandbox is computed from FDir, so FDir has to stay declared before it in the class.
TOpenArchive::TOpenArchive(const std::string& archiveBytes, ECodePage page) : FSandbox(FDir.File("sandbox")) {
    fs::create_directory(FSandbox);
    rcftest::WriteBytes(FDir.File("test.rcf"), archiveBytes);
    FArchive.SetCodePage(page);
    FArchive.Load(FDir.File("test.rcf"));
}

TStepProgress TRecorder::Callback() {
    // Holds a pointer to the recorder, which must therefore outlive the callback. The text is
    // stored first, so the size already counts the current announcement; calls after the stopping
    // one answer false again.
    return [this](const std::string& text) {
        Texts.push_back(text);
        return FStopAt != 0 && Texts.size() == FStopAt;
    };
}

namespace {

void ListBelow(const std::string& root, const std::string& relative,
               std::map<std::string, std::string>& tree) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    for (const std::string& name : rcftest::FolderEntries(folder)) {
        const std::string below = relative.empty() ? name : relative + "/" + name;
        const std::string path = root + "/" + below;
        // Looks at the entry itself, not at what a link points to. Otherwise a linked folder would
        // be listed as a real one, and a link to a parent could recurse without end.
        const fs::file_status status = fs::symlink_status(Utf8Path(path));
        if (fs::is_symlink(status)) {
            tree[below] = "<link>";
        } else if (fs::is_directory(status)) {
            tree[below] = "<dir>";
            ListBelow(root, below, tree);
        } else {
            tree[below] = rcftest::ReadBytes(path);
        }
    }
}

} // namespace

std::map<std::string, std::string> ListTree(const std::string& root) {
    std::map<std::string, std::string> result;
    // A missing root gives the same empty map as an empty folder.
    if (!fs::exists(fs::symlink_status(Utf8Path(root)))) return result;
    ListBelow(root, "", result);
    return result;
}

std::string ShownImage(const TRgbaImage& image) {
    return "<png " + std::to_string(image.Width) + "x" + std::to_string(image.Height) + "> " +
           std::string(image.Pixels.begin(), image.Pixels.end());
}

std::map<std::string, std::string> ListTreeReadingPng(const std::string& root) {
    std::map<std::string, std::string> tree = ListTree(root);
    for (auto& [path, bytes] : tree)
        if (pngtest::IsPng(bytes)) bytes = ShownImage(pngtest::ReadPng(bytes));
    return tree;
}

// An empty path gives the root itself, and an unknown component throws instead of returning null.
// "a/b" takes "a", continues at 2, takes "b" and ends at 4, past the size of 3.
const TDirectoryNode* NodeAt(const TDirectoryNode& root, const std::string& path) {
    const TDirectoryNode* node = &root;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string component = path.substr(start, slash - start);
        const TDirectoryNode* next = nullptr;
        // The loop does not stop at a match, so the last of several children with the same text is
        // taken.
        for (const auto& child : node->Children)
            if (child->Text == component) next = child.get();
        if (next == nullptr) throw std::logic_error("no node " + path);
        node = next;
        start = slash + 1;
    }
    return node;
}

} // namespace extracttest
