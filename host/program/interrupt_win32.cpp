#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <csignal>

#include "interrupt.h"

namespace tessarin_host {

namespace {

// The C library turns the console's Ctrl-C into SIGINT, delivered on a thread
// of its own, and puts the handler back to the default before each call.
extern "C" void OnInterrupt(int) {
    if (TakeInterrupt()) {
        std::signal(SIGINT, OnInterrupt);
        return;
    }
    // The way Windows ends a program on Ctrl-C, so that its caller sees it so.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

} // namespace

void InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
}

} // namespace tessarin_host
