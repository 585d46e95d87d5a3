/*
 * Asks Windows for the program's path, with argv0 as the fallback when the call fails.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <system_error>

#include "plugin_location.h"

namespace tessarin_host {

std::filesystem::path RunningProgram(const char* argv0) {
    std::wstring program(MAX_PATH, L'\0');
    while (true) {
        DWORD length =
            GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) {
            std::error_code error;
            return std::filesystem::absolute(argv0 ? argv0 : "", error);
        }
        // A full buffer may hold a cut path.
        if (length < program.size()) {
            // The length leaves out the terminating null, so this drops the unused rest of the
            // buffer.
            program.resize(length);
            return std::filesystem::path(program);
        }
        // Grows from 260 characters to 520, then 1040, until the path fits.
        program.resize(program.size() * 2);
    }
}

} // namespace tessarin_host
