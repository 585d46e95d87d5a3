/*
 * Opens the folder, reads its volume serial number and file index through the handle, and closes
 * it again; a failure goes out through `error`, with a pair of zeros as the result.
 */
#include <windows.h>

#include "folder_identity.h"

namespace tessarin_host {

std::pair<std::uint64_t, std::uint64_t> FolderIdentity(const std::filesystem::path& folder,
                                                       std::error_code& error) {
    // A folder opens only with backup semantics; links are followed.
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
        return {};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const BOOL got = GetFileInformationByHandle(handle, &information);
    // Taken before CloseHandle, which may set the thread's last error itself; it is used only when
    // `got` is false.
    const DWORD failure = GetLastError();
    CloseHandle(handle);
    if (!got) {
        error.assign(static_cast<int>(failure), std::system_category());
        return {};
    }
    error.clear();
    // The index comes in two halves: high 1 and low 2 give 0x100000002.
    return {information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                information.nFileIndexLow};
}

} // namespace tessarin_host
