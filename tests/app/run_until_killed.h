#pragma once
// A run of the assembled program that ends with kill -9, and the start that follows it: one test
// of this test program started as a program of its own (a fork of a program whose Qt threads
// already run could wait on them for ever), told by an environment variable which home to work in.
#include <gtest/gtest.h>

#include "logbook/config_record.h"
#include "tests/test_support.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace korval::test {

// Runs the test ("Suite.Name") as a program of its own, with each (variable, value) of env set,
// and returns its wait status.
inline int RunTestProgram(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    const std::string filter = "--gtest_filter=" + test;
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [variable, value] : env)
            setenv(variable.c_str(), value.c_str(), 1);
        execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

// Runs the test ("Suite.Name") with `variable` naming `home` (and the further env), and waits for
// its kill.
inline void RunUntilKilled(const std::string& test, const char* variable, const std::string& home,
                           std::vector<std::pair<std::string, std::string>> env = {})
{
    env.emplace_back(variable, home);
    const int status = RunTestProgram(test, env);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the run ended before its kill: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// In the run that is killed: takes the home its parent named in `variable`, with the settings the
// parent saved there, and names the log there; false in the parent (where the killed run's test is
// only a part of its parent's).
inline bool InKilledRun(const char* variable, std::optional<ScopedHome>& there, std::string& log)
{
    const char* childHome = std::getenv(variable);
    if (!childHome)
        return false;
    there.emplace(childHome);
    log = std::string(childHome) + "/SAVE/KEYS.KVL";
    Config = TConfigRecord();
    LoadConfiguration();
    return true;
}

} // namespace korval::test
