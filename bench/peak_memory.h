// Counting the bytes the program holds on the heap, for the benchmarks'
// memory figures: every operator new and delete of the program, and of the
// libraries it loads, goes through this count. Its shared counters cost
// code that allocates often (the in-process whole run took 533 ms counted
// and 485 ms uncounted while the host made each text on the heap), so
// figures of time alone are taken with the count off (UncountedHeap).
#pragma once

#include <cstddef>

// Bytes held now.
std::size_t HeldBytes();
// Starts a new peak from what is held now.
void ResetPeakBytes();
// The most held since the last reset.
std::size_t PeakBytes();

// While one lives, what is allocated is not counted (and not counted off
// when it is freed), and the peak does not move.
class UncountedHeap {
public:
    UncountedHeap();
    ~UncountedHeap();
    UncountedHeap(const UncountedHeap&) = delete;
    UncountedHeap& operator=(const UncountedHeap&) = delete;

private:
    bool m_wasCounting;
};
