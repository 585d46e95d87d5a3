#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "job_process.h"

extern char** environ;

namespace tessarin_host {

struct JobProcess::Handles {
    pid_t pid = -1;
    // A socket rather than a pipe, so that writing to a job that has ended
    // fails instead of raising SIGPIPE in this program.
    int input = -1;
    int output = -1;
    bool waited = false;
    std::string ended;
};

JobProcess::JobProcess(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments)
    : m_handles(new Handles) {
    int input[2];
    int output[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
        delete m_handles;
        throw std::runtime_error(std::string("cannot start a job: ") + std::strerror(errno));
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        int error = errno;
        close(input[0]);
        close(input[1]);
        delete m_handles;
        throw std::runtime_error(std::string("cannot start a job: ") + std::strerror(error));
    }
    std::vector<std::string> command = {program.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[1], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    int spawned = posix_spawn(&m_handles->pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[1]);
    close(output[1]);
    m_handles->input = input[0];
    m_handles->output = output[0];
    if (spawned != 0) {
        close(input[0]);
        close(output[0]);
        delete m_handles;
        throw std::runtime_error("cannot start a job: " + program.string() + ": " +
                                 std::strerror(spawned));
    }
}

JobProcess::~JobProcess() {
    if (!m_handles->waited) {
        Kill();
        Wait();
    }
    CloseInput();
    if (m_handles->output >= 0) {
        close(m_handles->output);
    }
    delete m_handles;
}

bool JobProcess::Write(std::string_view bytes) {
    while (!bytes.empty() && m_handles->input >= 0) {
        ssize_t sent = send(m_handles->input, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return bytes.empty();
}

void JobProcess::CloseInput() {
    if (m_handles->input >= 0) {
        close(m_handles->input);
        m_handles->input = -1;
    }
}

namespace {

// Whether the job has ended, leaving it to be waited for.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != 0;
}

} // namespace

std::size_t JobProcess::Read(char* buffer, std::size_t size) {
    // The output ends when every program that holds it has ended: one that
    // the job started may hold it long after the job has gone. So the job
    // itself is looked at whenever nothing comes for a while (100 ms): once
    // it has ended, what it wrote is there, and nothing more will come.
    bool ended = false;
    while (true) {
        pollfd output{m_handles->output, POLLIN, 0};
        const int ready = poll(&output, 1, ended ? 0 : 100);
        if (ready < 0 && errno != EINTR) {
            return 0;
        }
        if (ready > 0) {
            const ssize_t got = read(m_handles->output, buffer, size);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                return 0;
            }
        } else if (ready == 0) {
            if (ended) {
                return 0;
            }
            ended = HasEnded(m_handles->pid);
        }
    }
}

void JobProcess::Kill() {
    if (!m_handles->waited) {
        kill(m_handles->pid, SIGKILL);
    }
}

std::string JobProcess::Wait() {
    if (m_handles->waited) {
        return m_handles->ended;
    }
    int status = 0;
    while (waitpid(m_handles->pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_handles->waited = true;
    if (WIFEXITED(status)) {
        m_handles->ended = WEXITSTATUS(status) == 0
                               ? ""
                               : "exited with status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        m_handles->ended = "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                           strsignal(WTERMSIG(status)) + ")";
    } else {
        m_handles->ended = "ended";
    }
    return m_handles->ended;
}

} // namespace tessarin_host
