#pragma once

#include "gui/window/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace guitest {

// Answers the window's dialogs from a script and remembers what was asked.
class TFakeDialogs final : public IDialogs {
  public:
    // The next scripted answer: several files chosen at once, else one.
    QStringList OpenFiles(QWidget*, const QString& filter, const QString& proposed) override {
        OpenFilters << filter;
        OpenProposals << proposed;
        if (!OpenSeveralAnswers.empty()) {
            const QStringList answer = OpenSeveralAnswers.front();
            OpenSeveralAnswers.pop_front();
            return answer;
        }
        if (OpenAnswers.empty()) return {};
        const QString answer = OpenAnswers.front();
        OpenAnswers.pop_front();
        return {answer};
    }
    QString SaveFile(QWidget*, const QString& fileName) override {
        SaveProposals << fileName;
        if (SaveAnswers.empty()) return {};
        const QString answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        return answer;
    }
    QString ChooseFolder(QWidget*, const QString& startFolder) override {
        FolderStarts << startFolder;
        if (FolderAnswers.empty()) return {};
        const QString answer = FolderAnswers.front();
        FolderAnswers.pop_front();
        return answer;
    }
    void PlainMessage(QWidget*, const QString& text) override { PlainMessages << text; }
    void ErrorMessage(QWidget*, const QString& text, const QString& detail) override {
        ErrorMessages << text;
        ErrorDetails << detail;
    }
    // The next scripted answer; Cancel when none is left.
    TExistingFileAnswer AskExistingFile(QWidget*, const QString& path) override {
        ExistingFiles << path;
        if (ExistingAnswers.empty()) return {};
        const TExistingFileAnswer answer = ExistingAnswers.front();
        ExistingAnswers.pop_front();
        return answer;
    }

    void OpenFolder(QWidget*, const QString& folder) override { OpenedFolders << folder; }

    std::deque<QString> OpenAnswers, SaveAnswers, FolderAnswers;
    std::deque<QStringList> OpenSeveralAnswers;
    std::deque<TExistingFileAnswer> ExistingAnswers;
    QStringList OpenFilters, OpenProposals, SaveProposals, FolderStarts, PlainMessages, ErrorMessages,
        ErrorDetails, ExistingFiles, OpenedFolders;
};

} // namespace guitest
