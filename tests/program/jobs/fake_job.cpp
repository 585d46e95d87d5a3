// A job for the job runner's tests: what it does with a file is told by the
// file's name.
//   "crash ..."   aborts while it holds the file, after some output
//   "exit ..."    exits with status 3, after some output
//   "fail ..."    exits with status 1, which a run gives for duplicates
//   "overflow ..." overflows its stack, after some output
//   "half ..."    exits with status 0 in the middle of a frame
//   "orphan ..."  exits with status 5, leaving a program that holds its
//                 output open until its input ends
//   "garble ..."  sends bytes that are no frame
//   "wait ..."    sends a progress frame "waiting", and reports only once it
//                 is cancelled
//   "sleep N ..." reports after N milliseconds
//   "settings ..." reports the bytes of its settings frame as its output
//   anything else reports at once
// A report is an output frame "<name>\n", an error frame "<name>!\n", a
// progress frame, and the outcome "<name>".
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "crash_ending.h"
#include "job_protocol.h"
#include "job_serving.h"

namespace {

std::atomic<bool> g_cancelled{false};
std::string g_settings;

bool Begins(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

// Recurses `depth` times, each call holding a page of the stack: far more
// than any stack holds.
int Deeper(std::size_t depth) {
    volatile char page[4096];
    page[0] = static_cast<char>(depth);
    return depth == 0 ? page[0] : Deeper(depth - 1) + page[0];
}

// Starts a program that holds this one's output open and reads its input
// to the end: as a debugger started at a crash may hold a job's output.
void LeaveAProgramHoldingTheOutput() {
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    std::wstring command = L"fake_job --hold";
    PROCESS_INFORMATION started{};
    if (CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &started)) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
#else
    if (fork() == 0) {
        close(2);
        char byte;
        while (read(0, &byte, 1) > 0) {
        }
        _exit(0);
    }
#endif
}

// What the program left by LeaveAProgramHoldingTheOutput does.
int HoldTheOutput() {
#ifdef _WIN32
    char bytes[256];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), bytes, sizeof bytes, &got, nullptr) &&
           got > 0) {
    }
#endif
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tessarin_host;
    if (argc > 1 && std::string(argv[1]) == "--hold") {
        return HoldTheOutput();
    }
    // As the program does.
    EndAtOnceOnCrash();
    return ServeJobs(
        [](const std::string& settings) {
            g_settings = settings;
            return 0;
        },
        [](const std::string& file, const std::function<void(char, std::string_view)>& send) {
            send(kReportTextFrame, Begins(file, "settings") ? g_settings : file + "\n");
            if (Begins(file, "crash")) {
                std::abort();
            }
            if (Begins(file, "exit")) {
                std::exit(3);
            }
            if (Begins(file, "fail")) {
                std::exit(1);
            }
            if (Begins(file, "overflow")) {
                std::exit(Deeper(static_cast<std::size_t>(1) << 30));
            }
            if (Begins(file, "orphan")) {
                LeaveAProgramHoldingTheOutput();
                std::_Exit(5);
            }
            if (Begins(file, "half")) {
                const std::string frame = FrameBytes(kOutcomeFrame, std::string(100, 'x'));
                std::fwrite(frame.data(), 1, frame.size() / 2, stdout);
                std::fflush(stdout);
                std::_Exit(0);
            }
            if (Begins(file, "garble")) {
                std::fputs("garbage with no frame at all, and more of it\n", stdout);
                std::fflush(stdout);
                std::this_thread::sleep_for(std::chrono::seconds(30));
            }
            if (Begins(file, "wait")) {
                send(kProgressFrame, "waiting");
                while (!g_cancelled.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                send(kReportTextFrame, "cancelled\n");
            }
            if (Begins(file, "sleep ")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(file.c_str() + 6)));
            }
            send(kProgressFrame, file);
            send(kErrorTextFrame, file + "!\n");
            send(kOutcomeFrame, file);
        },
        [] { g_cancelled.store(true); });
}
