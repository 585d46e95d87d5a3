#include "heap_reuse.h"

// Any header of the C library tells whether it is glibc.
#include <cstddef>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessarin_host {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // By default the C library maps blocks from 128 KB up (a limit it raises
    // as blocks are freed) and returns the heap's free top beyond 128 KB: a
    // file of 20k edges then took some 4 MB of fresh pages from the system,
    // a fifth of its check spent in page faults. Blocks up to 32 MB (the
    // library's largest fixed limit) now come from the heap, and up to
    // 256 MB of free heap is kept: what a file frees, the next one reuses.
    // Larger blocks are still mapped, and given back once freed.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
    // What a small file's check frees stays, for the next one's to reuse.
    constexpr std::size_t kKeptForReuse = 32 << 20;
    if (mallinfo2().fordblks > kKeptForReuse) {
        malloc_trim(0);
    }
#endif
}

} // namespace tessarin_host
