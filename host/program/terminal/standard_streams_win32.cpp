/*
 * Opens the NUL device for reading on each of descriptors 0 to 2 that has no system handle.
 */
#include <fcntl.h>
#include <io.h>

#include <initializer_list>

#include "standard_streams.h"

namespace tessarin_host {

void HoldClosedStandardStreams() {
    for (int stream : {0, 1, 2}) {
        if (_get_osfhandle(stream) == -1 || _get_osfhandle(stream) == -2) {
            int held = _open("NUL", _O_RDONLY);
            // The descriptor opened may be another one; it is then copied onto the stream and
            // closed.
            if (held >= 0 && held != stream) {
                _dup2(held, stream);
                _close(held);
            }
        }
    }
}

} // namespace tessarin_host
