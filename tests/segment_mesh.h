// Edge lists as meshes: one two-cornered polygon per segment. Kept apart
// from the test fixtures so that the fuzz target can use it too.
#pragma once

#include <initializer_list>
#include <vector>

#include "standin.h"

namespace testing_meshes {

struct Segment {
    double from[3];
    double to[3];
};

// One polygon per segment, each with its own two vertices, so that edge k
// runs from segment k's `from` (its vertex 0) to its `to`.
standin::MeshData Segments(std::initializer_list<Segment> segments);
standin::MeshData Segments(const std::vector<Segment>& segments);

} // namespace testing_meshes
