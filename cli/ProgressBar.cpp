#include "cli/ProgressBar.h"

#include "cli/CliOutput.h"
#include "cli/CliText.h"
#include "core/archive/NameCodec.h"
#include "core/platform/PlatformConsole.h"

#include <algorithm>
#include <vector>

namespace {

// A terminal redraws slower than small files are written: at most this often.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kBarWidth = 24;

std::size_t TerminalWidth() {
    constexpr std::size_t kUsualWidth = 80;
    return TerminalColumns(kStandardError).value_or(kUsualWidth);
}

// Where each character of `utf8` starts, and its end last; a byte that is no
// UTF-8 counts as one character.
std::vector<std::size_t> CharacterBounds(std::string_view utf8) {
    std::vector<std::size_t> bounds;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        bounds.push_back(pos);
        if (!DecodeUtf8(utf8, pos)) ++pos;
    }
    bounds.push_back(utf8.size());
    return bounds;
}

} // namespace

std::string FitToWidth(std::string_view utf8, std::size_t width) {
    const std::vector<std::size_t> bounds = CharacterBounds(utf8);
    const std::size_t characters = bounds.size() - 1;
    if (characters <= width) return std::string(utf8);
    if (width == 0) return {};
    // Drop characters from the front, then mark the cut with one ellipsis.
    return "\u2026" + std::string(utf8.substr(bounds[characters - width + 1]));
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
        WriteAll(kStandardError, "\n", 1);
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
        WriteAll(kStandardError, line.data(), line.size());
    } catch (...) {
        FEnabled = false; // the terminal went away; the extraction goes on
    }
}
