#include <signal.h>

#include "interrupt.h"

namespace tessarin_host {

namespace {

// What ends a program run from a terminal, a script or a pipe, apart from
// Ctrl-C.
constexpr int kEndingSignals[] = {SIGHUP, SIGQUIT, SIGTERM, SIGPIPE};

// Ends the program as the signal does by default, so that the shell sees it
// so. The signal is blocked in its handler: it arrives once this returns.
void EndBy(int signal) {
    EraseProgressBarLineOnExit();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

extern "C" void OnInterrupt(int signal) {
    if (!TakeInterrupt()) {
        EndBy(signal);
    }
}

extern "C" void OnEndingSignal(int signal) {
    EndBy(signal);
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Reads and writes that the signal interrupts go on.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

void InstallInterruptHandler() {
    Handle(SIGINT, OnInterrupt);
    for (int signal : kEndingSignals) {
        Handle(signal, OnEndingSignal);
    }
}

} // namespace tessarin_host
