#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <vector>

namespace quorix::testing {

// Every asynchronous signal whose default action ends the process.
inline std::vector<int> endingSignals() {
    return {SIGHUP,  SIGINT,    SIGQUIT,   SIGTERM,      SIGPIPE, SIGUSR1,
            SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,      SIGXCPU, SIGIO,
            SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMIN + 1, SIGRTMAX};
}

// In a child process, before it starts what is tested: each of `signals` and SIGXFSZ at its
// default action, none blocked, and no core file for those whose default dumps one. Only
// async-signal-safe calls, for a child forked from a process with threads.
inline void defaultSignalsWithoutCore(const std::vector<int>& signals) {
    for (const int signal : signals)
        ::signal(signal, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

}  // namespace quorix::testing
