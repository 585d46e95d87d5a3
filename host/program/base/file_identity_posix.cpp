/*
 * Identifies an existing file by what stat reports, links followed, and a file that may not exist
 * yet by its resolved path.
 */
#include <sys/stat.h>

#include <cerrno>

#include "file_identity.h"

namespace tessarin_host {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path, std::error_code& error) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        error.assign(errno, std::generic_category());
        return std::nullopt;
    }
    error.clear();
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

std::filesystem::path NameKeyOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    // A path that cannot be resolved is its own key, unresolved.
    return error ? path : canonical;
}

} // namespace tessarin_host
