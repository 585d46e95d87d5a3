/*
 * Reads a folder's device and inode with a single stat, which follows links.
 */
#include <sys/stat.h>

#include <cerrno>

#include "folder_identity.h"

namespace tessarin_host {

std::pair<std::uint64_t, std::uint64_t> FolderIdentity(const std::filesystem::path& folder,
                                                       std::error_code& error) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) {
        error.assign(errno, std::generic_category());
        // This pair of zeros is no identity: callers must look at `error` first.
        return {};
    }
    error.clear();
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace tessarin_host
