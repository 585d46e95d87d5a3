#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "crash_ending.h"

namespace tessarin_host {

namespace {

// Runs on the crashed thread, perhaps at the end of its stack: it formats
// without the C library and ends the program before anything else runs.
LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    char text[] = "error: the program crashed (exception 0x00000000)\n";
    char* digit = text + sizeof "error: the program crashed (exception 0x" - 1;
    for (int shift = 28; shift >= 0; shift -= 4) {
        *digit++ = "0123456789abcdef"[(code >> shift) & 0xF];
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, sizeof text - 1, &written, nullptr);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void EndAtOnceOnCrash() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // Room for the handler once the main thread's stack has overflowed.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    SetUnhandledExceptionFilter(&EndAtOnce);
}

} // namespace tessarin_host
