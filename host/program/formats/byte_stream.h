// The bytes of a file, or of memory, taken from the front as a reader needs
// them: the binary readers read their data where it lies in a window that is
// refilled piece by piece, so a file is never held whole unless its reader
// asks for all of it, and nothing is read past what it asks for but the
// rest of a piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "file_bytes.h"
#include "mesh_file.h"

namespace tessarin_host {

class ByteStream {
public:
    // Bytes in memory, where they lie: the window is all of them. Pieces
    // smaller than them, when `pieceBytes` asks for some, give them piece
    // by piece through a buffer, as a file's are given (for tests of the
    // readers' pieces).
    ByteStream(std::string_view bytes, std::size_t pieceBytes = 0);
    // A file, read in pieces of `pieceBytes` (the first ones shorter, so
    // that a small file or a fault at its start is seen without waiting for
    // a whole piece of a pipe).
    ByteStream(FileBytes& file, std::size_t pieceBytes);
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // The bytes read and not taken yet. Valid until the next Fill.
    std::string_view Window() const { return {m_at, static_cast<std::size_t>(m_end - m_at)}; }
    const unsigned char* At() const { return reinterpret_cast<const unsigned char*>(m_at); }
    std::size_t Held() const { return static_cast<std::size_t>(m_end - m_at); }

    // Reads on until the window holds `count` bytes, or the bytes end; true
    // when it holds them. The buffer grows for a count larger than a piece
    // as the bytes come, twice as large each time, never on the count
    // alone.
    bool Fill(std::size_t count) { return Held() >= count || FillSlowly(count); }
    // Takes `count` bytes of the window, at most all of it.
    void Take(std::size_t count) { m_at += count; }
    // Takes `count` bytes, reading on for them without holding them; false,
    // having taken every byte there was, when the bytes end first.
    bool Skip(std::uint64_t count);

    // True once the last byte has been read into the window.
    bool Ended() const { return m_ended; }
    // The bytes taken so far, from the first.
    std::uint64_t Taken() const { return m_read - Held(); }
    // The number of all the bytes, where it is known before they end: in
    // memory, in a regular file, or once they have ended.
    std::optional<std::uint64_t> Size() const;

    // Bytes in memory: all of them from the window on, where they lie; none
    // for a file. A reader of text takes them from here on.
    std::optional<std::string_view> RestInMemory() const;
    // A file: the file, to be read on after the window; none for memory.
    FileBytes* File() const { return m_file; }

private:
    bool FillSlowly(std::size_t count);
    std::size_t ReadInto(char* into, std::size_t room);

    // Where the bytes come from.
    FileBytes* m_file = nullptr;
    std::string_view m_memory;
    // The buffer and the window in it (or in the memory itself).
    ByteBuffer m_buffer;
    const char* m_at = nullptr;
    const char* m_end = nullptr;
    std::size_t m_pieceBytes;
    // The most that the next read asks for.
    std::size_t m_readAhead;
    // All the bytes read so far.
    std::uint64_t m_read = 0;
    bool m_ended = false;
};

// The pieces of a file that `options` asks for: options.blockBytes, or
// 1 MB.
std::size_t PieceBytes(const ReadingOptions& options);

} // namespace tessarin_host
