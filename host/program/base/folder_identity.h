// Which folder a path leads to, whatever the path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace tessarin_host {

// The folder's device and its number on it, links followed: two paths to
// one folder give one identity. One look at the file system, however deep
// the path: comparing resolved paths took a resolution of every level at
// every level, a chain of 1,000 folders 12 s. Sets `error` when the path
// cannot be examined.
std::pair<std::uint64_t, std::uint64_t> FolderIdentity(const std::filesystem::path& folder,
                                                       std::error_code& error);

} // namespace tessarin_host
