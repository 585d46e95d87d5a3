/*
 * Splits the process's own UTF-16 command line and turns each argument into UTF-8.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include "program_arguments.h"
#include "text_encoding.h"

namespace tessarin_host {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // `argv` serves only when the split fails.
    if (!wide) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int k = 0; k < count; ++k) {
        arguments.push_back(WideToUtf8(wide[k]));
    }
    // The strings were copied above; one LocalFree releases the whole array.
    LocalFree(wide);
    return arguments;
}

} // namespace tessarin_host
