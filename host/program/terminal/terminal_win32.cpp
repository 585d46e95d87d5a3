#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "terminal.h"

namespace tessarin_host {

// _isatty also says yes for the NUL device; only a console has a console
// mode.
bool IsTerminal(std::FILE* stream) {
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

} // namespace tessarin_host
