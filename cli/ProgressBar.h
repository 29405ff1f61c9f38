#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The extraction's progress on standard error: a bar, files done of the
// total, and the file being written, redrawn in place on one line. Draws
// nothing when disabled (standard error is no terminal, or --quiet).
class TProgressBar {
  public:
    TProgressBar(bool enabled, std::int64_t total);
    TProgressBar(const TProgressBar&) = delete;
    TProgressBar& operator=(const TProgressBar&) = delete;

    // A file is about to be written; the ones announced before are done.
    void Announce(std::string_view text);
    // Draws the final state and ends the line; only once.
    void Finish();

  private:
    void Draw(std::int64_t done, std::string_view text);

    bool FEnabled;
    bool FFinished = false;
    std::int64_t FTotal;
    std::int64_t FAnnounced = 0;
    std::chrono::steady_clock::time_point FLastDraw;
};

// The start of `utf8` cut to at most `width` characters; a cut name keeps
// its end, which tells more than its folders.
std::string FitToWidth(std::string_view utf8, std::size_t width);
