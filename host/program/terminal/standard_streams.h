// The standard streams that the program was started with.
#pragma once

namespace tessarin_host {

// A standard stream that was closed when the program started is taken by
// the null device, opened for reading only: no file that the program opens
// can take its place and receive what is meant for that stream, and every
// write to a closed standard output fails, to be reported as any failed
// write is. Call first thing.
void HoldClosedStandardStreams();

} // namespace tessarin_host
