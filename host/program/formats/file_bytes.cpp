#include "file_bytes.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <sys/stat.h>
#endif

#include "mesh_file.h"

namespace tessarin_host {

namespace {

std::FILE* Open(const std::filesystem::path& path) {
    // On an error is_directory answers false, so a missing path goes on to the open below, which
    // reports the reason.
    std::error_code ignored;
    // Said the same way everywhere: Windows refuses to open a directory at
    // all ("Permission denied"), Linux opens it and fails on reading.
    if (std::filesystem::is_directory(path, ignored)) {
        throw MeshFileError(0, "cannot read the file: it is a directory");
    }
#ifdef _WIN32
    // Windows opens a file by its UTF-16 name; a narrow name would be read in
    // the ANSI code page.
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file) {
        throw MeshFileError(0, std::string("cannot open the file: ") + std::strerror(errno));
    }
    // The readers read large pieces into buffers of their own.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

// Empty for a pipe or a device, whose length can't be known before it ends.
std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
#ifdef _WIN32
    struct _stat64 status;
    if (_fstat64(_fileno(file), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG) {
        return static_cast<std::uint64_t>(status.st_size);
    }
#else
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
        return static_cast<std::uint64_t>(status.st_size);
    }
#endif
    return std::nullopt;
}

} // namespace

FileBytes::FileBytes(const std::filesystem::path& path)
    : m_file(Open(path), std::fclose), m_size(RegularFileSize(m_file.get())) {}

// Loops over short reads, so a result below `room` means the end of the file;
// ByteStream::FillSlowly relies on this to set m_ended.
std::size_t FileBytes::Read(char* into, std::size_t room) {
    std::size_t got = 0;
    while (got < room) {
        const std::size_t read = std::fread(into + got, 1, room - got, m_file.get());
        if (read == 0) {
            if (std::ferror(m_file.get())) {
                throw MeshFileError(0,
                                    std::string("cannot read the file: ") + std::strerror(errno));
            }
            break;
        }
        got += read;
    }
    return got;
}

// `size` must be above 0: the system refuses an empty mapping, which ends here as bad_alloc.
ByteBuffer::ByteBuffer(std::size_t size) : m_size(size) {
#ifdef _WIN32
    m_data =
        static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!m_data) {
        throw std::bad_alloc();
    }
#else
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure by MAP_FAILED, which is not null.
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    m_data = static_cast<char*>(mapped);
#endif
}

ByteBuffer::~ByteBuffer() {
    if (!m_data) {
        return;
    }
#ifdef _WIN32
    // MEM_RELEASE demands a size of 0 and frees the whole reservation.
    VirtualFree(m_data, 0, MEM_RELEASE);
#else
    munmap(m_data, m_size);
#endif
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

// Swapping hands the old mapping to `other`, whose destructor releases it; moving a buffer onto
// itself changes nothing.
ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    return *this;
}

} // namespace tessarin_host
