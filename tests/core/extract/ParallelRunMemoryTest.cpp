// Runs out of memory at every allocation a run makes, on whichever thread
// makes it. The global allocation functions are replaced for this program
// alone, so that the other extraction tests keep the ordinary ones.

#include "core/archive/FileErrors.h"
#include "core/extract/ExtractEngine.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

// While armed, the allocation that brings the count to zero fails, and with
// FailAfter every later one too.
std::atomic<bool> gArmed{false};
std::atomic<long> gCountdown{0};
std::atomic<bool> gFailAfter{false};
std::atomic<bool> gFailed{false};

void* Allocate(std::size_t size) noexcept {
    if (gArmed.load()) {
        const long left = --gCountdown;
        if (left == 0 || (left < 0 && gFailAfter.load())) {
            gFailed = true;
            return nullptr;
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* memory = Allocate(size)) return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace {

namespace fs = std::filesystem;

using extracttest::ListTree;
using extracttest::NodeAt;
using extracttest::TOpenArchive;
using Tree = std::map<std::string, std::string>;

// Four folders, one entry passed over and one that fails (KeepGoing), so that
// every thread has passed-over entries and failures to report.
const std::vector<rcftest::FileDescription> kFiles = {
    {"top\\a\\1", "one", 0},   {"top\\b\\2", "two", 0},   {"top\\c\\3", "three", 0},
    {"top\\d\\4", "four", 0},  {"top\\a\\5", "five", 0},  {"top\\b\\..\\..\\6", "six", 0},
    {"top\\c\\7", "seven", 0}, {"top\\d\\8", "eight", 0}, {"top\\b\\9", "nine", 0},
};
constexpr std::int32_t kBlocked = 2; // top\c\3, a folder stands in its place

enum class TKind { Files, Directory };

struct TCase {
    unsigned Jobs;
    TKind Kind;
    bool FailAfter; // every allocation from the chosen one on fails, not only it
};

std::string Trace(const TCase& c) {
    return std::string(c.Kind == TKind::Files ? "files" : "directory") + ", jobs " + std::to_string(c.Jobs) +
           (c.FailAfter ? ", all from then on" : ", one");
}

// The tree a run leaves that met no shortage of memory.
Tree Whole(TKind kind) {
    const std::string prefix = kind == TKind::Files ? "top/" : "";
    Tree tree;
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        if (static_cast<std::int32_t>(i) == kBlocked || i == 5) continue;
        std::string host = kFiles[i].Name.substr(4);
        std::replace(host.begin(), host.end(), '\\', '/');
        tree[prefix + host] = kFiles[i].Data;
    }
    return tree;
}

Tree PlainFiles(const std::string& out) {
    Tree files;
    for (const auto& [path, contents] : ListTree(out))
        if (contents != "<dir>") files[path] = contents;
    return files;
}

// The n-th allocation after the start of a run fails, for n = 1, 2, ... until
// a run makes fewer than n. Each run ends either complete or with the
// shortage of memory itself, in the calling thread; none ends the process.
TEST(ParallelRunMemory, RunningOutOfMemoryAnywhereEndsTheRunWithBadAllocInTheCaller) {
    TOpenArchive archive(kFiles);
    const TDirectoryNode* top = NodeAt(archive.Root(), "top");
    const std::vector<TCase> cases = {{4, TKind::Files, false}, {4, TKind::Directory, false},
                                      {4, TKind::Files, true},  {4, TKind::Directory, true},
                                      {1, TKind::Files, false}, {1, TKind::Directory, false},
                                      {1, TKind::Files, true},  {1, TKind::Directory, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(Trace(c));
        const std::string out = archive.Target("out");
        const std::string prefix = c.Kind == TKind::Files ? "top/" : "";
        long outOfMemory = 0;
        bool completed = false;
        for (long n = 1; !completed; ++n) {
            ASSERT_LT(n, 100000) << "no run got through";
            fs::remove_all(out);
            fs::create_directories(out + "/" + prefix + "c/3");
            TExtractRunOptions options;
            options.KeepGoing = true;
            options.Jobs = c.Jobs;
            TExtractReport report;
            std::vector<std::string> texts;
            const TStepProgress callback = [&texts](const std::string& text) {
                texts.push_back(text);
                return false;
            };
            bool badAlloc = false;
            bool otherException = false;
            gCountdown = n;
            gFailAfter = c.FailAfter;
            gFailed = false;
            gArmed = true;
            try {
                if (c.Kind == TKind::Files) {
                    ExtractFilesTo(archive.Reader(), out, callback, report, options);
                } else {
                    TDirectoryExtraction extraction(archive.Reader(), callback, options);
                    extraction.ExtractTo(top, out, report);
                }
            } catch (const std::bad_alloc&) {
                badAlloc = true;
            } catch (...) {
                otherException = true;
            }
            gArmed = false;

            ASSERT_FALSE(otherException) << "allocation " << n;
            if (badAlloc) {
                // Only an allocation that failed can have raised it.
                ASSERT_TRUE(gFailed.load()) << "allocation " << n;
                ++outOfMemory;
                continue;
            }
            // A run that met the failure on the way and got through all the
            // same (a thread left unstarted, a sort without its buffer)
            // still writes everything.
            EXPECT_EQ(PlainFiles(out), Whole(c.Kind)) << "allocation " << n;
            EXPECT_EQ(report.Written, 7) << "allocation " << n;
            EXPECT_EQ(texts.size(), 8u) << "allocation " << n;
            ASSERT_EQ(report.PassedOver.size(), 1u) << "allocation " << n;
            EXPECT_EQ(report.PassedOver[0].Index, 5);
            ASSERT_EQ(report.Failures.size(), 1u) << "allocation " << n;
            EXPECT_EQ(report.Failures[0].Index, kBlocked);
            completed = !gFailed.load();
        }
        // The sweep reached the run's allocations at all.
        EXPECT_GT(outOfMemory, 0);
    }
}

} // namespace
