#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/sim/ScenarioRunner.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPYGLASS_SOAK_ASAN 1
#endif
#endif
#ifdef SPYGLASS_SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

struct Memory {
    std::int64_t residentBytes = 0;
    std::int64_t heapBytes = 0;
};

/// The process's resident set and the bytes it has allocated and not freed. Freed memory goes
/// back first (the sanitizer's quarantine included), so a flat program reads flat.
Memory Measure()
{
#ifdef SPYGLASS_SOAK_ASAN
    __sanitizer_purge_allocator();
#else
    malloc_trim(0);
#endif
    Memory m;
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    m.residentBytes = static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE);
#ifdef SPYGLASS_SOAK_ASAN
    m.heapBytes = static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    struct mallinfo2 info = mallinfo2();
    m.heapBytes = static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
    return m;
}

long SoakFrames()
{
    const char* env = std::getenv("SPYGLASS_SOAK_FRAMES");
    long frames = env ? std::strtol(env, nullptr, 10) : 0;
    return frames > 0 ? frames : 4000;
}

} // namespace

// The shipped demo played again and again in one process (SPYGLASS_SOAK_FRAMES frames in all,
// 4,000 by default; see docs/fuzzing.md): every run replays the first bit for bit, and what the
// process holds after the first run is what it holds at the end. The sanitizer build checks
// for leaks at exit as well.
TEST(DemoSoak, TheDemoPlayedInALoopReplaysAndKeepsMemoryFlat)
{
    const std::filesystem::path demo = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content/scenarios/demo.json";
    spy::sim::Outcome first = spy::sim::RunScenarioFile(demo);
    ASSERT_EQ(first.exitCode, 0) << first.error;
    const long framesPerRun = first.report["frames"].get<long>();
    ASSERT_GT(framesPerRun, 1000) << "the demo plays three levels";
    const Memory start = Measure();

    const long target = SoakFrames();
    long frames = framesPerRun, runs = 1;
    while (frames < target) {
        spy::sim::Outcome again = spy::sim::RunScenarioFile(demo);
        ASSERT_EQ(again.exitCode, 0) << again.error;
        ASSERT_EQ(again.report, first.report) << "run " << runs + 1 << " differs from the first";
        frames += framesPerRun;
        ++runs;
    }
    const Memory end = Measure();

    std::printf("soak: %ld runs, %ld frames; resident %.1f MB -> %.1f MB, heap %.1f KB -> %.1f KB\n", runs, frames,
                static_cast<double>(start.residentBytes) / 1e6, static_cast<double>(end.residentBytes) / 1e6,
                static_cast<double>(start.heapBytes) / 1e3, static_cast<double>(end.heapBytes) / 1e3);
    ::testing::Test::RecordProperty("residentStart", std::to_string(start.residentBytes));
    ::testing::Test::RecordProperty("residentEnd", std::to_string(end.residentBytes));
    ::testing::Test::RecordProperty("heapStart", std::to_string(start.heapBytes));
    ::testing::Test::RecordProperty("heapEnd", std::to_string(end.heapBytes));
    // Nothing is kept from one run to the next, where a leak of one small object per frame
    // would show as tens of KB a run. The sanitizer counts live bytes exactly. The C library's
    // figure also moves with its free lists, by about 100 bytes a run over a million frames.
    // The sanitizer's own records (the stack of every allocation site, shadow memory) grow its
    // resident set towards a plateau: about 3 MB in the first few runs, 16 MB in a hundred and
    // 18 MB in a thousand, against 0.4 MB without it.
#ifdef SPYGLASS_SOAK_ASAN
    EXPECT_LT(end.heapBytes - start.heapBytes, 4 * 1024);
    EXPECT_LT(end.residentBytes - start.residentBytes, 32 * 1024 * 1024);
#else
    EXPECT_LT(end.heapBytes - start.heapBytes, 32 * 1024 + 512 * runs);
    EXPECT_LT(end.residentBytes - start.residentBytes, 4 * 1024 * 1024);
#endif
}
