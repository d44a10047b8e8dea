#pragma once
// A run of the assembled program that ends with kill -9: one test of this test program started as
// a program of its own (a fork of a program whose Qt threads already run could wait on them for
// ever), told by an environment variable which home to work in.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace korval::test {

// Runs the test ("Suite.Name") with `variable` naming `home`, and waits for its kill.
inline void RunUntilKilled(const std::string& test, const char* variable, const std::string& home)
{
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string filter = "--gtest_filter=" + test;
    const pid_t child = fork();
    if (child == 0) {
        setenv(variable, home.c_str(), 1);
        execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the run ended before its kill: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

} // namespace korval::test
