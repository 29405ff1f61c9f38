#include "gui/jobs/ExistingFileQuestion.h"

TExistingFileQuestion::TExistingFileQuestion(TAskUser askUser, QObject* parent)
    : QObject(parent), FAskUser(std::move(askUser)) {}

std::optional<TExistingFile> TExistingFileQuestion::Ask(const std::string& hostPath) {
    std::unique_lock lock(FLock);
    if (FCancelled) return std::nullopt;
    if (FForRemaining) return FForRemaining;
    const unsigned question = ++FAsked;
    QMetaObject::invokeMethod(
        this, [this, hostPath, question] { AskOnOwnerThread(hostPath, question); }, Qt::QueuedConnection);
    FAnswered.wait(lock, [&] { return FCancelled || FAnsweredQuestion == question; });
    if (FAnsweredQuestion != question) return std::nullopt;
    return FChoice;
}

void TExistingFileQuestion::Cancel() {
    const std::lock_guard lock(FLock);
    FCancelled = true;
    FAnswered.notify_all();
}

void TExistingFileQuestion::AskOnOwnerThread(const std::string& hostPath, unsigned question) {
    {
        const std::lock_guard lock(FLock);
        if (FCancelled) return;
    }
    // Not under the lock: the dialog runs the owner thread's events meanwhile.
    TExistingFileAnswer answer;
    try {
        answer = FAskUser(hostPath);
    } catch (...) {
        // A question that cannot be shown stops the run rather than guess.
        answer = {};
    }
    const std::lock_guard lock(FLock);
    // Cancelled while the user was asked: the run stops whatever the answer.
    if (FCancelled) return;
    FChoice = answer.Choice;
    if (answer.ForRemaining && answer.Choice) FForRemaining = answer.Choice;
    FAnsweredQuestion = question;
    FAnswered.notify_all();
}
