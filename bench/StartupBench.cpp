#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Start-up: the program's own commands run as processes, each beside the floor, a C program
// that links SDL2 and only starts and stops it (bench/floor/floor.c). The figures are the
// processor time (user and system) and the largest resident set of the process, and the shared
// libraries the dynamic loader maps before main.

namespace {

struct Run {
    bool ok = false;
    double cpuSeconds = 0.0;
    double maxRssMb = 0.0;
};

/// The largest resident set of the process's own image, from the kernel's account of it; -1 if
/// it cannot be read.
double HighWaterMb(pid_t pid)
{
    FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!status) return -1.0;
    double kb = -1.0;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(status);
    return kb / 1024.0;
}

/// Runs the program to its end with stdout on /dev/null. The child is traced only to stop it
/// as it exits, when its high-water mark is read: the resident-set figure of the process's
/// accounting also counts the parent's memory that the child saw before it loaded the program.
Run Spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Run run;
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // Stopped at the exec; then at the exit, still with its memory.
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return run;
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    double highWater = -1.0;
    rusage usage{};
    for (;;) {
        if (wait4(pid, &status, 0, &usage) != pid) return run;
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (WIFSTOPPED(status) && (status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) highWater = HighWaterMb(pid);
        const int signal = WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0;
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && highWater > 0.0;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.maxRssMb = highWater;
    return run;
}

/// The shared libraries the loader maps for the program before it runs (what ldd lists, less
/// the kernel's vDSO, which is no file).
int LibrariesAtStart(const std::string& program)
{
    std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + program + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    int count = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe))
        if (!std::strstr(line, "linux-vdso")) ++count;
    return pclose(pipe) == 0 ? count : -1;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv)
{
    double cpu = 0.0, rss = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        Run run = Spawn(argv);
        if (!run.ok) {
            state.SkipWithError(("cannot run " + argv[0]).c_str());
            return;
        }
        cpu += run.cpuSeconds;
        rss = std::max(rss, run.maxRssMb);
        ++runs;
    }
    state.counters["cpu_ms"] = cpu * 1e3 / static_cast<double>(runs);
    state.counters["max_rss_mb"] = rss;
    state.counters["libraries"] = LibrariesAtStart(argv[0]);
}

} // namespace

static void BM_StartupVersion(benchmark::State& state) { Measure(state, {SPYGLASS_BINARY, "--version"}); }
BENCHMARK(BM_StartupVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_StartupSimLevel1For31Frames(benchmark::State& state)
{
    Measure(state, {SPYGLASS_BINARY, "sim", SPYGLASS_BENCH_DIR "/floor/Level1-31-frames.json"});
}
BENCHMARK(BM_StartupSimLevel1For31Frames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of both.
static void BM_StartupFloor(benchmark::State& state) { Measure(state, {SPYGLASS_FLOOR}); }
BENCHMARK(BM_StartupFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
