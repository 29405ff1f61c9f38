#include "cli/ArchiveArguments.h"
#include "cli/ArchiveFolders.h"
#include "cli/CliCommands.h"
#include "cli/CliText.h"
#include "core/archive/NameCodec.h"

#include <vector>

namespace {

TExitCode TreeOf(const std::string& path, const std::string& heading, const TTreeOptions& options) {
    TArchive archive;
    archive.SetCodePage(options.Encoding);
    archive.Load(path);
    TStdout out;
    out.Write(heading);
    struct TPending {
        const TDirectoryNode* Node;
        std::size_t Depth;
    };
    // Pre-order with an explicit stack (children pushed in reverse), which is
    // the order in which the window's tree shows its fully expanded nodes.
    std::vector<TPending> pending{{archive.Root(), 0}};
    while (!pending.empty()) {
        const TPending current = pending.back();
        pending.pop_back();
        const TDirectoryNode& node = *current.Node;
        const std::size_t files = node.Entries ? node.Entries->size() : 0;
        // The root's text is the host file name, already UTF-8; every other
        // text is a component of archive names.
        const std::string text = node.Parent == nullptr ? node.Text : archive.Names().Text(node.Text);
        out.Write(std::string(2 * current.Depth, ' '));
        out.Write(PrintableText(text));
        out.Write(" (" + std::to_string(files) + ")\n");
        for (auto child = node.Children.rbegin(); child != node.Children.rend(); ++child)
            pending.push_back({child->get(), current.Depth + 1});
    }
    out.Flush();
    return TExitCode::Ok;
}

} // namespace

TExitCode RunTree(const TTreeOptions& options) {
    const TArchiveArguments arguments = ArchivesOfArguments(options.Archives);
    const bool several = arguments.Archives.size() > 1;
    std::size_t shown = 0;
    return RunEachArchive(arguments, [&](const std::string& path, std::size_t) {
        const TExitCode status = TreeOf(path, several ? ArchiveHeading(path, shown) : std::string(), options);
        ++shown;
        return status;
    });
}
