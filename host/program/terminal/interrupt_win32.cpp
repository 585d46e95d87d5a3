#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <csignal>

#include "interrupt.h"

namespace tessarin_host {

namespace {

// The way Windows ends a program on Ctrl-C and Ctrl-Break, so that its
// caller sees it so.
[[noreturn]] void EndByCtrlC() {
    EraseProgressBarLineOnExit();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The C library turns the console's Ctrl-C into SIGINT, and Ctrl-Break into
// SIGBREAK, each delivered on a thread of its own, and puts the handler back
// to the default before each call.
extern "C" void OnInterrupt(int) {
    if (TakeInterrupt()) {
        std::signal(SIGINT, OnInterrupt);
        return;
    }
    EndByCtrlC();
}

extern "C" void OnBreak(int) {
    EndByCtrlC();
}

} // namespace

void InstallInterruptHandler() {
    if (std::signal(SIGINT, OnInterrupt) == SIG_IGN) {
        std::signal(SIGINT, SIG_IGN);
    }
    if (std::signal(SIGBREAK, OnBreak) == SIG_IGN) {
        std::signal(SIGBREAK, SIG_IGN);
    }
}

} // namespace tessarin_host
