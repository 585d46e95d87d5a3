#include "crash_ending.h"

namespace tessarin_host {

// A crash's signal ends the program at once, and its status tells the
// signal: no handler would do better.
void EndAtOnceOnCrash() {}

} // namespace tessarin_host
