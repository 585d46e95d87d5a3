/*
 * Runs a job as a child process whose standard input and output are pipes held here, while its
 * errors go to this program's own error stream. The caller writes, closes the input so that the
 * child sees its end, reads until 0 comes back, and waits for how the child ended. The `waited`
 * flag keeps that result and stops a later Kill; a job destroyed before it was waited for is
 * killed.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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
        // Before a quote a run of n backslashes becomes 2n + 1, the last one escaping the quote;
        // before other characters it stays as it is. One backslash and a quote thus become three
        // and a quote.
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
    HANDLE output = nullptr;
    bool waited = false;
    std::string ended;
};

JobProcess::JobProcess(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments)
    : m_handles(new Handles) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    HANDLE childErrors = nullptr;
    if (!CreatePipe(&childInput, &m_handles->input, &inherited, 0) ||
        !CreatePipe(&m_handles->output, &childOutput, &inherited, 0)) {
        std::string error = LastError();
        delete m_handles;
        throw std::runtime_error("cannot start a job: " + error);
    }
    // Only the child's ends are inherited.
    SetHandleInformation(m_handles->input, HANDLE_FLAG_INHERIT, 0);
    // If the child held a copy of the input's writing end, CloseInput would not bring its standard
    // input to an end.
    SetHandleInformation(m_handles->output, HANDLE_FLAG_INHERIT, 0);
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(),
                    &childErrors, 0, TRUE, DUPLICATE_SAME_ACCESS);

    // Kept in a string of its own because CreateProcessW may write to the buffer it is given.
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
    // Taken before the handles are closed, since those calls can change the last error.
    std::string error = created ? "" : LastError();
    // With the child's output end still open here, Read would block after the child's exit instead
    // of reporting the end.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (childErrors) {
        CloseHandle(childErrors);
    }
    if (!created) {
        CloseHandle(m_handles->input);
        CloseHandle(m_handles->output);
        delete m_handles;
        throw std::runtime_error("cannot start a job: " + program.string() + ": " + error);
    }
    CloseHandle(started.hThread);
    m_handles->process = started.hProcess;
}

JobProcess::~JobProcess() {
    if (!m_handles->waited) {
        // Killed first, or the wait could last as long as the job runs.
        Kill();
        CloseInput();
        Wait();
    }
    CloseHandle(m_handles->output);
    CloseHandle(m_handles->process);
    delete m_handles;
}

bool JobProcess::Write(std::string_view bytes) {
    // WriteFile may take only part, so the rest is offered again. After CloseInput the loop does
    // not run, and the result is true only for empty input.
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
    DWORD got = 0;
    // The end of the output also arrives as a failure, a broken pipe, so 0 stands for both.
    if (!ReadFile(m_handles->output, buffer, static_cast<DWORD>(size), &got, nullptr)) {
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
    // Status 0 leaves the text empty. 3 gives "exited with status 3"; a large code, as an
    // unhandled exception leaves, is shown in hexadecimal, such as 0xc0000005. After Kill it is
    // normally status 1.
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
