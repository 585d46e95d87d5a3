#include <fcntl.h>
#include <unistd.h>

#include <initializer_list>

#include "standard_streams.h"

namespace tessarin_host {

void HoldClosedStandardStreams() {
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(stream, F_GETFD) == -1) {
            // Takes the lowest free descriptor, which is this one.
            open("/dev/null", O_RDONLY);
        }
    }
}

} // namespace tessarin_host
