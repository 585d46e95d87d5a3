/*
 * Builds frames and cuts them back out of a byte stream that may arrive split anywhere, moving a
 * start offset past each frame once it is whole.
 */
#include "job_protocol.h"

#include <stdexcept>

namespace tessarin_host {

// The length lets the bytes hold line ends themselves: 'O' with "a\nb" becomes "O3\na\nb".
std::string FrameBytes(char kind, std::string_view bytes) {
    std::string frame(1, kind);
    frame += std::to_string(bytes.size());
    frame += '\n';
    frame.append(bytes);
    return frame;
}

std::optional<JobFrame> FrameReader::Next() {
    std::size_t lineEnd = m_pending.find('\n', m_start);
    if (lineEnd == std::string::npos) {
        if (m_pending.size() - m_start > 24) {
            throw std::runtime_error("sent bytes that are not a frame");
        }
        return std::nullopt;
    }
    std::size_t length = 0;
    // A kind and 1 to 19 digits: even nineteen nines fit a 64-bit size_t, so the sum below cannot
    // overflow there.
    if (lineEnd - m_start < 2 || lineEnd - m_start > 20) {
        throw std::runtime_error("sent bytes that are not a frame");
    }
    for (std::size_t k = m_start + 1; k < lineEnd; ++k) {
        if (m_pending[k] < '0' || m_pending[k] > '9') {
            throw std::runtime_error("sent bytes that are not a frame");
        }
        length = length * 10 + static_cast<std::size_t>(m_pending[k] - '0');
    }
    // m_start stays put, so a later call parses this header again when more bytes have come.
    if (m_pending.size() - (lineEnd + 1) < length) {
        return std::nullopt;
    }
    JobFrame frame{m_pending[m_start], m_pending.substr(lineEnd + 1, length)};
    m_start = lineEnd + 1 + length;
    // The bytes already cut are let go once they are most of the buffer.
    if (m_start > m_pending.size() / 2) {
        m_pending.erase(0, m_start);
        m_start = 0;
    }
    return frame;
}

} // namespace tessarin_host
