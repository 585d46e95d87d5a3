#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwctype>

#include "file_identity.h"

namespace tessarin_host {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path, std::error_code& error) {
    // Backup semantics open a folder too; no access right is asked for, so a
    // file open elsewhere, or one that may not be read, is looked at still.
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    const DWORD failure = GetLastError();
    CloseHandle(file);
    if (!known) {
        error.assign(static_cast<int>(failure), std::system_category());
        return std::nullopt;
    }
    error.clear();
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) |
                            information.nFileIndexLow};
}

std::filesystem::path NameKeyOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    std::wstring name = (error ? path : canonical).native();
    for (wchar_t& c : name) {
        c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
    }
    return name;
}

} // namespace tessarin_host
