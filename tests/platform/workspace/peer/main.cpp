// A stand-in helper for the process tests: runs until asked to quit, then exits 0.
#include <csignal>

int main()
{
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigprocmask(SIG_BLOCK, &quit, nullptr);
    int signal = 0;
    sigwait(&quit, &signal);
    return 0;
}
