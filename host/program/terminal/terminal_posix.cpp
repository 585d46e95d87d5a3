/*
 * Asks the system about the descriptor under the stream; failure means no.
 */
#include <unistd.h>

#include "terminal.h"

namespace tessarin_host {

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

} // namespace tessarin_host
