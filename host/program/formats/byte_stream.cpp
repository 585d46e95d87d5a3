#include "byte_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessarin_host {

namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// The first read of a file, which grows eightfold to a piece: a small file,
// or a fault at the start of a pipe, is seen without waiting for a piece.
constexpr std::size_t kFirstRead = std::size_t{64} << 10;

} // namespace

std::size_t PieceBytes(const ReadingOptions& options) {
    return options.blockBytes != 0 ? options.blockBytes : kPieceBytes;
}

ByteStream::ByteStream(std::string_view bytes, std::size_t pieceBytes)
    : m_memory(bytes), m_pieceBytes(pieceBytes == 0 ? bytes.size() : pieceBytes),
      m_readAhead(m_pieceBytes) {
    if (m_pieceBytes >= bytes.size()) {
        m_at = bytes.data();
        m_end = bytes.data() + bytes.size();
        m_read = bytes.size();
        m_ended = true;
        return;
    }
    m_buffer = ByteBuffer(m_pieceBytes);
    m_at = m_end = m_buffer.Data();
}

ByteStream::ByteStream(FileBytes& file, std::size_t pieceBytes)
    : m_file(&file), m_pieceBytes(std::max<std::size_t>(pieceBytes, 1)),
      m_readAhead(std::min(m_pieceBytes, kFirstRead)) {
    m_buffer = ByteBuffer(m_pieceBytes);
    m_at = m_end = m_buffer.Data();
}

std::size_t ByteStream::ReadInto(char* into, std::size_t room) {
    if (m_file) {
        return m_file->Read(into, room);
    }
    const std::size_t got = std::min<std::size_t>(room, m_memory.size() - m_read);
    std::memcpy(into, m_memory.data() + m_read, got);
    return got;
}

// Moves the window to the front of the buffer, grows the buffer when the
// window fills it, and reads behind the window, until it holds `count`
// bytes or the bytes end.
bool ByteStream::FillSlowly(std::size_t count) {
    while (Held() < count && !m_ended) {
        const std::size_t held = Held();
        if (m_at != m_buffer.Data()) {
            std::memmove(m_buffer.Data(), m_at, held);
        }
        if (held == m_buffer.Size()) {
            // Twice the room: a buffer grows with the bytes that came, never
            // on a count alone, and a text read on byte by byte is copied a
            // few times in all, not once a byte.
            ByteBuffer grown(2 * held);
            std::memcpy(grown.Data(), m_buffer.Data(), held);
            m_buffer = std::move(grown);
        }
        m_at = m_buffer.Data();
        m_end = m_at + held;
        const std::size_t room = std::min(m_buffer.Size() - held, m_readAhead);
        m_readAhead = m_readAhead > m_pieceBytes / 8 ? m_pieceBytes : 8 * m_readAhead;
        const std::size_t got = ReadInto(m_buffer.Data() + held, room);
        m_end += got;
        m_read += got;
        m_ended = got < room;
    }
    return Held() >= count;
}

bool ByteStream::Skip(std::uint64_t count) {
    while (count > Held()) {
        count -= Held();
        Take(Held());
        if (m_ended) {
            return false;
        }
        Fill(static_cast<std::size_t>(std::min<std::uint64_t>(count, m_pieceBytes)));
    }
    Take(static_cast<std::size_t>(count));
    return true;
}

std::optional<std::uint64_t> ByteStream::Size() const {
    if (!m_file) {
        return m_memory.size();
    }
    if (std::optional<std::uint64_t> size = m_file->Size()) {
        return size;
    }
    if (m_ended) {
        return m_read;
    }
    return std::nullopt;
}

std::optional<std::string_view> ByteStream::RestInMemory() const {
    if (m_file) {
        return std::nullopt;
    }
    return m_memory.substr(static_cast<std::size_t>(Taken()));
}

} // namespace tessarin_host
