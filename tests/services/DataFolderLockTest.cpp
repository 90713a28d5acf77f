/*
 * Takes the lock on a data folder from one process and then from two, and checks who is refused
 * and when the lock comes free. The second half forks a child that holds the lock and reports
 * through a pipe, so that a holder can be killed without running any cleanup.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include "engine/services/DataFolderLock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchDir.h"

TEST(DataFolderLock, OneHolderAtATimeAndAKilledHolderLetsGo)
{
    spytest::ScratchDir dir;
    // Nothing here creates this folder, so Take has to: is_empty below would throw on a missing
    // one.
    const std::filesystem::path folder = dir.Path() / "data";
    {
        auto first = spy::DataFolderLock::Take(folder);
        ASSERT_TRUE(first) << first.Message();
        auto second = spy::DataFolderLock::Take(folder);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.Message(), "the data folder " + folder.string() +
                                        " is in use by another running game; close that one first, or give this one "
                                        "another --data-dir");
        EXPECT_TRUE(spy::DataFolderLock::Take(dir.Path())) << "another folder is another game's";
    }
    EXPECT_TRUE(spy::DataFolderLock::Take(folder)) << "released with its holder";
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the lock leaves nothing in the folder";

    // A holder that is killed outright, with no chance to clean up, lets go all the same.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    spytest::ChildGuard holder;
    holder.pid = fork();
    ASSERT_GE(holder.pid, 0);
    if (holder.pid == 0) {
        auto lock = spy::DataFolderLock::Take(folder);
        char c = lock ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        // The child keeps the lock until it is killed. Should pause return, _exit leaves without
        // running the parent's test teardown in the child.
        pause();
        _exit(0);
    }
    char c = 0;
    // This read blocks until the child has tried the lock, so the check below doesn't race with
    // it.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(spy::DataFolderLock::Take(folder)) << "held by the other process";
    ASSERT_EQ(kill(holder.pid, SIGKILL), 0);
    // kill can return before the child is gone, so it is reaped before the folder is tried again.
    holder.Reap();
    EXPECT_TRUE(spy::DataFolderLock::Take(folder));
    close(ready[0]);
    close(ready[1]);
}
