#include <signal.h>

#include "interrupt.h"

namespace tessarin_host {

namespace {

extern "C" void OnInterrupt(int) {
    if (!TakeInterrupt()) {
        // Ends the program as SIGINT does, so that the shell sees it so.
        // SIGINT is blocked in its handler: it arrives once this returns.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(SIGINT, &standard, nullptr);
        raise(SIGINT);
    }
}

} // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Reads and writes that the signal interrupts go on.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

} // namespace tessarin_host
