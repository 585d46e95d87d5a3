// The bytes of a file, read from its start to its end in pieces: a regular
// file, a pipe or a device alike, never held whole. Every reader of mesh
// files reads through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace tessarin_host {

class FileBytes {
public:
    // Opens the file. Throws MeshFileError, saying why, for one that cannot
    // be opened or that is a directory.
    explicit FileBytes(const std::filesystem::path& path);

    // Reads up to `room` bytes into `into`, fewer only at the end of the
    // file; returns how many. Throws MeshFileError when reading fails.
    std::size_t Read(char* into, std::size_t room);

    // The size of a regular file, known before it is read; none for a
    // pipe, a device and the like, whose bytes end only when they end.
    std::optional<std::uint64_t> Size() const { return m_size; }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    std::optional<std::uint64_t> m_size;
};

// Memory for bytes read, taken from the system directly and given back to it
// when let go. A buffer of tens of megabytes freed to the C library's heap
// made it keep later blocks of that size (glibc raises the size from which
// it maps memory to the largest block freed), which raised the peak of a
// whole run on a 1M-edge file by 32 MB.
class ByteBuffer {
public:
    ByteBuffer() = default;
    // Throws std::bad_alloc when the system has no such room.
    explicit ByteBuffer(std::size_t size);
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;

    char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace tessarin_host
