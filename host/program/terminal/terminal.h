// Whether a stream goes to a terminal.
#pragma once

#include <cstdio>

namespace tessarin_host {

// True when the stream writes to a terminal (a console on Windows), where a
// line redrawn in place makes sense.
bool IsTerminal(std::FILE* stream);

} // namespace tessarin_host
