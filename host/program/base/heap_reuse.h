// How the program's heap hands memory back to the system.
#pragma once

namespace tessarin_host {

// Keeps the memory that one file's check frees for the checks of the files
// after it, instead of giving it back to the system and taking it anew, zero
// page by zero page, for the next file. Call first thing.
void KeepFreedMemoryForReuse();

} // namespace tessarin_host
