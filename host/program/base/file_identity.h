// What tells two paths to one file apart from two files, whatever the paths
// look like: a hard link, a symbolic link, "..", or on Windows another case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tessarin_host {

// A file that exists, as the system knows it: its device and inode on
// POSIX, its volume's serial number and its file index on Windows. Two
// paths have the same identity exactly when they lead to the same file.
struct FileIdentity {
    std::uint64_t device;
    std::uint64_t file;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file or folder that `path` leads to, links followed;
// none, with the reason in `error`, when there is no such file or it cannot
// be looked at. One look at the file system, however deep the path:
// comparing resolved paths took a resolution of every level at every level,
// a walk down a chain of 1,000 folders 12 s.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path, std::error_code& error);

inline std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    std::error_code error;
    return IdentityOf(path, error);
}

// The path as the system finds it, as far as it exists (links, "." and ".."
// resolved), made comparable: on Windows, whose names differ only in case
// name one file, in upper case. Two paths to files not there yet that give
// the same key would be one file.
std::filesystem::path NameKeyOf(const std::filesystem::path& path);

} // namespace tessarin_host
