// Where the program finds the plug-in when it is not told.
#pragma once

#include <filesystem>

namespace tessarin_host {

// The plug-in library beside the running program: Tessarin.so (Tessarin.dll
// on Windows) in the program's folder. `argv0` is the program's own first
// argument, used where the system cannot tell the program's path.
std::filesystem::path DefaultPluginPath(const char* argv0);

} // namespace tessarin_host
