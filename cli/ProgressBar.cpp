#include "cli/ProgressBar.h"

#include "cli/CliOutput.h"
#include "cli/CliText.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A terminal redraws slower than small files are written: at most this often.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kBarWidth = 24;

std::size_t TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string FitToWidth(std::string_view utf8, std::size_t width) {
    const auto characters = static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuationByte(c); }));
    if (characters <= width) return std::string(utf8);
    if (width == 0) return {};
    // Drop characters from the front, then mark the cut with one ellipsis.
    std::size_t drop = characters - width + 1;
    std::size_t start = 0;
    while (drop > 0) {
        ++start;
        while (start < utf8.size() && IsContinuationByte(utf8[start]))
            ++start;
        --drop;
    }
    return "\u2026" + std::string(utf8.substr(start));
}

TProgressBar::TProgressBar(bool enabled, std::int64_t total) : FEnabled(enabled), FTotal(total) {}

void TProgressBar::Announce(std::string_view text) {
    ++FAnnounced;
    if (!FEnabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (FAnnounced > 1 && now - FLastDraw < kRedrawInterval) return;
    FLastDraw = now;
    Draw(FAnnounced - 1, text);
}

void TProgressBar::Finish() {
    if (!FEnabled || FFinished) return;
    FFinished = true;
    Draw(FAnnounced, {});
    if (!FEnabled) return;
    try {
        WriteAll(STDERR_FILENO, "\n", 1);
    } catch (...) {
    }
}

void TProgressBar::Draw(std::int64_t done, std::string_view text) {
    const std::size_t filled = FTotal > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(done, FTotal) *
                                                                     std::int64_t{kBarWidth} / FTotal)
                                          : kBarWidth;
    std::string line = "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] " +
                       std::to_string(done) + "/" + std::to_string(FTotal);
    if (!text.empty()) {
        line += ' ';
        const std::size_t used = line.size() - 1; // the \r takes no column
        const std::size_t width = TerminalWidth();
        // One column spare: writing the last one makes some terminals wrap.
        if (used + 1 < width) line += FitToWidth(PrintableText(text), width - used - 1);
    }
    line += "\x1b[K"; // clear what a longer previous line left
    try {
        WriteAll(STDERR_FILENO, line.data(), line.size());
    } catch (...) {
        FEnabled = false; // the terminal went away; the extraction goes on
    }
}
