#pragma once

#include "core/extract/ExtractEngine.h"
#include "gui/window/WindowHost.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IRecentStore;
class QWidget;
class TExistingFileQuestion;
class TExtractJob;
class TJobTracker;
class TProgressPanel;
class TArchive;
struct TDirectoryNode;

// The window's extraction commands: one selected file through the save
// dialog; several selected files, all files or the selected folder through
// the folder dialog, which opens where the last extraction went (kept between
// runs); the whole archive or the selected folder "here", into a new folder
// beside the archive. Each runs as a job on worker threads, as many as the
// machine has cores; the multi-file ones with the progress panel, refreshed
// at screen rate, whose Cancel stops the job before any further file is
// begun, with a question for each file that exists already, asked while the
// job waits, and at their end the count and the folder on the status line.
// With several archives open each command acts on the archive of the
// selection, and All files, or a selection of files of several archives,
// writes each archive into DEST/NAME, NAME being its file name without .rcf
// (NAME (2) for the next of the same name), in one run. One extraction at a
// time.
class TExtractionController final : public QObject {
    Q_OBJECT

  public:
    // How an extraction ended, once the panel is hidden and any error shown.
    struct TEnd {
        // Ran to its end: neither cancelled nor failed.
        bool Completed = false;
        // The entries passed over and the textures written unchanged, as one
        // message; empty when none.
        std::string PassedOver;
    };
    using TDone = std::function<void(const TEnd& end)>;

    // The panel lies on `panelParent`, above the tree and the list. `kept`
    // keeps the last destination.
    TExtractionController(IWindowHost& host, QWidget& panelParent, IRecentStore& kept,
                          QObject* parent = nullptr);
    ~TExtractionController() override;

    void ExtractSelectedFile();
    // The selected files through the folder dialog, each DDS texture among
    // them written as PNG ("name.png"); textures the decoder cannot read are
    // written unchanged and listed with the entries passed over.
    void ExtractSelectedAsPng();
    void ExtractAllFiles();
    void ExtractDirectory();
    void ExtractHere();

    // What the commands do once a destination is chosen. The archive must be
    // loaded and no extraction running. `done` runs at the end (on this
    // thread); without it, a list of entries passed over is shown, and a
    // multi-file run shows where it wrote. The entry's status line:
    // "Extracting NAME...", then the file count.
    void ExtractEntryTo(const TArchive& archive, std::int32_t index, const std::string& path,
                        TDone done = {});
    // Every loaded archive: one into `folder`, several each into its NAME below it.
    void ExtractAllTo(const std::string& folder);
    // The folder of whichever loaded archive holds `node`.
    void ExtractDirectoryTo(const TDirectoryNode* node, const std::string& folder, TDone done = {});
    // The entries (ascending indices) each where a directory extraction of
    // `below` would write it, or with its whole name when `below` is null.
    void ExtractSelectionTo(const TArchive& archive, std::vector<std::int32_t> entries,
                            const TDirectoryNode* below, const std::string& folder, TDone done = {},
                            bool ddsToPng = false);
    // The files of several archives, each with its whole name below its
    // archive's NAME in `folder`; `folders` receives those NAME folders.
    void ExtractFilesOfArchivesTo(const std::vector<IWindowHost::TArchiveEntries>& files,
                                  const std::string& folder, TDone done = {}, bool ddsToPng = false,
                                  std::vector<std::string>* folders = nullptr);

    bool Running() const;
    // Cancel: no further file is begun; the end comes as usual.
    void Cancel();
    // Where the folder dialog opens next time, while that folder exists.
    const QString& LastFolder() const { return FLastFolder; }
    // "N files extracted to PATH".
    static QString ExtractedText(int count, const QString& folder);

  signals:
    // An extraction has ended and its end has been shown.
    void Ended();

  private:
    std::optional<std::string> ChooseDestination();
    void RememberFolder(const std::string& folder);
    bool GuardArchiveLoaded();
    // Every file of `archive` into `folder`.
    void ExtractArchiveTo(const TArchive& archive, const std::string& folder);
    // The selected files through the folder dialog; of several archives into
    // one NAME folder each.
    void ExtractSelectedFilesTo(std::vector<IWindowHost::TArchiveEntries> files, bool ddsToPng);
    // The NAME folder below a destination of each loaded archive, in the order loaded.
    std::vector<std::string> ArchiveFolders() const;
    // A question about existing files for the next multi-file run.
    std::shared_ptr<TExistingFileQuestion> NewQuestion();
    // The options of a run; `ask` the question about existing files, if any.
    TExtractRunOptions Options(const TArchive& archive,
                               std::shared_ptr<TExistingFileQuestion> ask = nullptr) const;
    // Runs `work`; with a panel of `panelMaximum` files unless that is
    // negative. A multi-file run writes below `folder`.
    void Start(std::function<void(const TStepProgress&, TExtractReport&)> work, int panelMaximum, TDone done,
               const std::string& folder = {});
    void Finish(TDone done, const QString& folder);

    IWindowHost& FHost;
    IRecentStore& FKept;
    TProgressPanel* FPanel = nullptr;
    TJobTracker* FTracker = nullptr;
    std::unique_ptr<TExtractJob> FJob;
    // The running multi-file job's question about existing files.
    std::shared_ptr<TExistingFileQuestion> FQuestion;
    QString FLastFolder;
};
