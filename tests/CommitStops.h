#pragma once
// A writer stopped at a named step of its commit (SetCommitStepHook), in a child process:
// killed outright there, as a SIGKILL or a power cut would, or paused there alive.

#include "util/AtomicFile.h"

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace pictavo::test {

namespace commitstops {
inline const char* Step = nullptr;
inline bool Alive = false;
inline int Pipe = -1;

inline void StopHere(const char* step) {
    if (std::string(step) != Step)
        return;
    if (!Alive)
        ::raise(SIGKILL);
    if (::write(Pipe, "s", 1) == 1)
        ::pause();
    ::_exit(0);
}
} // namespace commitstops

// Runs `write` in a child that stops at `step`; returns once the child was killed there,
// or, with `alive`, once it waits there (the caller then kills it with StopChild). The
// child's id; -1 when no child could be made or it never reached the step.
inline pid_t RunStoppingAt(const char* step, bool alive, const std::function<void()>& write) {
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        commitstops::Step = step;
        commitstops::Alive = alive;
        commitstops::Pipe = ends[1];
        SetCommitStepHook(commitstops::StopHere);
        write();
        ::_exit(0);
    }
    ::close(ends[1]);
    char said = 0;
    const bool stopped = child > 0 && (alive ? ::read(ends[0], &said, 1) == 1
                                             : (::waitpid(child, nullptr, 0), true));
    ::close(ends[0]);
    if (child > 0 && !stopped && alive)
        ::waitpid(child, nullptr, 0);
    return stopped ? child : -1;
}

// Ends a child left waiting at its step.
inline void StopChild(pid_t child) {
    if (child <= 0)
        return;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace pictavo::test
