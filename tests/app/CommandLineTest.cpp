// The window program run as a child with DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM taken out of its environment, so that building a QApplication
// would need the toolkit's default platform to reach a display, and fail.
// Cases that do need the QApplication name a headless platform themselves.
#include "core/Version.h"
#include "testing/ChildProcess.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A child that opened a window instead of answering would never end on its own.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr int kTimedOut = -1000;

enum class TDisplay {
    None,
    // The toolkit's own headless platform, for what needs a QApplication.
    Offscreen,
};

struct TRun {
    int ExitCode = -1; // -signal when killed by one, kTimedOut when it never ended
    std::string Out;
    std::string Err;
};

std::vector<std::string> ChildEnvironment(TDisplay display) {
    const std::vector<std::string> removed = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool drop = false;
        for (const std::string& prefix : removed)
            drop = drop || text.rfind(prefix, 0) == 0;
        if (!drop) kept.push_back(text);
    }
    if (display == TDisplay::Offscreen) kept.push_back("QT_QPA_PLATFORM=offscreen");
    return kept;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int WaitFor(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (done == pid) return rcftest::ExitCodeOf(status);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return kTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TRun RunApp(const std::vector<std::string>& args, TDisplay display) {
    rcftest::TempDir capture;
    const std::string out = capture.File("out");
    const std::string err = capture.File("err");
    rcftest::TSpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.Get(), 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(actions.Get(), 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{VS_APP_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> environment = ChildEnvironment(display);
    std::vector<char*> argv = Pointers(all);
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = 0;
    if (posix_spawn(&pid, VS_APP_PATH, actions.Get(), nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " VS_APP_PATH);
    TRun run;
    run.ExitCode = WaitFor(pid);
    run.Out = rcftest::ReadBytes(out);
    run.Err = rcftest::ReadBytes(err);
    return run;
}

std::string Shown(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args)
        text += (text.empty() ? "" : " ") + arg;
    return text;
}

const std::string kVersionLine = std::string("Corvina Vaultscope ") + kProgramVersion + "\n";

TEST(AppCommandLine, VersionAndHelpPrintWithoutADisplay) {
    struct TCase {
        std::vector<std::string> Args;
        std::vector<std::string> Printed; // each found in standard output, in this order
        bool Exact;                       // standard output is Printed and nothing else
    };
    const std::string usage = std::string("Usage: ") + VS_APP_PATH + " [options] [ARCHIVE|FOLDER...]\n";
    const std::vector<std::string> help = {
        usage,        "Looks into RCF archives and extracts them, byte for byte.",
        "-h, --help", "-v, --version",
        "ARCHIVE",    "RCF archives, or folders of them, to open."};
    const std::vector<TCase> cases = {
        {{"--version"}, {kVersionLine}, true},
        {{"-v"}, {kVersionLine}, true},
        {{"--version", "archive.rcf"}, {kVersionLine}, true},
        {{"--help"}, help, false},
        {{"-h"}, help, false},
        // Asking for help comes before opening anything.
        {{"one.rcf", "two.rcf", "--help"}, help, false},
    };
    for (const TCase& c : cases) {
        const TRun run = RunApp(c.Args, TDisplay::None);
        EXPECT_EQ(run.ExitCode, 0) << Shown(c.Args) << ": " << run.Err;
        std::size_t from = 0;
        for (const std::string& printed : c.Printed) {
            const std::size_t at = run.Out.find(printed, from);
            EXPECT_NE(at, std::string::npos) << Shown(c.Args) << ": no \"" << printed << "\" in\n" << run.Out;
            if (at != std::string::npos) from = at + printed.size();
        }
        if (c.Exact) {
            EXPECT_EQ(run.Out, c.Printed.front()) << Shown(c.Args);
        }
        EXPECT_EQ(run.Err, "") << Shown(c.Args);
    }
}

// The toolkit takes its own options (such as -platform) away before the
// program reads the rest, and lists them itself, so lines holding them or
// asking for them still work as documented.
TEST(AppCommandLine, ToolkitOptionsStillReachTheToolkit) {
    struct TCase {
        std::vector<std::string> Args;
        TDisplay Display;
        std::string Printed;
        bool Exact; // standard output is Printed and nothing else
    };
    const std::vector<TCase> cases = {
        {{"-platform", "offscreen", "--version"}, TDisplay::None, kVersionLine, true},
        {{"--version", "-platform", "offscreen"}, TDisplay::None, kVersionLine, true},
        {{"--platform", "offscreen", "-style", "fusion", "-reverse", "--version"},
         TDisplay::None,
         kVersionLine,
         true},
        {{"--help-all"}, TDisplay::Offscreen, "--platform <platformName[:options]>", false},
        {{"-platform", "offscreen", "--help-all"}, TDisplay::None, "--reverse", false},
    };
    for (const TCase& c : cases) {
        const TRun run = RunApp(c.Args, c.Display);
        EXPECT_EQ(run.ExitCode, 0) << Shown(c.Args) << ": " << run.Err;
        EXPECT_NE(run.Out.find(c.Printed), std::string::npos) << Shown(c.Args) << ": " << run.Out;
        if (c.Exact) {
            EXPECT_EQ(run.Out, c.Printed) << Shown(c.Args);
        }
    }
}

TEST(AppCommandLine, WrongUsageIsRefusedWithItsMessage) {
    struct TCase {
        std::vector<std::string> Args;
        TDisplay Display;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        // An option unknown to the program may be the toolkit's, so only the
        // QApplication, which takes the toolkit's away, can refuse it.
        {{"--no-such-option"}, TDisplay::Offscreen, "Unknown option 'no-such-option'."},
        // With no window system at all, nothing could take the toolkit's
        // options: the program refuses an unknown one itself.
        {{"--no-such-option"}, TDisplay::None, "Unknown option 'no-such-option'."},
        {{"-style", "fusion"}, TDisplay::None, "Unknown option"},
        {{"--no-such-option", "--version"}, TDisplay::Offscreen, "Unknown option 'no-such-option'."},
        {{"-platform", "offscreen", "--no-such-option"}, TDisplay::None, "Unknown option 'no-such-option'."},
    };
    for (const TCase& c : cases) {
        const TRun run = RunApp(c.Args, c.Display);
        EXPECT_EQ(run.ExitCode, 1) << Shown(c.Args) << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << Shown(c.Args);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << Shown(c.Args) << ": " << run.Err;
    }
}

} // namespace
