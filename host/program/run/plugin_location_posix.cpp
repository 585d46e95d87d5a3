/*
 * Asks the system for the program's path through the link /proc/self/exe, with argv0 as the
 * fallback.
 */
#include "plugin_location.h"

#include <system_error>

namespace tessarin_host {

std::filesystem::path RunningProgram(const char* argv0) {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        program = std::filesystem::absolute(argv0 ? argv0 : "", error);
    }
    return program;
}

} // namespace tessarin_host
