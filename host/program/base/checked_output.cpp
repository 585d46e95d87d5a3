#include "checked_output.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "program_arguments.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

namespace fs = std::filesystem;

std::FILE* OpenForWriting(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// Puts `from` in the place of `to`, over the file there; the system's error
// number when it cannot, 0 when done.
int MoveOver(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
        return 0;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
#else
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

// A name beside `path` that no other output takes: the program's process,
// and a count of the files it wrote so.
fs::path PartialBeside(const fs::path& path) {
    static std::atomic<unsigned> written{0};
#ifdef _WIN32
    const int process = _getpid();
#else
    const int process = static_cast<int>(getpid());
#endif
    fs::path name = ".";
    name += path.filename();
    name += ".part-" + std::to_string(process) + "-" + std::to_string(written++);
    return path.parent_path() / name;
}

// Whether `path` is to be written whole: a regular file, or nothing yet.
bool WritesWhole(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return status.type() == fs::file_type::not_found || fs::is_regular_file(status);
}

} // namespace

CheckedOutput::CheckedOutput(std::FILE* stream, std::string name)
    : m_stream(stream), m_ownsStream(false), m_name(std::move(name)) {}

CheckedOutput::CheckedOutput(const fs::path& path, Writing writing)
    : m_stream(nullptr), m_ownsStream(true), m_name(ShownName(PathText(path))) {
    if (writing == Writing::Whole && WritesWhole(path)) {
        // A link followed, so that it keeps leading where it did.
        std::error_code error;
        m_path = fs::is_symlink(path, error) ? fs::canonical(path, error) : path;
        if (error) {
            m_path = path;
        }
        m_partial = PartialBeside(m_path);
    }
    errno = 0;
    m_stream = OpenForWriting(m_partial.empty() ? path : m_partial);
    if (!m_stream) {
        Fail(errno);
        m_partial.clear();
    }
}

CheckedOutput::~CheckedOutput() {
    if (!m_partial.empty()) {
        Fail(0);
    }
    Close();
}

void CheckedOutput::Write(std::string_view text) noexcept {
    if (Failed()) {
        return;
    }
    // A file already closed.
    if (!m_stream) {
        Fail(EBADF);
        return;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_stream) != text.size() ||
        std::fflush(m_stream) != 0) {
        Fail(errno);
    }
}

void CheckedOutput::Close() noexcept {
    if (!m_ownsStream || !m_stream) {
        return;
    }
    errno = 0;
    const bool flushed = std::fflush(m_stream) == 0;
    const int flushError = errno;
    errno = 0;
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    if (!flushed) {
        Fail(flushError);
    } else if (!closed) {
        Fail(errno);
    }
    if (m_partial.empty()) {
        return;
    }
    if (!m_failed) {
        if (const int error = MoveOver(m_partial, m_path)) {
            Fail(error);
        }
    }
    Discard();
}

void CheckedOutput::Discard() noexcept {
    std::error_code ignored;
    if (m_failed) {
        fs::remove(m_partial, ignored);
    }
    m_partial.clear();
}

std::string CheckedOutput::Failure() const {
    if (!m_failed) {
        return "";
    }
    return m_error ? std::strerror(m_error) : "only part of it was written";
}

void CheckedOutput::Fail(int error) noexcept {
    if (!m_failed) {
        m_failed = true;
        m_error = error;
    }
}

} // namespace tessarin_host
