// Where the program finds itself and the plug-in.
#pragma once

#include <filesystem>
#include <string>

namespace tessarin_host {

// The running program itself; `argv0` is the program's own first argument,
// used where the system cannot tell the program's path.
std::filesystem::path RunningProgram(const char* argv0);

// The plug-in library beside the running program: Tessarin.so (Tessarin.dll
// on Windows) in the program's folder. `argv0` is the program's own first
// argument, used where the system cannot tell the program's path.
std::filesystem::path DefaultPluginPath(const char* argv0);

// The plug-in library that the --plugin argument names: always a path, one
// without a folder being in the current folder, and never a name for the
// system to look up in its own places.
std::filesystem::path PluginPathFromArgument(const std::string& argument);

} // namespace tessarin_host
