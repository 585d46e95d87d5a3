#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "job_process.h"
#include "text_encoding.h"

namespace tessarin_host {

namespace {

std::string LastError() {
    return "Windows error " + std::to_string(GetLastError());
}

// An argument as the C runtime of the started program splits it back out of
// the command line: in quotes, with the backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

} // namespace

struct JobProcess::Handles {
    HANDLE process = nullptr;
    HANDLE input = nullptr;
    // Read overlapped, so that a read waits for the job's end too.
    HANDLE output = nullptr;
    HANDLE outputRead = nullptr; // the event of a read
    bool waited = false;
    std::string ended;
};

namespace {

// A pipe from the job: this program's end overlapped, the job's end
// inheritable. A named pipe, since only those read overlapped; the name is
// this program's and its own, and a pipe of that name made before is
// refused rather than joined.
bool CreateOutputPipe(HANDLE& read, HANDLE& write, SECURITY_ATTRIBUTES& inherited) {
    static std::atomic<unsigned> made{0};
    const std::wstring name = L"\\\\.\\pipe\\tessarin-job-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(made++);
    read = CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 1 << 16, 0, nullptr);
    if (read == INVALID_HANDLE_VALUE) {
        read = nullptr;
        return false;
    }
    write = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
    if (write == INVALID_HANDLE_VALUE) {
        write = nullptr;
        CloseHandle(read);
        read = nullptr;
        return false;
    }
    return true;
}

} // namespace

JobProcess::JobProcess(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments)
    : m_handles(new Handles) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    HANDLE childErrors = nullptr;
    if (!CreatePipe(&childInput, &m_handles->input, &inherited, 0) ||
        !CreateOutputPipe(m_handles->output, childOutput, inherited) ||
        !(m_handles->outputRead = CreateEventW(nullptr, TRUE, FALSE, nullptr))) {
        std::string error = LastError();
        for (HANDLE handle : {childInput, m_handles->input, m_handles->output, childOutput}) {
            if (handle) {
                CloseHandle(handle);
            }
        }
        delete m_handles;
        throw std::runtime_error("cannot start a job: " + error);
    }
    // Only the child's ends are inherited.
    SetHandleInformation(m_handles->input, HANDLE_FLAG_INHERIT, 0);
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(),
                    &childErrors, 0, TRUE, DUPLICATE_SAME_ACCESS);

    std::wstring commandLine = Quoted(program.wstring());
    for (const std::string& argument : arguments) {
        commandLine += L" " + Quoted(Utf8ToWide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = childErrors;
    PROCESS_INFORMATION started{};
    BOOL created = CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr,
                                  TRUE, 0, nullptr, nullptr, &startup, &started);
    std::string error = created ? "" : LastError();
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (childErrors) {
        CloseHandle(childErrors);
    }
    if (!created) {
        CloseHandle(m_handles->input);
        CloseHandle(m_handles->output);
        CloseHandle(m_handles->outputRead);
        delete m_handles;
        throw std::runtime_error("cannot start a job: " + program.string() + ": " + error);
    }
    CloseHandle(started.hThread);
    m_handles->process = started.hProcess;
}

JobProcess::~JobProcess() {
    if (!m_handles->waited) {
        Kill();
        Wait();
    }
    CloseInput();
    CloseHandle(m_handles->output);
    CloseHandle(m_handles->outputRead);
    CloseHandle(m_handles->process);
    delete m_handles;
}

bool JobProcess::Write(std::string_view bytes) {
    while (!bytes.empty() && m_handles->input) {
        DWORD written = 0;
        if (!WriteFile(m_handles->input, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr)) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return bytes.empty();
}

void JobProcess::CloseInput() {
    if (m_handles->input) {
        CloseHandle(m_handles->input);
        m_handles->input = nullptr;
    }
}

std::size_t JobProcess::Read(char* buffer, std::size_t size) {
    // The output ends when every program that holds it has ended: one that
    // the job started (a debugger, at a crash) may hold it long after the
    // job has gone. So the read waits for the job's end too: what the job
    // wrote before it ended is there by then, and a read that still waits
    // will get nothing more.
    OVERLAPPED read{};
    read.hEvent = m_handles->outputRead;
    DWORD got = 0;
    if (ReadFile(m_handles->output, buffer, static_cast<DWORD>(size), &got, &read)) {
        return got;
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        return 0;
    }
    const HANDLE either[] = {m_handles->outputRead, m_handles->process};
    if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIo(m_handles->output);
    }
    if (!GetOverlappedResult(m_handles->output, &read, &got, TRUE)) {
        return 0;
    }
    return got;
}

void JobProcess::Kill() {
    if (!m_handles->waited) {
        TerminateProcess(m_handles->process, 1);
    }
}

std::string JobProcess::Wait() {
    if (m_handles->waited) {
        return m_handles->ended;
    }
    WaitForSingleObject(m_handles->process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(m_handles->process, &code);
    m_handles->waited = true;
    if (code != 0) {
        char text[64];
        std::snprintf(text, sizeof text,
                      code > 0xffff ? "ended with code 0x%lx" : "exited with status %lu",
                      static_cast<unsigned long>(code));
        m_handles->ended = text;
    }
    return m_handles->ended;
}

} // namespace tessarin_host
