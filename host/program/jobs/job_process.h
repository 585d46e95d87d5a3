// A job: another run of a program, fed through its standard input and read
// through its standard output. Its error stream is the caller's.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin_host {

class JobProcess {
public:
    // Starts `program` with `arguments` (after its name). Throws
    // std::runtime_error that says why it could not be started.
    JobProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    // Kills the job if it still runs, and waits for it.
    ~JobProcess();
    JobProcess(const JobProcess&) = delete;
    JobProcess& operator=(const JobProcess&) = delete;

    // To its input, whole; false when it no longer reads (it ended). Never
    // raises a signal.
    bool Write(std::string_view bytes);
    // Ends its input.
    void CloseInput();
    // Blocks until some of its output comes: the bytes read, 0 at its end,
    // or once the job has ended and all it wrote has been read, though a
    // program that it started may hold its output open (a debugger, or a
    // program left running). Safe to call from one other thread while Write
    // is used.
    std::size_t Read(char* buffer, std::size_t size);
    // Ends it at once.
    void Kill();
    // Waits for it to end, after its output ended: "" when it exited with
    // status 0, otherwise how it ended ("exited with status 3", "was killed
    // by signal 9 (Killed)").
    std::string Wait();

private:
    struct Handles;
    Handles* m_handles;
};

} // namespace tessarin_host
