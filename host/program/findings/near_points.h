// Every pair of vertices whose positions match, found by sorting them into
// cells: the engine of the unwelded vertex search.
#pragma once

#include <array>
#include <functional>
#include <span>

namespace tessarin_host {

// Calls `take(a, b)` once for each pair of different vertices a < b of
// `vertices` (vertex numbers into `positions`, ascending, each once) whose
// positions match under `threshold` (PositionsMatch), in no order. Nothing
// matches under a threshold that is not above 0, nor a position with a NaN
// or infinite coordinate.
//
// The vertices are sorted by their cell, and each is compared with the
// vertices of its own cell and of the few neighbouring cells that a match
// could lie in; the neighbours are found by walking the sorted cells once
// for each direction, so every access but the comparisons runs in order.
// Costs some 44 bytes per vertex and time linear in the vertices where few
// lie near one another.
void ForEachNearPointPair(std::span<const std::array<double, 3>> positions,
                          std::span<const int> vertices, double threshold,
                          const std::function<void(int, int)>& take);

} // namespace tessarin_host
