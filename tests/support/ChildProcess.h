#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

namespace spytest {

/// A forked child that is killed and reaped if the test leaves early, so none outlives the test.
/// The child itself must end with _exit and never return into the test runner.
struct ChildGuard {
    pid_t pid = -1;

    ChildGuard() = default;
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;
    ~ChildGuard()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Reap();
        }
    }
    /// Waits for the child to end and gives its wait status.
    int Reap()
    {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        pid = -1;
        return status;
    }
};

} // namespace spytest
