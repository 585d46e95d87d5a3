#include "file_bytes.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "mesh_file.h"

namespace tessarin_host {

namespace {

std::FILE* Open(const std::filesystem::path& path) {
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

} // namespace

FileBytes::FileBytes(const std::filesystem::path& path) : m_file(Open(path), std::fclose) {}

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

} // namespace tessarin_host
