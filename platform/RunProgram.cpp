/*
 * Starts a program found on the PATH with posix_spawnp, with its standard input, output and error
 * opened on /dev/null in the child, then waits for it and answers true only for a normal exit with
 * status 0.
 */
#include "platform/RunProgram.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets the caller's environment through this global, which POSIX provides but no
// standard header declares.
extern char** environ;

namespace pictavo::platform {

bool RunQuietly(const std::vector<std::string>& args) {
    if (args.empty())
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // A nonzero result means no child was started, so there is nothing to wait for.
    const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    int status = 0;
    // The wait is retried when a signal interrupts it; otherwise a program still running would be
    // answered as failed.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    // A child killed by a signal is not WIFEXITED and answers false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace pictavo::platform
