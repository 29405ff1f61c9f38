// The question about an existing file: asked on a worker, answered on the
// thread that owns it, while the worker waits; an answer for the remaining
// files, a Cancel, and a question that cannot be shown.
#include "gui/jobs/ExistingFileQuestion.h"
#include "tests/gui/QtTestEnvironment.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QCoreApplication>);

constexpr int kPatienceMs = 60000;

using TAnswers = std::vector<std::optional<TExistingFile>>;

// Asks each of `paths` on a worker of its own, one after the other, while
// this thread runs its events; the answers the worker got.
TAnswers AskOnAWorker(TExistingFileQuestion& question, const std::vector<std::string>& paths) {
    std::promise<TAnswers> result;
    std::future<TAnswers> answers = result.get_future();
    std::thread worker([&] {
        TAnswers got;
        for (const std::string& path : paths)
            got.push_back(question.Ask(path));
        result.set_value(got);
    });
    const bool done = QTest::qWaitFor(
        [&] { return answers.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kPatienceMs);
    if (!done) question.Cancel();
    worker.join();
    EXPECT_TRUE(done) << "the worker never got its answers";
    return answers.get();
}

TEST(ExistingFileQuestion, TheUserIsAskedOnTheOwnerThreadWhileTheWorkerWaits) {
    const QThread* owner = QThread::currentThread();
    std::vector<std::string> asked;
    bool onOwner = true;
    TExistingFileQuestion question([&](const std::string& path) {
        onOwner = onOwner && QThread::currentThread() == owner;
        asked.push_back(path);
        static const TExistingFile kChoices[] = {TExistingFile::Skip, TExistingFile::KeepBoth,
                                                 TExistingFile::Replace};
        return TExistingFileAnswer{kChoices[(asked.size() - 1) % 3], false};
    });
    const TAnswers answers = AskOnAWorker(question, {"/d/a.txt", "/d/b.txt", "/d/c.txt"});
    EXPECT_TRUE(onOwner);
    EXPECT_EQ(asked, (std::vector<std::string>{"/d/a.txt", "/d/b.txt", "/d/c.txt"}));
    EXPECT_EQ(answers, (TAnswers{TExistingFile::Skip, TExistingFile::KeepBoth, TExistingFile::Replace}));
}

TEST(ExistingFileQuestion, AnAnswerForTheRemainingFilesIsGivenWithoutAskingAgain) {
    struct TCase {
        TExistingFileAnswer First;
        TAnswers Expected;
        int TimesAsked;
    };
    const TCase cases[] = {
        {{TExistingFile::KeepBoth, true},
         {TExistingFile::KeepBoth, TExistingFile::KeepBoth, TExistingFile::KeepBoth},
         1},
        {{TExistingFile::Skip, false},
         {TExistingFile::Skip, TExistingFile::Replace, TExistingFile::Replace},
         3},
        // Cancel for the remaining files is no answer to keep: the run stops.
        {{std::nullopt, true}, {std::nullopt, TExistingFile::Replace, TExistingFile::Replace}, 3},
    };
    for (const TCase& c : cases) {
        int timesAsked = 0;
        TExistingFileQuestion question([&](const std::string&) {
            return ++timesAsked == 1 ? c.First : TExistingFileAnswer{TExistingFile::Replace, false};
        });
        EXPECT_EQ(AskOnAWorker(question, {"a", "b", "c"}), c.Expected);
        EXPECT_EQ(timesAsked, c.TimesAsked);
    }
}

TEST(ExistingFileQuestion, CancelWakesAWaitingWorkerAndAnswersEveryLaterQuestionWithAStop) {
    int shown = 0;
    TExistingFileQuestion* asking = nullptr;
    // The run is cancelled while the user is asked, as a dialog's event loop
    // would run a Cancel: the answer that comes after it counts for nothing.
    TExistingFileQuestion question([&](const std::string&) {
        ++shown;
        asking->Cancel();
        return TExistingFileAnswer{TExistingFile::Replace, true};
    });
    asking = &question;
    EXPECT_EQ(AskOnAWorker(question, {"a", "b"}), (TAnswers{std::nullopt, std::nullopt}));
    EXPECT_EQ(shown, 1);

    // Cancelled before anything is asked: nothing is shown at all.
    bool asked = false;
    TExistingFileQuestion cancelled([&](const std::string&) {
        asked = true;
        return TExistingFileAnswer{TExistingFile::Replace, false};
    });
    cancelled.Cancel();
    EXPECT_EQ(AskOnAWorker(cancelled, {"a"}), (TAnswers{std::nullopt}));
    EXPECT_FALSE(asked);
}

TEST(ExistingFileQuestion, AQuestionThatCannotBeShownStopsTheRun) {
    TExistingFileQuestion question([](const std::string&) -> TExistingFileAnswer { throw std::bad_alloc(); });
    EXPECT_EQ(AskOnAWorker(question, {"a"}), (TAnswers{std::nullopt}));
}

} // namespace
