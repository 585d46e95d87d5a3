// What a crash of this program leaves behind.
#pragma once

namespace tessarin_host {

// Makes a crash end the program at once, with the crash's own status, and
// nothing else started: on Windows no debugger and no error report, which
// would be started with this program's standard handles and hold its pipes
// open after it has gone (a job's parent then waits for ever), and a stack
// overflow ends the program instead of leaving it to the system (under wine
// it exited 1, the status a run gives for duplicates). Elsewhere a crash
// ends the program by its signal already, and nothing is to be done.
void EndAtOnceOnCrash();

} // namespace tessarin_host
