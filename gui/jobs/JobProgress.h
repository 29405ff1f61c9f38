#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// What a job's worker tells the window while it runs: the item it works on
// and how many it has begun. The worker writes for every item; the window
// reads at screen rate, so an item costs a short lock and no widget update.
class TJobProgress {
  public:
    struct TSnapshot {
        std::string Text;
        std::int64_t Steps = 0;
    };

    // A new item, named by `text`, has begun.
    void Step(const std::string& text) {
        const std::lock_guard lock(FLock);
        FText.assign(text);
        ++FSteps;
    }
    // Names the work without counting an item.
    void SetText(const std::string& text) {
        const std::lock_guard lock(FLock);
        FText.assign(text);
    }
    TSnapshot Snapshot() const {
        const std::lock_guard lock(FLock);
        return {FText, FSteps};
    }

  private:
    mutable std::mutex FLock;
    std::string FText;
    std::int64_t FSteps = 0;
};
