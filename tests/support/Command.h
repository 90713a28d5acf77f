#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace spytest {

/// How a child process ended.
struct CommandResult {
    /// The exit status, or -1 when it did not exit by itself (a signal, or killed at the time-out).
    int status = -1;
    /// True when the time-out ran out and the process was killed.
    bool timedOut = false;
    std::string out;
    std::string err;
    /// Largest resident size of the child, in kilobytes.
    long maxResidentKb = 0;
    /// Wall-clock time until the child ended.
    double seconds = 0.0;
};

/// A child process with its output in files; it is killed if it outlives this.
class Command {
public:
    /// Starts `args` (the program first) with `env` ("NAME=value") added to this environment, each
    /// entry in place of an inherited one of the same name.
    Command(std::vector<std::string> args, std::vector<std::string> env = {});
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    pid_t Pid() const { return m_pid; }
    /// Waits for the end, killing the child after `limit`.
    CommandResult Wait(std::chrono::duration<double> limit);

private:
    pid_t m_pid = -1;
    std::filesystem::path m_out, m_err;
    std::chrono::steady_clock::time_point m_start;
};

/// Runs a command to its end (at most `limit`) and gives its result.
CommandResult RunCommand(std::vector<std::string> args, std::vector<std::string> env = {},
                         std::chrono::duration<double> limit = std::chrono::seconds(60));

/// The number of lines of `text` (a last line without a newline counts).
std::size_t LineCount(const std::string& text);

} // namespace spytest
