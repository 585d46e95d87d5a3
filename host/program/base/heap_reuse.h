// How the program's heap hands memory back to the system.
#pragma once

namespace tessarin_host {

// Keeps the memory that one file's check frees for the checks of the files
// after it, instead of giving it back to the system and taking it anew, zero
// page by zero page, for the next file. Call first thing.
void KeepFreedMemoryForReuse();

// Hands the heap's free pages back to the system, those between blocks in
// use too, when it holds more free room than the next files' checks would
// reuse: before the large outputs of a large file, which do not fit in the
// room its check freed, and would otherwise be taken beside it.
void GiveBackFreedMemory();

} // namespace tessarin_host
