// Prints, once the layer has started, what each signal does to the process:
// one line per signal, "NAME default", "NAME ignored" or "NAME handled".
// Names nothing of the layer, which starts all the same.
#include "graphics"

#include <csignal>
#include <cstdio>
#include <cstring>

int main()
{
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE}) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) != 0) return 1;
        const bool plain = !(now.sa_flags & SA_SIGINFO);
        const char* what = plain && now.sa_handler == SIG_DFL   ? "default"
                           : plain && now.sa_handler == SIG_IGN ? "ignored"
                                                                : "handled";
        std::printf("%s %s\n", sigabbrev_np(sig), what);
    }
    return 0;
}
