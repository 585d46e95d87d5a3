// A job for the job runner's tests: what it does with a file is told by the
// file's name.
//   "crash ..."   aborts while it holds the file, after some output
//   "exit ..."    exits with status 3, after some output
//   "garble ..."  sends bytes that are no frame
//   "wait ..."    sends a progress frame "waiting", and reports only once it
//                 is cancelled
//   "sleep N ..." reports after N milliseconds
//   anything else reports at once
// A report is an output frame "<name>\n", an error frame "<name>!\n", a
// progress frame, and the outcome "<name>".
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "job_runner.h"

namespace {

std::atomic<bool> g_cancelled{false};

bool Begins(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

} // namespace

int main() {
    using namespace tessarin_host;
    return ServeJobs(
        [](const std::string& file, const std::function<void(char, std::string_view)>& send) {
            send('O', file + "\n");
            if (Begins(file, "crash")) {
                std::abort();
            }
            if (Begins(file, "exit")) {
                std::exit(3);
            }
            if (Begins(file, "garble")) {
                std::fputs("garbage with no frame at all, and more of it\n", stdout);
                std::fflush(stdout);
                std::this_thread::sleep_for(std::chrono::seconds(30));
            }
            if (Begins(file, "wait")) {
                send('P', "waiting");
                while (!g_cancelled.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                send('O', "cancelled\n");
            }
            if (Begins(file, "sleep ")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(file.c_str() + 6)));
            }
            send('P', file);
            send('E', file + "!\n");
            send('R', file);
        },
        [] { g_cancelled.store(true); });
}
