#pragma once

#include "core/extract/ExtractEngine.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// The user's answer about one existing file: what to do with it (nothing to
// stop the run), and whether the same goes for every later one of the run.
struct TExistingFileAnswer {
    std::optional<TExistingFile> Choice;
    bool ForRemaining = false;
};

// The question about a file that exists already, asked on an extraction's
// worker and answered on the thread that owns this object, the window's,
// while the worker waits. An answer for the remaining files is given to every
// later question of the run without asking again; nothing is kept across runs.
class TExistingFileQuestion final : public QObject {
  public:
    // Asks the user on the owner thread; `hostPath` is UTF-8.
    using TAskUser = std::function<TExistingFileAnswer(const std::string& hostPath)>;

    explicit TExistingFileQuestion(TAskUser askUser, QObject* parent = nullptr);

    // On the worker: waits for the answer. Nothing, which stops the run, once
    // Cancel was called.
    std::optional<TExistingFile> Ask(const std::string& hostPath);
    // On any thread: the question waiting, and every later one, is answered
    // with a stop.
    void Cancel();

  private:
    void AskOnOwnerThread(const std::string& hostPath, unsigned question);

    TAskUser FAskUser;
    std::mutex FLock;
    std::condition_variable FAnswered;
    // The number of the question asked last and of the one answered last.
    unsigned FAsked = 0;
    unsigned FAnsweredQuestion = 0;
    std::optional<TExistingFile> FChoice;
    std::optional<TExistingFile> FForRemaining;
    bool FCancelled = false;
};
