#include "tests/core/extract/ExtractFixture.h"

#include "testing/PngReader.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace extracttest {

TOpenArchive::TOpenArchive(const std::vector<rcftest::FileDescription>& files, ECodePage page)
    : TOpenArchive(rcftest::BuildSimple(files), page) {}

TOpenArchive::TOpenArchive(const std::string& archiveBytes, ECodePage page) : FSandbox(FDir.File("sandbox")) {
    fs::create_directory(FSandbox);
    rcftest::WriteBytes(FDir.File("test.rcf"), archiveBytes);
    FArchive.SetCodePage(page);
    FArchive.Load(FDir.File("test.rcf"));
}

TStepProgress TRecorder::Callback() {
    return [this](const std::string& text) {
        Texts.push_back(text);
        return FStopAt != 0 && Texts.size() == FStopAt;
    };
}

std::map<std::string, std::string> ListTree(const std::string& root) {
    std::map<std::string, std::string> result;
    if (!fs::exists(fs::symlink_status(root))) return result;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        if (entry.is_symlink())
            result[relative] = "<link>";
        else if (entry.is_directory())
            result[relative] = "<dir>";
        else
            result[relative] = rcftest::ReadBytes(entry.path().string());
    }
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

const TDirectoryNode* NodeAt(const TDirectoryNode& root, const std::string& path) {
    const TDirectoryNode* node = &root;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string component = path.substr(start, slash - start);
        const TDirectoryNode* next = nullptr;
        for (const auto& child : node->Children)
            if (child->Text == component) next = child.get();
        if (next == nullptr) throw std::logic_error("no node " + path);
        node = next;
        start = slash + 1;
    }
    return node;
}

} // namespace extracttest
