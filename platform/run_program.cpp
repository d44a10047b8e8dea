/*
 * Starts an outside program with posix_spawn, its standard input and error on /dev/null and its
 * output in a file or /dev/null, and waits for it against a deadline. WaitUntil polls waitpid
 * without blocking, sleeping between polls; ExecuteAndWait kills the child with SIGKILL once the
 * deadline passes and then reaps it. The result tells apart a failed start, a timeout, an abnormal
 * end and a normal exit with its code.
 */
#include "platform/run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/system_text.h"

extern char** environ;

namespace korval {

namespace {

// Waits for the child until the deadline; true when it ended (status filled in).
bool WaitUntil(pid_t pid, int& status, std::chrono::steady_clock::time_point deadline)
{
    // The sleep between polls doubles from 1 ms through 2, 4, 8 and 16 to 32 ms and stays there,
    // so a quick child is seen quickly without a busy loop for a slow one.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno != EINTR)
            return true;  // nothing left to wait for
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20))
            pause *= 2;
    }
}

} // namespace

TExecuteResult ExecuteAndWait(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                              const std::string& stdoutFile, const std::string& workingDir)
{
    TExecuteResult result;
    std::vector<char*> argv;
    // argv points into program and args, which outlive the spawn; argv[0] is the program exactly
    // as given.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The output file is truncated on each run and, when new, created with mode 0644 less the
    // umask.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

    pid_t pid = 0;
    // A name without a slash is searched for on PATH by posix_spawnp; one with a slash is taken as
    // a path.
    const int rc = program.find('/') == std::string::npos
                       ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                       : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error number rather than setting errno, so rc is what gets
        // described.
        result.Error = "Cannot start " + program + ": " + SystemErrorText(rc);
        return result;
    }
    result.Started = true;

    // A limit is always kept: an outside program that hangs must not freeze the program.
    const int limit = timeoutMs > 0 ? timeoutMs : DefaultExecuteTimeoutMs;
    int status = 0;
    if (!WaitUntil(pid, status, std::chrono::steady_clock::now() + std::chrono::milliseconds(limit))) {
        kill(pid, SIGKILL);
        // Reaps the killed child, waiting up to 5 seconds, so it does not linger as a zombie.
        WaitUntil(pid, status, std::chrono::steady_clock::now() + std::chrono::seconds(5));
        result.TimedOut = true;
        // Rounds up to whole seconds: a limit of 1500 ms reads "2 seconds".
        result.Error = program + " did not finish within " + std::to_string((limit + 999) / 1000) +
                       " seconds and was stopped";
        return result;
    }
    if (!WIFEXITED(status)) {
        result.Error = program + " ended abnormally";
        return result;
    }
    result.ExitCode = WEXITSTATUS(status);
    return result;
}

std::string GetCommandInterpreter()
{
    // A non-empty COMSPEC takes precedence over /bin/sh.
    if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec)
        return comspec;
    return "/bin/sh";
}

} // namespace korval
