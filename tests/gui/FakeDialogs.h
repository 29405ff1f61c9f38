/*
 * Stands in for the window's dialogs in tests, so that no real box opens and no user is needed. A
 * test queues answers up front, the window asks through IDialogs, and each question is logged
 * before an answer is taken from the front of its queue. An exhausted queue does not fail: the
 * call returns an empty result. The second class passes its calls on to a fake it holds, adding a
 * hook at the error box, so scripts and logs are reached through that member.
 */
#pragma once

#include "gui/window/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace guitest {

// Answers the window's dialogs from a script and remembers what was asked.
class TFakeDialogs final : public IDialogs {
  public:
    // The next scripted answer: several files chosen at once, else one.
    QStringList OpenFiles(QWidget*, const QString& filter, const QString& proposed) override {
        OpenFilters << filter;
        OpenProposals << proposed;
        // Lists queued here go before single answers, whatever order the test queued them in. With
        // {a, b} here and c in OpenAnswers, the first call returns a and b, the second c, the
        // third an empty list.
        if (!OpenSeveralAnswers.empty()) {
            const QStringList answer = OpenSeveralAnswers.front();
            OpenSeveralAnswers.pop_front();
            return answer;
        }
        if (OpenAnswers.empty()) return {};
        const QString answer = OpenAnswers.front();
        OpenAnswers.pop_front();
        // Wraps the one name in a list, so a queued empty string gives a list of one empty entry,
        // not an empty list.
        return {answer};
    }
    QString SaveFile(QWidget*, const QString& fileName) override {
        SaveProposals << fileName;
        if (SaveAnswers.empty()) return {};
        // The copy must be taken before pop_front, which destroys the element that front refers
        // to.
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
        // Text and detail are appended together, so the same index in both lists belongs to the
        // same error box.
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
    // The next scripted answer; cancelled when none is left.
    std::optional<TFindRequest> AskFindInFiles(QWidget*, const TFindRequest& last,
                                               bool folderSelected) override {
        // Stores a copy of the request the dialog would start from, paired with the folder flag,
        // even when the answer is a cancel.
        FindStarts.push_back({last, folderSelected});
        if (FindAnswers.empty()) return std::nullopt;
        const std::optional<TFindRequest> answer = FindAnswers.front();
        FindAnswers.pop_front();
        return answer;
    }

    std::deque<QString> OpenAnswers, SaveAnswers, FolderAnswers;
    std::deque<QStringList> OpenSeveralAnswers;
    std::deque<TExistingFileAnswer> ExistingAnswers;
    // A queued nullopt scripts a cancel between other answers; an empty queue gives the same
    // result.
    std::deque<std::optional<TFindRequest>> FindAnswers;
    std::vector<std::pair<TFindRequest, bool>> FindStarts;
    QStringList OpenFilters, OpenProposals, SaveProposals, FolderStarts, PlainMessages, ErrorMessages,
        ErrorDetails, ExistingFiles, OpenedFolders;
};

// For fakes that watch the window at some dialog: every dialog goes to Fake,
// which answers and records it; OnError runs once the error box is recorded,
// while the window is as the error left it.
class TWatchingDialogs : public IDialogs {
  public:
    QStringList OpenFiles(QWidget* parent, const QString& filter, const QString& proposed) override {
        return Fake.OpenFiles(parent, filter, proposed);
    }
    QString SaveFile(QWidget* parent, const QString& fileName) override {
        return Fake.SaveFile(parent, fileName);
    }
    QString ChooseFolder(QWidget* parent, const QString& startFolder) override {
        return Fake.ChooseFolder(parent, startFolder);
    }
    void PlainMessage(QWidget* parent, const QString& text) override { Fake.PlainMessage(parent, text); }
    void ErrorMessage(QWidget* parent, const QString& text, const QString& detail) override {
        Fake.ErrorMessage(parent, text, detail);
        // Runs before control returns to the caller, and after recording, so the hook can already
        // read the error from Fake. The test is needed because calling an empty std::function
        // throws.
        if (OnError) OnError();
    }
    TExistingFileAnswer AskExistingFile(QWidget* parent, const QString& path) override {
        return Fake.AskExistingFile(parent, path);
    }
    void OpenFolder(QWidget* parent, const QString& folder) override { Fake.OpenFolder(parent, folder); }
    std::optional<TFindRequest> AskFindInFiles(QWidget* parent, const TFindRequest& last,
                                               bool below) override {
        return Fake.AskFindInFiles(parent, last, below);
    }

    TFakeDialogs Fake;
    std::function<void()> OnError;
};

} // namespace guitest
