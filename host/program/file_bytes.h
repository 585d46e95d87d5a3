// The bytes of a file, read from its start to its end in pieces: a regular
// file, a pipe or a device alike, never held whole. Every reader of mesh
// files reads through it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace tessarin_host {

class FileBytes {
public:
    // Opens the file. Throws MeshFileError, saying why, for one that cannot
    // be opened or that is a directory.
    explicit FileBytes(const std::filesystem::path& path);

    // Reads up to `room` bytes into `into`, fewer only at the end of the
    // file; returns how many. Throws MeshFileError when reading fails.
    std::size_t Read(char* into, std::size_t room);

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
};

} // namespace tessarin_host
