/*
 * Writes text to a stream and remembers the first failure, which Failure() later puts into words.
 * A stream passed in is left open; a file opened from a path is closed by Close or, at the latest,
 * by the destructor. After a failure Write does nothing more, and no exception tells of a failed
 * open or write, so the caller has to ask.
 */
#include "checked_output.h"

#include <cerrno>
#include <cstring>

#include "program_arguments.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

std::FILE* OpenForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

} // namespace

CheckedOutput::CheckedOutput(std::FILE* stream, std::string name)
    : m_stream(stream), m_ownsStream(false), m_name(std::move(name)) {}

CheckedOutput::CheckedOutput(const std::filesystem::path& path)
    : m_stream(nullptr), m_ownsStream(true), m_name(ShownName(PathText(path))) {
    // Cleared so that a failure that sets no errno is kept as 0, which Failure() words generally,
    // and not as an earlier call's leftover.
    errno = 0;
    m_stream = OpenForWriting(path);
    if (!m_stream) {
        Fail(errno);
    }
}

CheckedOutput::~CheckedOutput() {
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
    // Saved here because fclose may overwrite errno; the flush error comes first and is the one
    // kept.
    const int flushError = errno;
    errno = 0;
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    if (!flushed) {
        Fail(flushError);
    } else if (!closed) {
        Fail(errno);
    }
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
