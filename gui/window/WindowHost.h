#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class IDialogs;
class QWidget;
class TArchive;
struct TDirectoryNode;

// What the window's controllers ask of the frame that puts them together.
class IWindowHost {
  public:
    // The window: the parent of dialogs, and its outer size places panels.
    virtual QWidget& Window() = 0;
    virtual IDialogs& Dialogs() = 0;
    // The files of one archive, ascending entry indices.
    struct TArchiveEntries {
        const TArchive* Archive = nullptr;
        std::vector<std::int32_t> Entries;
    };

    // The archive the commands act on: that of the file selected in the
    // list, else that of the folder selected in the tree, else the first
    // loaded; null while none is loaded (also while one loads).
    virtual const TArchive* LoadedArchive() const = 0;
    // Every archive loaded, in the order the tree shows them.
    virtual std::vector<const TArchive*> LoadedArchives() const = 0;
    // The loaded archive whose tree holds `node`, or null.
    virtual const TArchive* ArchiveOf(const TDirectoryNode* node) const = 0;
    virtual const TDirectoryNode* SelectedFolder() const = 0;
    // The entry index of the file selected in the list, or -1.
    virtual std::int32_t SelectedEntry() const = 0;
    // Every file selected in the list, in ascending entry-index order.
    virtual std::vector<std::int32_t> SelectedEntries() const = 0;
    // The same, archive by archive in the order the tree shows them.
    virtual std::vector<TArchiveEntries> SelectedFiles() const = 0;
    // The folder whose files the list shows, the names being relative to it;
    // null while it shows the matches of every folder, named from the root.
    virtual const TDirectoryNode* ListedFolder() const = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // The status line shows the list's count again: "%d files", or "N of M
    // files" while a filter narrows the list.
    virtual void ShowFileCount() = 0;
    // The status line says `text` after a run that wrote into `folder`, and
    // its "Open folder" button shows that folder in the file manager.
    virtual void ShowExtractedTo(const QString& text, const QString& folder) = 0;
    // The plain message box.
    virtual void ShowPlainMessage(const QString& text) = 0;
    // The error display: the message with the full-stop rule, in the error
    // box, and below it `detail` (ErrorDetailOf), when not empty.
    virtual void ShowError(const std::string& message, const std::string& detail) noexcept = 0;
    // A job has started or ended: the commands that depend on it follow.
    virtual void JobsChanged() = 0;

  protected:
    ~IWindowHost() = default;
};
