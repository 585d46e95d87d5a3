// Runs a program as a process of its own and writes its wall time, its peak
// resident memory and its exit status to stdout, as "seconds bytes status".
// A process started straight from a large one has that one's peak counted
// into its own, since until its exec it shares the large one's memory:
// started from this small one, the program's peak is its own. The
// program's stdout and stderr go to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_measured PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) {
            _exit(127);
        }
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        std::perror("run_measured");
        return 2;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return std::printf("%.6f %.0f %d\n", seconds, static_cast<double>(usage.ru_maxrss) * 1024.0,
                       exitStatus) > 0 &&
                   std::fflush(stdout) == 0
               ? 0
               : 2;
}
