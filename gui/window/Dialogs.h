#pragma once

#include "gui/jobs/ExistingFileQuestion.h"
#include "gui/window/FindInFilesDialog.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The application's title: the program's name and the caption of every
// message box it shows.
inline const QString kApplicationTitle = QStringLiteral("Corvina Vaultscope");

// Every modal dialog and message box of the window goes through here, so that
// tests can answer them without a screen. Paths are full host paths; an empty
// result means the user cancelled.
class IDialogs {
  public:
    virtual ~IDialogs() = default;

    // Archives to open, one or several, with the one name filter given;
    // `proposed` (may be empty) is preselected. Empty when cancelled.
    virtual QStringList OpenFiles(QWidget* parent, const QString& filter, const QString& proposed) = 0;
    // A file to write, proposing `fileName`; asks before an existing file is
    // replaced and accepts only a path whose folder exists.
    virtual QString SaveFile(QWidget* parent, const QString& fileName) = 0;
    // A folder, opening at `startFolder` when it exists; no trailing separator.
    virtual QString ChooseFolder(QWidget* parent, const QString& startFolder) = 0;
    // The plain message box: application title, no icon, one OK.
    virtual void PlainMessage(QWidget* parent, const QString& text) = 0;
    // The error display's box: application title, stop icon, one OK; the
    // system's reason and the file, when known, below the text as `detail`.
    virtual void ErrorMessage(QWidget* parent, const QString& text, const QString& detail) = 0;
    // A file that an extraction is about to write exists already at `path`:
    // Overwrite, Skip, Keep both or Cancel, and whether the answer goes for
    // the remaining files of the run too.
    virtual TExistingFileAnswer AskExistingFile(QWidget* parent, const QString& path) = 0;
    // Shows `folder` in the desktop's file manager.
    virtual void OpenFolder(QWidget* parent, const QString& folder) = 0;
    // What Find in files looks for, starting from `last`; nothing when
    // cancelled. Below the folder is offered only when one is selected.
    virtual std::optional<TFindRequest> AskFindInFiles(QWidget* parent, const TFindRequest& last,
                                                       bool folderSelected) = 0;
};

// The real dialogs of the toolkit.
class TQtDialogs : public IDialogs {
  public:
    QStringList OpenFiles(QWidget* parent, const QString& filter, const QString& proposed) override;
    QString SaveFile(QWidget* parent, const QString& fileName) override;
    QString ChooseFolder(QWidget* parent, const QString& startFolder) override;
    void PlainMessage(QWidget* parent, const QString& text) override;
    void ErrorMessage(QWidget* parent, const QString& text, const QString& detail) override;
    TExistingFileAnswer AskExistingFile(QWidget* parent, const QString& path) override;
    void OpenFolder(QWidget* parent, const QString& folder) override;
    std::optional<TFindRequest> AskFindInFiles(QWidget* parent, const TFindRequest& last,
                                               bool folderSelected) override;
};
