/*
 * Turns a plug-in argument into a path with a folder part: "a.so" becomes "./a.so", while
 * "lib/a.so" stays as it is.
 */
#include "plugin_location.h"

#include "program_arguments.h"

namespace tessarin_host {

std::filesystem::path PluginPathFromArgument(const std::string& argument) {
    std::filesystem::path path = ArgumentPath(argument);
    return path.has_parent_path() ? path : std::filesystem::path(".") / path;
}

} // namespace tessarin_host
