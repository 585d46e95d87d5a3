/*
 * Copies the `argc` strings of `argv`, bytes unchanged, into a vector.
 */
#include "program_arguments.h"

namespace tessarin_host {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace tessarin_host
