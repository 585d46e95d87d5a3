// What a run takes from its options and its host before it checks files,
// alike in the program and in its jobs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "file_check.h"
#include "options.h"

namespace tessarin_host {

// The plug-in that the options name, or the one beside the program.
std::filesystem::path PluginOf(const Options& options, const char* argv0);

// Loads it into the host: its name, or none after saying on the error
// stream why it could not be loaded.
std::optional<std::wstring> LoadPluginOf(const Options& options, const char* argv0);

// Loads the plug-in at `path` so.
std::optional<std::wstring> LoadPluginFrom(const std::filesystem::path& path);

// The command's own default threshold, as the loaded plug-in defines it.
double DefaultThreshold(const std::wstring& plugin);

// How each file is checked.
CheckSettings SettingsOf(const Options& options, double defaultThreshold);

} // namespace tessarin_host
