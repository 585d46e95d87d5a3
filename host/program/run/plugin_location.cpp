/*
 * Builds the path of the plug-in library, either from the running program's folder or from an
 * argument.
 */
#include "plugin_location.h"

#include "program_arguments.h"

namespace tessarin_host {

std::filesystem::path DefaultPluginPath(const char* argv0) {
#ifdef _WIN32
    constexpr const char* kPluginFile = "Tessarin.dll";
#else
    constexpr const char* kPluginFile = "Tessarin.so";
#endif
    return RunningProgram(argv0).parent_path() / kPluginFile;
}

std::filesystem::path PluginPathFromArgument(const std::string& argument) {
    std::filesystem::path path = ArgumentPath(argument);
    // A bare "x.so" becomes "./x.so", while "lib/x.so" stays as given.
    return path.has_parent_path() ? path : std::filesystem::path(".") / path;
}

} // namespace tessarin_host
