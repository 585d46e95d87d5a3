// Counting the bytes the program holds on the heap, for the benchmarks'
// memory figures: every operator new and delete of the program, and of the
// libraries it loads, goes through this count.
#pragma once

#include <cstddef>

// Bytes held now.
std::size_t HeldBytes();
// Starts a new peak from what is held now.
void ResetPeakBytes();
// The most held since the last reset.
std::size_t PeakBytes();
