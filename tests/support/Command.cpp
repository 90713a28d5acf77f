/*
 * Starts a child process with its output sent to two temporary files, polls it until it ends or
 * its time runs out, and then reads the files into the result. The constructor spawns, Wait
 * collects, and the destructor kills a child not yet collected and removes the files. `m_pid`
 * links the three: it is positive only while a child remains to be reaped.
 */
#include "tests/support/Command.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program.
extern char** environ;

namespace spytest {

namespace {

// A file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

Command::Command(std::vector<std::string> args, std::vector<std::string> env)
    : m_start(std::chrono::steady_clock::now())
{
    std::random_device rd;
    std::string stem = "spyglass-command-" + std::to_string(rd()) + std::to_string(rd());
    m_out = std::filesystem::temp_directory_path() / (stem + ".out");
    m_err = std::filesystem::temp_directory_path() / (stem + ".err");
    std::vector<std::string> environment;
    // An entry of `env` replaces the inherited one of its name, so "DISPLAY=" clears a display.
    auto named = [](const std::string& entry, const std::string& other) {
        std::size_t eq = entry.find('=');
        // The comparison includes the '=', so "DISPLAY=" does not replace a longer name such as
        // "DISPLAY_X=".
        return other.compare(0, eq + 1, entry, 0, eq + 1) == 0;
    };
    for (char** e = environ; *e; ++e) {
        std::string inherited = *e;
        bool replaced = false;
        for (const std::string& mine : env) replaced = replaced || named(mine, inherited);
        if (!replaced) environment.push_back(std::move(inherited));
    }
    for (std::string& e : env) environment.push_back(std::move(e));
    // These arrays point into the strings of `args` and `environment`, which must stay unchanged
    // until posix_spawn has returned.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn does not search PATH, so the program has to be given as a path.
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Command::~Command()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    // The error_code overloads report failure without throwing, as a destructor needs.
    std::error_code ec;
    std::filesystem::remove(m_out, ec);
    std::filesystem::remove(m_err, ec);
}

CommandResult Command::Wait(std::chrono::duration<double> limit)
{
    CommandResult result;
    if (m_pid <= 0) {
        result.err = "the command could not be started";
        return result;
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        pid_t done = wait4(m_pid, &status, WNOHANG, &usage);
        if (done == m_pid) break;
        // The limit counts from construction, not from the call to Wait.
        if (std::chrono::steady_clock::now() - m_start > limit) {
            result.timedOut = true;
            kill(m_pid, SIGKILL);
            // Blocks this time, since the killed child must still be reaped and its usage read.
            wait4(m_pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child is reaped and its pid may be reused, so the destructor must not signal it.
    m_pid = -1;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    result.status = !result.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.maxResidentKb = usage.ru_maxrss;
    result.out = ReadAll(m_out);
    result.err = ReadAll(m_err);
    return result;
}

CommandResult RunCommand(std::vector<std::string> args, std::vector<std::string> env,
                         std::chrono::duration<double> limit)
{
    Command command(std::move(args), std::move(env));
    return command.Wait(limit);
}

std::size_t LineCount(const std::string& text)
{
    std::size_t lines = 0;
    for (char ch : text) lines += ch == '\n';
    // "a\nb" has one newline and counts as two lines; empty text counts as none.
    if (!text.empty() && text.back() != '\n') ++lines;
    return lines;
}

} // namespace spytest
