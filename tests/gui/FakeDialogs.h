/*
 * Stands in for the window's dialogs in tests: a call records what it was given and returns at
 * once, so nothing blocks. Open and save requests take the next answer from a queue the test fills
 * beforehand.
 */
#pragma once

#include "gui/window/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace guitest {

// Answers the window's dialogs from a script and remembers what was asked.
class TFakeDialogs final : public IDialogs {
  public:
    QString OpenFile(QWidget*, const QString& filter, const QString& proposed) override {
        OpenFilters << filter;
        OpenProposals << proposed;
        // With no answer queued, the null string plays the part of a cancelled dialog; the request
        // has been recorded all the same.
        if (OpenAnswers.empty()) return {};
        const QString answer = OpenAnswers.front();
        OpenAnswers.pop_front();
        return answer;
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
        // Folder requests have no queue, so they always come back without a folder.
        return {};
    }
    void PlainMessage(QWidget*, const QString& text) override { PlainMessages << text; }
    void ErrorMessage(QWidget*, const QString& text) override { ErrorMessages << text; }

    std::deque<QString> OpenAnswers, SaveAnswers;
    QStringList OpenFilters, OpenProposals, SaveProposals, FolderStarts, PlainMessages, ErrorMessages;
};

} // namespace guitest
