/*
 * Supplies the surroundings of extraction tests: an archive written into a temporary folder and
 * opened, a step callback that records its texts and can ask for a stop, a listing of a directory
 * as a map, and a node tree built from a reader's entry names. The tree comes from a plain loop
 * over the names instead of ForceDirectoryNode, and NodeAt then finds nodes in it by a path with
 * forward slashes.
 */
#include "tests/extract/ExtractFixture.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace extracttest {

TOpenArchive::TOpenArchive(const std::vector<rcftest::FileSpec>& files)
    : TOpenArchive(rcftest::BuildSimple(files)) {}

// FSandbox is computed from FDir, so FDir has to be declared before it in the class. The archive
// lies beside the sandbox, not in it, so a listing of the sandbox holds only what a test put
// there.
TOpenArchive::TOpenArchive(const std::string& archiveBytes) : FSandbox(FDir.File("sandbox")) {
    fs::create_directory(FSandbox);
    rcftest::WriteBytes(FDir.File("test.rcf"), archiveBytes);
    FReader.Open(FDir.File("test.rcf"));
}

// The callback captures this recorder by pointer, so the recorder must outlive it.
TStepProgress TRecorder::Callback() {
    return [this](const std::string& text) {
        Texts.push_back(text);
        // The count includes the text just stored: an FStopAt of 2 asks for a stop on the second
        // call, and 0 never asks.
        return FStopAt != 0 && Texts.size() == FStopAt;
    };
}

std::map<std::string, std::string> ListTree(const std::string& root) {
    std::map<std::string, std::string> result;
    if (!fs::exists(fs::symlink_status(root))) return result;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        // Links are tested first because is_directory follows them and would report a link to a
        // folder as a folder.
        if (entry.is_symlink())
            result[relative] = "<link>";
        else if (entry.is_directory())
            result[relative] = "<dir>";
        else
            result[relative] = rcftest::ReadBytes(entry.path().string());
    }
    return result;
}

std::unique_ptr<TDirectoryNode> FileEntries(const TRcfReader& reader, const std::string& rootText) {
    auto root = std::make_unique<TDirectoryNode>();
    root->Text = rootText;
    for (std::int32_t index = 0; index < reader.Count(); ++index) {
        const std::string name = reader.FileName(index);
        TDirectoryNode* node = root.get();
        std::size_t start = 0;
        // For "a\b\c.txt" the loop handles "a" and "b" and leaves `node` at "b". The rest after
        // the last backslash is the file's own name and makes no node.
        for (std::size_t slash = name.find('\\'); slash != std::string::npos;
             slash = name.find('\\', start)) {
            const std::string component = name.substr(start, slash - start);
            TDirectoryNode* next = nullptr;
            for (const auto& child : node->Children)
                if (child->Text == component) next = child.get();
            if (next == nullptr) {
                auto child = std::make_unique<TDirectoryNode>();
                child->Text = component;
                child->Parent = node;
                // Row must be read before the push_back below, while the child count is still the
                // new node's position.
                child->Row = static_cast<std::int32_t>(node->Children.size());
                next = child.get();
                node->Children.push_back(std::move(child));
            }
            node = next;
            start = slash + 1;
        }
        // A folder that holds no file directly keeps a null list, not an empty one. Indices are
        // appended in ascending order.
        if (!node->Entries) node->Entries = std::make_unique<std::vector<std::int32_t>>();
        node->Entries->push_back(index);
    }
    return root;
}

// An empty path gives the root. A missing component throws, so a mistyped path in a test fails
// with its name instead of returning null.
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
        // After the last component this is past the end of the path, which ends the loop.
        start = slash + 1;
    }
    return node;
}

} // namespace extracttest
