// The program's arguments as UTF-8, the encoding the program works in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessarin_host {

// All of them, the program's name first. POSIX hands them over as they were
// given; Windows hands `argv` over in its ANSI code page, which cannot hold
// every name, so there they are taken from the UTF-16 command line.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The file that an argument names. A narrow path would be read in the ANSI
// code page on Windows.
inline std::filesystem::path ArgumentPath(const std::string& argument) {
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

// A path as UTF-8 text, the way the program writes paths and hands them to
// the host.
inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace tessarin_host
